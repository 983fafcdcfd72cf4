// The overlays a level switches on: its move budget and counter, the mode-complete panel and the
// in-game hints. The game flow decides them by level number; the interface shows them.
#pragma once

struct LevelOverlays {
  int movesAmount = 0;
  bool movesLeft = false;
  bool modeComplete = false;
  bool inGameTut = false, bossLevelTut = false, chickTut = false, policemanTut = false, DiscoManTut = false,
       PoliceCar = false;
  bool operator==(const LevelOverlays&) const = default;
};

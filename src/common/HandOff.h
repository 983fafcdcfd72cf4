// Choices one subsystem leaves for another across a scene load, kept below both so that the
// reader need not know the writer. The classes that own them by name (MainMenu::currentcar,
// MainMenu::isLotwhirl, MissionSelection_CS::levelno) hold references to these; each owner puts
// its own back on an engine reset.
#pragma once

namespace HandOff {

// Chosen in the garage: the car the driving mode spawns.
inline int currentcar = 0;
// Chosen on the mission screen: the driving level to play, 0-based; the driving mode moves it on.
inline int levelno = 0;
// Set by the menu just before the puzzle scene loads; the puzzle clears it.
inline bool isLotwhirl = false;

}  // namespace HandOff

// The phone's back action (the back key, Escape on a desktop): it presses the button that steps
// back on the screen in front, so every screen keeps its one way back through its own handler.
#pragma once

namespace content {

// Names of the buttons the back action tries, first shown and interactable one wins: an advert's
// close, the puzzle's open panels and notices, the menu's quit dialog, "Not enough coins" and
// sub-panels, the driving pause, the driving fail and complete panels (home), the first drive's
// controls help, the driving HUD, the puzzle's game-over panel (replay: its skip costs a video)
// and the hint's no-way-out panel (close), and last the puzzle's way home.
inline constexpr const char* kBackButtons[] = {
    "CloseTestAdvert", "CloseStoreButton",     "CloseRewardNotAvailablePanel", "CloseNoInternetPanel",
    "CloseNotice",     "NEC_FALSE",            "no",                           "back",
    "resume",          "home",                 "CloseControlsHelp",            "pause",
    "quit",            "GameOverReplayButton", "CloseNoWayOutPanel",           "MainMenu",
};

// Names of the covers shown while a scene loads (or the game waits to load one). While one is
// up, or a load is on its way, the back action does nothing: what it would press is on its way
// out, or hidden under the cover.
inline constexpr const char* kLoadingCovers[] = {"Loading"};

// Adds the back action once; it stays across scene loads.
void InstallBackAction();

}  // namespace content

// The phone's back action (the back key, Escape on a desktop): it presses the button that steps
// back on the screen in front, so every screen keeps its one way back through its own handler.
#pragma once

namespace content {

// Names of the buttons the back action tries, first shown and interactable one wins: an advert's
// close, the puzzle's open panels, the menu's quit dialog and sub-panels, the driving pause.
inline constexpr const char* kBackButtons[] = {
    "CloseTestAdvert", "CloseStoreButton", "CloseRewardNotAvailablePanel", "CloseNoInternetPanel", "no", "back",
    "resume",          "pause",            "quit",                         "MainMenu",
};

// Adds the back action once; it stays across scene loads.
void InstallBackAction();

}  // namespace content

// The page around the game in a browser (web build only). The canvas is the game's screen: the
// page sizes it to the browser's view at the device's pixel ratio in the orientation the game
// asks for (letterboxed on a desktop, under a "turn your phone" screen on a phone held the other
// way), and SDL follows its size. Saves live in the browser's IndexedDB (engine/platform/web/
// web.js mounts and flushes them); this side tells the page what only the game knows.
#pragma once

namespace engine::platform::web {

// Shapes the canvas for a landscape or a portrait screen; the canvas has its new size on return.
void ShapeCanvas(bool landscape);
// The first frame of the game is on the canvas: the page drops its loading screen.
void FirstFrameShown();
// The game has quit (a page cannot close itself): the page offers to play again.
void GameClosed();
// Whether the page shows "turn your phone" over the game now, so that nobody sees it.
bool TurnAsked();

}  // namespace engine::platform::web

// The puzzle scene's screen interface: the black fade, the in-game canvas with its label,
// buttons, counters and panels, the tutorial canvas with its pointer and hint objects, the game
// audio and the store screen. Buttons are named after the handlers they call.
#pragma once

namespace content {

// Builds every piece and wires it to the interface root. Call while building the "Game" scene,
// after the game flow's objects exist.
void BuildPuzzleInterface();

}  // namespace content

// What the store screen asks of the game it is shown in: the button sound and the height kept
// clear at the top of the screen. The content that builds the screen over the puzzle wires in
// the puzzle's; left unwired, the screen plays no sound and keeps no margin. (The coins are the
// Purse's, below both.)
#pragma once

namespace Tarnwick {

struct StoreServices {
  void (*playButtonSound)() = [] {};
  float (*safeAreaTopOffset)() = [] { return 0.f; };
};

}  // namespace Tarnwick

// What the store screen asks of the game it is shown in: the button sound, the height kept
// clear at the top of the screen and a rewarded video for its coins. The content that builds the
// screen over the puzzle wires in the puzzle's; left unwired, the screen plays no sound, keeps no
// margin and plays no video. (The coins are the
// Purse's, below both.)
#pragma once

namespace Tarnwick {

struct StoreServices {
  void (*playButtonSound)() = [] {};
  float (*safeAreaTopOffset)() = [] { return 0.f; };
  // Starts a rewarded video for GET COINS; the game pays a watched one through
  // StoreUIController::CollectCoinsForAds.
  void (*askCoinsVideo)() = [] {};
};

}  // namespace Tarnwick

// Where a bought skin is applied: the puzzle's game flow installs these while it runs, so the
// store model needs nothing of the game flow itself. With nothing installed, buying a skin only
// changes the store record.
#pragma once
#include <functional>

namespace Tarnwick {

class CarSkinProduct;
class EnvironmentSkinProduct;

struct SkinApplier {
  static inline std::function<void(CarSkinProduct&)> SetCarSkin;
  static inline std::function<void(EnvironmentSkinProduct&)> SetEnvironmentSkin;

  static void Clear() {
    SetCarSkin = nullptr;
    SetEnvironmentSkin = nullptr;
  }
};

}  // namespace Tarnwick

#include "src/puzzle/core/Obstacle.h"

#include "src/store/EnvironmentSkinProduct.h"
#include "src/store/StoreController.h"

const engine::Template* Obstacle::Template() const {
  using namespace Tarnwick;
  // The store answers an unknown selection with some other product; only an environment skin
  // has obstacles.
  const auto* skin =
      dynamic_cast<const EnvironmentSkinProduct*>(StoreController::GetSelectedProduct(StoreProductType::EnvironmentSkin));
  return skin ? skin->GetObstacleObject(ShopIndex()) : nullptr;
}

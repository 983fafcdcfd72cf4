#include "src/puzzle/core/MovableObject.h"

#include "src/store/CarSkinProduct.h"
#include "src/store/StoreController.h"

const engine::Template* MovableObject::Template() const {
  using namespace Tarnwick;
  // The store answers an unknown selection with some other product; only a car skin has cars.
  const auto* skin = dynamic_cast<const CarSkinProduct*>(StoreController::GetSelectedProduct(StoreProductType::CharacterSkin));
  return skin ? skin->GetMovableObject(ShopIndex()) : nullptr;
}

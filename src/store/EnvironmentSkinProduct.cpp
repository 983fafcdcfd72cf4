/*
 * Sets up environment skins as store products and applies them through a handler that runs on the
 * next frame instead of inside Unlock.
 */
#include "src/store/EnvironmentSkinProduct.h"

#include "engine/Tween.h"
#include "src/store/SkinApplier.h"
#include "src/store/StoreController.h"

namespace Tarnwick {

namespace {
// Overrides whatever type and behaviour the caller filled in; the other fields pass through.
StoreProduct::Fields AsEnvironmentSkin(StoreProduct::Fields fields) {
  fields.type = StoreProductType::EnvironmentSkin;
  fields.behaviourType = BehaviourType::Default;
  return fields;
}
}  // namespace

EnvironmentSkinProduct::EnvironmentSkinProduct(Fields fields, std::optional<engine::Template> skinTemplate,
                                               std::vector<engine::Template> obstacleTemplates)
    : StoreProduct(AsEnvironmentSkin(std::move(fields))),
      skinTemplate_(std::move(skinTemplate)),
      obstacleTemplates_(std::move(obstacleTemplates)) {}

bool EnvironmentSkinProduct::IsUnlocked() const { return StoreController::IsProductUnlocked(ID()); }

void EnvironmentSkinProduct::Unlock() {
  // Products belong to the catalogue, not to a scene, and the catalogue may be replaced before the
  // next frame: apply only a product that still exists.
  std::weak_ptr<StoreProduct> self = weak_from_this();
  engine::Tween::NextFrame(
      [self] {
        // lock() returns null once the last owner has let go, and otherwise keeps the product
        // alive during the call. The static cast holds because self was taken from an
        // EnvironmentSkinProduct.
        auto product = std::static_pointer_cast<EnvironmentSkinProduct>(self.lock());
        if (product && SkinApplier::SetEnvironmentSkin) SkinApplier::SetEnvironmentSkin(*product);
      },
      engine::Tween::kOutlivesScenes);
}

const engine::Template* EnvironmentSkinProduct::GetObstacleObject(int index) const {
  // The pointer refers to an element of this product's vector, so it must not outlive the product.
  if (index < 0 || static_cast<std::size_t>(index) >= obstacleTemplates_.size()) return nullptr;
  return &obstacleTemplates_[static_cast<std::size_t>(index)];
}

}  // namespace Tarnwick

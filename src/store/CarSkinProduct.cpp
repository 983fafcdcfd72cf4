/*
 * Forces the type and behaviour fields of a car skin at construction, and passes ownership queries
 * and the applying of the skin to static members of StoreController and SkinApplier.
 */
#include "src/store/CarSkinProduct.h"

#include "src/store/SkinApplier.h"
#include "src/store/StoreController.h"

namespace Tarnwick {

namespace {
StoreProduct::Fields AsCarSkin(StoreProduct::Fields fields) {
  fields.type = StoreProductType::CharacterSkin;
  fields.behaviourType = BehaviourType::Default;
  return fields;
}
}  // namespace

CarSkinProduct::CarSkinProduct(Fields fields, std::vector<engine::Template> movableTemplates, ColorPack palette)
    : StoreProduct(AsCarSkin(std::move(fields))),
      movableTemplates_(std::move(movableTemplates)),
      palette_(std::move(palette)) {}

bool CarSkinProduct::IsUnlocked() const { return StoreController::IsProductUnlocked(ID()); }

void CarSkinProduct::Unlock() {
  // With no handler set, unlocking does nothing.
  if (SkinApplier::SetCarSkin) SkinApplier::SetCarSkin(*this);
}

const engine::Template* CarSkinProduct::GetMovableObject(int index) const {
  // With three templates, 0 to 2 give a pointer into this product's own vector; -1 and 3 give
  // null.
  if (index < 0 || static_cast<std::size_t>(index) >= movableTemplates_.size()) return nullptr;
  return &movableTemplates_[static_cast<std::size_t>(index)];
}

}  // namespace Tarnwick

/*
 * Fills a page with pooled tiles and redraws them when the selection changes. Init binds each tile
 * to its product before drawing it, and UpdatePage later redraws the same tiles through Items,
 * which skips those that are gone.
 */
#include "src/store/StorePage.h"

#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/ui/Canvas.h"
#include "src/store/StoreController.h"
#include "src/store/StoreItemUI.h"
#include "src/store/StoreUIController.h"

namespace Tarnwick {
namespace {

// Compares with the selection of the open tab's type, so that tab must be set before a page is
// filled or updated.
bool IsSelected(const StoreProduct* product) {
  return product && product->ID() == StoreController::GetSelectedProductSkinID(StoreUIController::CurrentProductType());
}

}  // namespace

void StorePage::Init(const std::vector<StoreProduct*>& products) {
  storeItemsList.clear();
  // An earlier Init has switched the layout off, so it is turned on again before new tiles are
  // placed.
  if (gridLayourGroup) gridLayourGroup->SetEnabled(true);
  for (StoreProduct* product : products) {
    engine::SceneObject* tile = PoolManager::TakeObject(storeItemsPool, &GetTransform());
    if (!tile) continue;
    tile->GetTransform().SetLocalScale({1, 1, 1});
    auto* item = tile->GetComponent<StoreItemUI>();
    if (!item) continue;
    if (product) tile->SetName("StoreItem_" + std::to_string(product->ID()));
    storeItemsList.emplace_back(item);
    item->SetProductRef(product);
    item->UpdateItem(IsSelected(product));
  }
  if (gridLayourGroup) gridLayourGroup->Apply();
  engine::Tween::DelayedCall(kLayoutSeconds, [this] {
    if (gridLayourGroup) gridLayourGroup->SetEnabled(false);
  }, this);
}

void StorePage::UpdatePage() {
  for (StoreItemUI* item : Items()) item->UpdateItem(IsSelected(item->ProductRef()));
}

std::vector<StoreItemUI*> StorePage::Items() const {
  std::vector<StoreItemUI*> out;
  for (const auto& item : storeItemsList)
    if (item) out.push_back(item.Get());
  return out;
}

}  // namespace Tarnwick

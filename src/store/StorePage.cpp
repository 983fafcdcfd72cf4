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

bool IsSelected(const StoreProduct* product) {
  return product && product->ID() == StoreController::GetSelectedProductSkinID(StoreUIController::CurrentProductType());
}

}  // namespace

void StorePage::Init(const std::vector<StoreProduct*>& products) {
  storeItemsList.clear();
  gridLayourGroup.enabled = true;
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
  LayOut();
  engine::Tween::DelayedCall(kLayoutSeconds, [this] { gridLayourGroup.enabled = false; }, this);
}

void StorePage::LayOut() {
  if (!gridLayourGroup.enabled) return;
  const StoreGridLayout& g = gridLayourGroup;
  const int columns = g.columns > 0 ? g.columns : 1;
  int i = 0;
  for (StoreItemUI* item : Items()) {
    auto* rect = engine::ui::RectOf(item->GetObject());
    if (!rect) continue;
    const int row = i / columns, column = i % columns;
    rect->SetSizeDelta(g.cellSize);
    rect->SetAnchoredPosition({g.topLeft.x + static_cast<float>(column) * (g.cellSize.x + g.spacing.x),
                               g.topLeft.y - static_cast<float>(row) * (g.cellSize.y + g.spacing.y)});
    ++i;
  }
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

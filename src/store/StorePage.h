// One page of store tiles. While its grid layout is on, the page places its tiles in rows; the
// layout is switched off shortly after the page is filled, so the tiles keep those places.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Layout.h"
#include "kit/Pool.h"
#include "src/common/Types.h"

namespace Tarnwick {

class StoreItemUI;
class StoreProduct;

class StorePage : public engine::Component {
 public:
  static constexpr float kLayoutSeconds = 0.1f;

  const char* TypeName() const override { return "StorePage"; }

  engine::Ref<engine::ui::GridLayoutGroup> gridLayourGroup;
  std::vector<engine::Ref<StoreItemUI>> storeItemsList;
  Pool storeItemsPool;

  // Fills the page with a tile per product, in order.
  void Init(const std::vector<StoreProduct*>& products);
  // Draws every tile again, the selected product of the open tab outlined.
  void UpdatePage();
  // The tiles that still exist, in product order.
  std::vector<StoreItemUI*> Items() const;
};

}  // namespace Tarnwick

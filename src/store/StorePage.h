// One page of store tiles. While its grid layout is on, the page places its tiles in rows; the
// layout is switched off shortly after the page is filled, so the tiles keep those places.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "kit/Pool.h"
#include "src/common/Types.h"

namespace Tarnwick {

class StoreItemUI;
class StoreProduct;

// The rows a page puts its tiles in, from the top left.
struct StoreGridLayout {
  Vec2 cellSize{260, 260};
  Vec2 spacing{40, 40};
  int columns = 3;
  Vec2 topLeft{-340, 300};  // centre of the first cell, from the page's centre
  bool enabled = false;
};

class StorePage : public engine::Component {
 public:
  static constexpr float kLayoutSeconds = 0.1f;

  const char* TypeName() const override { return "StorePage"; }

  StoreGridLayout gridLayourGroup;
  std::vector<engine::Ref<StoreItemUI>> storeItemsList;
  Pool storeItemsPool;

  // Fills the page with a tile per product, in order.
  void Init(const std::vector<StoreProduct*>& products);
  // Draws every tile again, the selected product of the open tab outlined.
  void UpdatePage();
  // The tiles that still exist, in product order.
  std::vector<StoreItemUI*> Items() const;

 private:
  void LayOut();
};

}  // namespace Tarnwick

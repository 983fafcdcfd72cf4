// One tile of the store: a product's icon in an outline that marks the selected product.
#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "src/common/Types.h"

namespace Tarnwick {

class StoreProduct;

class StoreItemUI : public engine::Component {
 public:
  const char* TypeName() const override { return "StoreItemUI"; }

  Color outlineColorNeutral{1, 1, 1, 1};
  Color outlineColorSelected{1, 0.8f, 0.2f, 1};
  Color lockedImageColor{0.35f, 0.35f, 0.4f, 1};
  engine::Ref<engine::ui::Image> productImage;
  engine::Ref<engine::ui::Image> outlineImage;
  engine::Ref<engine::SceneObject> questionMarkObject;
  // The product's name under the icon, when the tile has a label.
  engine::Ref<engine::ui::Text> productNameText;

  StoreProduct* ProductRef() const { return product_; }
  void SetProductRef(StoreProduct* product) { product_ = product; }

  // Draws the tile: outline by selection, icon and tint by ownership.
  void UpdateItem(bool isSelected);
  void SetHighlightState(bool active);
  // An owned product becomes the selected one; a locked tile does nothing.
  void OnClick();

 private:
  StoreProduct* product_ = nullptr;
};

}  // namespace Tarnwick

// A tab button of the store: one product type, drawn selected while it is the open tab.
#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "src/common/Types.h"
#include "src/store/StoreProduct.h"

namespace Tarnwick {

class StoreTab : public engine::Component {
 public:
  const char* TypeName() const override { return "StoreTab"; }

  StoreProductType type = StoreProductType::CharacterSkin;
  Color frontSelectedColor = Color::White();
  Color frontNeutralColor = Color::White();
  Color backSelectedColor = Color::White();
  Color backNeutralColor = Color::White();
  engine::Ref<engine::ui::Image> backPanelImage;
  engine::Ref<engine::ui::Text> frontPanelText;

  void SetActiveState(bool active);
  // The tab's button: opens this tab on the store screen.
  void OnClick();
};

}  // namespace Tarnwick

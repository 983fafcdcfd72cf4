// The area of the store that takes horizontal drags and hands them to the screen for paging.
#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"

namespace Tarnwick {

class StoreUIController;

class StoreDragPanel : public engine::Component, public engine::ui::IDragHandler, public engine::ui::IEndDragHandler {
 public:
  const char* TypeName() const override { return "StoreDragPanel"; }

  engine::Ref<StoreUIController> storeController;

  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;
};

}  // namespace Tarnwick

/*
 * Passes drag and end-of-drag events on to the store screen, and drops them while storeController
 * is empty.
 */
#include "src/store/StoreDragPanel.h"

#include "src/store/StoreUIController.h"

namespace Tarnwick {

void StoreDragPanel::OnDrag(engine::ui::PointerEventData& e) {
  if (storeController) storeController->OnDrag(e);
}

void StoreDragPanel::OnEndDrag(engine::ui::PointerEventData& e) {
  if (storeController) storeController->OnEndDrag(e);
}

}  // namespace Tarnwick

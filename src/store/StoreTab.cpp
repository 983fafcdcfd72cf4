/*
 * Colours a tab by whether it is open and passes its click to the current store screen; without a
 * screen the click does nothing.
 */
#include "src/store/StoreTab.h"

#include "src/store/StoreUIController.h"

namespace Tarnwick {

void StoreTab::SetActiveState(bool active) {
  if (frontPanelText) frontPanelText->SetColor(active ? frontSelectedColor : frontNeutralColor);
  if (backPanelImage) backPanelImage->SetColor(active ? backSelectedColor : backNeutralColor);
}

void StoreTab::OnClick() {
  if (StoreUIController* store = StoreUIController::Instance()) store->OnTabPressed(type);
}

}  // namespace Tarnwick

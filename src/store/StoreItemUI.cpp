/*
 * Draws a tile from its product's ownership and turns a click into a selection request or a
 * notice. The product must be set before UpdateItem, which otherwise logs an error and draws
 * nothing. A click without a product is ignored.
 */
#include "src/store/StoreItemUI.h"

#include "engine/Log.h"
#include "src/store/StoreController.h"
#include "src/store/StoreUIController.h"

namespace Tarnwick {

void StoreItemUI::UpdateItem(bool isSelected) {
  if (!product_) {
    engine::Log::Error("Store Items is not initialized.");
    return;
  }
  SetHighlightState(isSelected);
  if (!productImage) return;
  if (product_->IsUnlocked()) {
    productImage->SetSprite(product_->UnlockedIcon());
    productImage->SetColor(Color::White());
  } else {
    productImage->SetSprite(product_->LockedIcon());
    productImage->SetColor(lockedImageColor);
  }
  if (productNameText) productNameText->SetText(product_->ProductName());
}

void StoreItemUI::SetHighlightState(bool active) {
  if (outlineImage) outlineImage->SetColor(active ? outlineColorSelected : outlineColorNeutral);
}

void StoreItemUI::OnClick() {
  if (!product_) return;
  if (product_->IsUnlocked()) {
    // Nothing is redrawn here; the outline moves when UpdateItem is next called.
    StoreController::TryToSelectProduct(product_->ID());
  } else if (product_->Behaviour() != BehaviourType::Dummy) {
    // Placeholders get no notice, since they cannot be won.
    if (StoreUIController* store = StoreUIController::Instance()) store->ShowNotice("Locked: UNLOCK RANDOM may win it");
  }
}

}  // namespace Tarnwick

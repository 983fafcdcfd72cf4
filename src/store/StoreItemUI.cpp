#include "src/store/StoreItemUI.h"

#include "engine/Log.h"
#include "src/store/StoreController.h"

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
  if (product_ && product_->IsUnlocked()) StoreController::TryToSelectProduct(product_->ID());
}

}  // namespace Tarnwick

/*
 * Latches the first tap in hasFallen, so later taps never send the fall trigger again.
 */
#include "src/puzzle/play/BuildingSign.h"

#include "engine/SceneObject.h"

void BuildingSign::OnCreate() {
  animator = GetObject().GetComponent<engine::Animator>();
  hasFallen = false;
}

void BuildingSign::Tap() {
  if (hasFallen) return;
  hasFallen = true;
  if (animator) animator->SetTrigger(hasFallenTriggerId);
}

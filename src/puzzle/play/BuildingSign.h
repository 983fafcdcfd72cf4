// A shop sign that falls on the first tap and stays down.
#pragma once
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "src/puzzle/play/EnvironmentProp.h"

class BuildingSign : public engine::Component, public EnvironmentProp {
 public:
  const int hasFallenTriggerId = engine::Animator::StringToHash("Has Fallen Trigger");
  engine::Ref<engine::Animator> animator;
  bool hasFallen = false;

  void Tap() override;

  const char* TypeName() const override { return "BuildingSign"; }
  void OnCreate() override;
};

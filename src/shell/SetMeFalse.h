// Hides its own object a fixed time after it is shown.
#pragma once
#include "engine/Component.h"

class SetMeFalse final : public engine::Component {
 public:
  const char* TypeName() const override { return "SetMeFalse"; }
  const engine::InvokeTable* Invokables() const override;
  float timer = 0;  // scaled seconds the object stays shown
  void OnEnable() override;
  void OnDisable() override;
  void SetMeFalseAfter();
};

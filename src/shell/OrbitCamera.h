// Spins its own object like a turntable: slowly by itself, or by dragging.
#pragma once
#include "engine/Component.h"

class OrbitCamera final : public engine::Component {
 public:
  const char* TypeName() const override { return "OrbitCamera"; }
  float speed = 10;
  float rotSpeed = 0;  // idle spin; settles at 0.75
  void OnUpdate() override;
};

// The hit reaction of an animated obstacle: one of four animation triggers, by the side the car
// came from relative to the way the obstacle faces.
#pragma once
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "src/common/Types.h"

class ObstacleCollisionAnimation : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;

  // `side` is the unit vector (0,0,-1) turned by the hit heading minus the obstacle's rotation:
  // (0,0,-1) fires "Collided 180 Degrees Trigger", (0,0,1) "Collided Trigger", (-1,0,0)
  // "Collided 90 Degrees Trigger", (1,0,0) "Collided 270 Degrees Trigger"; any other fires nothing.
  void Collide(Vec3 side);

  const char* TypeName() const override { return "ObstacleCollisionAnimation"; }
  void OnCreate() override;
};

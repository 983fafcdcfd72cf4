// The burst an obstacle plays when it is hit, optionally turned to the way the car came.
#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Particles.h"
#include "src/common/Types.h"

class ObstacleCollisionParticle : public engine::Component {
 public:
  engine::Ref<engine::ParticleEffect> particle;
  bool changeRotation = false;
  Vec3 initialRotation;  // the particle's local Euler angles when the obstacle was made

  // `rotation` is (0, heading of the hit, 0).
  void Collide(Vec3 rotation);

  const char* TypeName() const override { return "ObstacleCollisionParticle"; }
  void OnCreate() override;
};

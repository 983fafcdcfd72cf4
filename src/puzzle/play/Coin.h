// One coin of the win rain: it falls, clinks on the floor, is pulled after a short pause by a
// growing force into the win panel's gather point, and shrinks away there (or after 2 s of pull
// wherever it is), counting itself once on the environment.
#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/RigidBody.h"
#include "src/common/Types.h"

class Coin : public engine::Component {
 public:
  static constexpr float kPullDelay = 0.7f;
  static constexpr float kPullLimit = 2.f;
  static constexpr float kPullForce = 20.f;         // at the start of the pull
  static constexpr float kPullForceGrowth = 15.f;   // per second of pull
  static constexpr float kShrinkTime = 0.15f;

  engine::Ref<engine::RigidBody> coinRigidbody;
  engine::Ref<engine::ConstantForce> coinConstantForce;
  bool forceEnabled = false;
  bool collided = false;
  bool triggerable = false;
  float timeAlive = 0;

  // Puts a pooled coin into play, falling with `initialVelocity`.
  void Init(Vec3 initialVelocity, Vec3 position, Quat rotation);
  // Resets the coin for its pool.
  void Disable();
  // Whether the coin has begun to shrink away (it counts itself when that ends).
  bool IsDisappearing() const { return disappearing_; }

  const char* TypeName() const override { return "Coin"; }
  void OnCreate() override;
  void OnFixedStep() override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void StartPull();
  void Disappear();
  Vec3 PullDirection() const;

  bool disappearing_ = false;
};

/*
 * Takes a coin from its drop to its collection through a few flags and delayed calls. The first
 * floor contact schedules StartPull, after which OnFixedStep renews the force and OnTriggerEnter
 * watches for the gather point. Both the trigger and the time limit end in Disappear, which
 * shrinks the coin, deactivates it and reports it to the environment.
 */
#include "src/puzzle/play/Coin.h"

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "src/puzzle/presentation/EnvironmentController.h"
#include "src/puzzle/presentation/EnvironmentWinPanel.h"
#include "src/puzzle/presentation/GameAudioController.h"
#include "src/puzzle/session/PuzzleSession.h"

using Tarnwick::GameAudioController;

void Coin::OnCreate() {
  if (!coinRigidbody) coinRigidbody = GetObject().GetComponent<engine::RigidBody>();
  if (!coinConstantForce) coinConstantForce = GetObject().GetComponent<engine::ConstantForce>();
}

void Coin::Init(Vec3 initialVelocity, Vec3 position, Quat rotation) {
  GetTransform().SetPosition(position);
  GetTransform().SetRotation(rotation);
  GetTransform().SetLocalScale(Vec3::One());
  GetObject().SetActive(true);
  forceEnabled = collided = triggerable = disappearing_ = false;
  timeAlive = 0;
  // A reused coin would otherwise keep the spin of its last fall, and below, its last pull force.
  if (coinRigidbody) {
    coinRigidbody->SetVelocity(initialVelocity);
    coinRigidbody->SetAngularVelocity({});
  }
  if (coinConstantForce) coinConstantForce->SetForce({});
}

void Coin::Disable() {
  forceEnabled = collided = triggerable = disappearing_ = false;
  timeAlive = 0;
  if (coinConstantForce) coinConstantForce->SetForce({});
  GetTransform().SetLocalScale(Vec3::One());
}

void Coin::OnContactEnter(const engine::Contact& contact) {
  // collided stays set until the next reset, so a coin that bounces clinks once and schedules a
  // single pull.
  if (collided || !contact.object || !contact.object->CompareTag(Tags::kFloor)) return;
  collided = true;
  GameAudioController::PlayFinalCoinCollect(0.75f);
  GameAudioController::VibrateShort();
  engine::Tween::DelayedCall(kPullDelay, [this] { StartPull(); }, this);
}

Vec3 Coin::PullDirection() const {
  EnvironmentController* environment = PuzzleSession::Current().Environment();
  EnvironmentWinPanel* panel = environment ? environment->GetWinPanel() : nullptr;
  // Without a panel the direction is zero and so is the force, but the time limit still ends the
  // pull.
  if (!panel) return {};
  return (panel->CoinGatherPoint() - GetTransform().Position()).Normalized();
}

void Coin::StartPull() {
  if (disappearing_) return;
  if (coinConstantForce) coinConstantForce->SetForce(PullDirection() * kPullForce);
  forceEnabled = true;
  triggerable = true;
  // From here timeAlive measures the pull, not the fall.
  timeAlive = 0;
}

void Coin::OnFixedStep() {
  if (!forceEnabled) return;
  timeAlive += engine::Time::FixedDelta();
  // The direction is taken anew each step because the coin moves. The strength is 20 at the start,
  // 35 after 1 s and 50 at the 2 s limit.
  if (coinConstantForce) coinConstantForce->SetForce(PullDirection() * (kPullForce + kPullForceGrowth * timeAlive));
  if (timeAlive > kPullLimit) {
    triggerable = false;
    forceEnabled = false;
    Disappear();
  }
}

void Coin::OnTriggerEnter(engine::Collider& other) {
  if (triggerable && other.GetObject().CompareTag(Tags::kCoinsGatherPoint)) Disappear();
}

// A coin counts itself once: while it shrinks, neither the gather trigger nor the time limit can
// start it again.
void Coin::Disappear() {
  if (disappearing_) return;
  disappearing_ = true;
  triggerable = false;
  forceEnabled = false;
  if (coinConstantForce) coinConstantForce->SetForce({});
  engine::Tween::Scale(GetTransform(), 0.f, kShrinkTime, Ease::Type::QuadIn).OnComplete([this] {
    GetObject().SetActive(false);
    // Disable restores full scale and clears disappearing_, so it waits until the object is
    // already inactive.
    engine::Tween::NextFrame([this] { Disable(); }, this);
    if (EnvironmentController* environment = PuzzleSession::Current().Environment()) environment->CollectCoin();
    GameAudioController::VibrateShort();
  });
}

/*
 * Trails a target car by easing a followed heading towards the car's own, then easing the camera's
 * position towards a point behind it and turning it to look ahead. Snap uses the full share, 1, to
 * skip the easing. Without a target nothing moves.
 */
#include "kit/CarCamera.h"

#include <cmath>

#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace Tarnwick {

using engine::Vec3;

namespace {

float HeadingOf(const engine::Transform& t) {
  Vec3 f = t.Forward();
  return std::atan2(f.x, f.z) * engine::kRad2Deg;
}

}  // namespace

void CarCamera::Snap() {
  engine::SceneObject* car = target.Get();
  if (!car) return;
  heading_ = HeadingOf(car->GetTransform());
  Place(1.f);
}

void CarCamera::OnLateUpdate() {
  engine::SceneObject* car = target.Get();
  if (!car) return;
  const float dt = engine::Time::Delta();
  // The exponential makes the swing independent of frame rate: at turnSpeed 3 a 0.1 s frame closes
  // 1 - exp(-0.3), about 26 percent, of the gap.
  const float turn = 1.f - std::exp(-turnSpeed * dt);
  heading_ += engine::DeltaAngle(heading_, HeadingOf(car->GetTransform())) * turn;
  Place(1.f - std::exp(-followSpeed * dt));
}

// Moves a share `t` of the way to the place behind the car, then looks ahead of it.
void CarCamera::Place(float t) {
  const engine::Transform& car = target->GetTransform();
  const float rad = heading_ * engine::kDeg2Rad;
  const Vec3 back{-std::sin(rad), 0, -std::cos(rad)};
  const Vec3 goal = car.Position() + back * distance + Vec3{0, height, 0};
  engine::Transform& self = GetTransform();
  self.SetPosition(engine::Lerp(self.Position(), goal, t));
  const Vec3 focus = car.Position() - back * lookAhead;
  const Vec3 view = focus - self.Position();
  // An almost zero view gives no direction, so the old rotation stays.
  if (engine::Dot(view, view) > 1e-6f) self.SetRotation(engine::Quat::LookRotation(view, Vec3::Up()));
}

}  // namespace Tarnwick

// A chase camera for a driven car: it hangs behind and above the car, swings round after it
// and looks a little ahead of it, so the way into a parking bay stays on the screen.
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Transform;
}

namespace Tarnwick {

class CarCamera final : public engine::Component {
 public:
  const char* TypeName() const override { return "CarCamera"; }

  engine::Ref<engine::SceneObject> target;
  float distance = 9.f;      // behind the car, metres
  float height = 7.f;       // above the ground
  float lookAhead = 4.f;     // the point looked at, ahead of the car
  float followSpeed = 4.f;   // how fast the camera closes on its place, per second
  float turnSpeed = 3.f;     // how fast it swings round after the car's heading, per second

  // Jumps to its place behind the target at once (a new level, a new car).
  void Snap();

  void OnStart() override { Snap(); }
  void OnLateUpdate() override;

 private:
  void Place(float t);
  float heading_ = 0;  // degrees, the car's heading the camera follows
};

}  // namespace Tarnwick

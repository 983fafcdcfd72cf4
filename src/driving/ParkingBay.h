// The parking bay of a driving level: its "finish" trigger only takes part while the driven car
// stands wholly inside the painted bay, so touching the bay with a bumper, or stopping across its
// line, wins nothing. The referee (Col) still wins on the first touch of the trigger.
#pragma once
#include "engine/Collider.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

class ParkingBay final : public engine::Component {
 public:
  // The bay's "finish" trigger, a small box at the bay's middle: any car inside the bay covers it.
  engine::Ref<engine::BoxCollider> trigger;
  // The car judged: the level manager's car when empty.
  engine::Ref<engine::SceneObject> car;
  // Set by a level that asks for a stop in the bay: a car driving through wins nothing, only one
  // standing inside (slower than kStandingSpeed) does.
  bool mustStop = false;
  static constexpr float kStandingSpeed = 0.3f;  // m/s

  // Whether the footprint of `car` (its box collider seen from above) lies inside the bay.
  bool Holds(const engine::SceneObject& car) const;

  void OnFixedStep() override;
  const char* TypeName() const override { return "ParkingBay"; }
};

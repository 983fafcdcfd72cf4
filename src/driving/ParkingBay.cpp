/*
 * Switches the finish trigger on or off each fixed step by testing the driven car's four footprint
 * corners in the bay's own axes, so a turned bay needs no special case.
 */
#include "src/driving/ParkingBay.h"

#include <cmath>

#include "engine/RigidBody.h"
#include "engine/Transform.h"
#include "src/driving/DrivingLevels.h"
#include "src/driving/GManager.h"

bool ParkingBay::Holds(const engine::SceneObject& driven) const {
  const auto* box = driven.GetComponent<engine::BoxCollider>();
  if (!box) return false;
  const engine::Transform& t = driven.GetTransform();
  const engine::Transform& bay = GetTransform();
  const engine::Vec3 half = box->Size() * 0.5f;
  for (float x : {-half.x, half.x})
    for (float z : {-half.z, half.z}) {
      // Height is ignored, and a corner exactly on the line still counts as inside.
      const engine::Vec3 corner = bay.InverseTransformPoint(t.TransformPoint(box->Center() + engine::Vec3{x, 0, z}));
      if (std::fabs(corner.x) > 0.5f * kBayWidth || std::fabs(corner.z) > 0.5f * kBayLength) return false;
    }
  return true;
}

void ParkingBay::OnFixedStep() {
  if (!trigger) return;
  engine::SceneObject* driven = car.Get();
  if (!driven)
    if (GManager* gm = GManager::gm.Get()) driven = gm->PlayerCar();
  bool inside = driven && Holds(*driven);
  if (inside && mustStop) {
    const auto* body = driven->GetComponent<engine::RigidBody>();
    inside = body && body->Velocity().Length() < kStandingSpeed;
  }
  // Written only on a change, so a car standing still does not set the trigger again every step.
  if (trigger->Enabled() != inside) trigger->SetEnabled(inside);
}

/*
 * Stands an obstacle on the lot, then runs patrol and tilt as separate routines. Init restores the
 * template pose, takes the catalogue's patrol over the template's and starts the loop that walks
 * the steps in turn. Loop and walk share the blocking collider: while it is off the walker counts
 * as out of its cells, and on the way back it is switched on only once no car is found there. A
 * hit becomes a heading, a side and tilt axes. Call Disable before placing the object again,
 * because Init does not stop a running patrol.
 */
#include "src/puzzle/play/ObstacleController.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "src/puzzle/core/GameConfigurations.h"
#include "src/puzzle/core/Placement.h"
#include "src/puzzle/play/ObstacleCollisionAnimation.h"
#include "src/puzzle/play/ObstacleCollisionParticle.h"
#include "src/puzzle/play/TiltRoutine.h"
#include "src/puzzle/session/PuzzleSession.h"

namespace {
// How often a walker waiting for a car to leave its cells looks again, in seconds.
constexpr float kCarCheckInterval = 0.1f;
}  // namespace

Vec3 ObstacleController::Position() const { return GetTransform().Position(); }
void ObstacleController::SetPosition(Vec3 p) { GetTransform().SetPosition(p); }
Vec3 ObstacleController::EulerAngles() const { return GetTransform().EulerAngles(); }
void ObstacleController::SetEulerAngles(Vec3 e) { GetTransform().SetEulerAngles(e); }
Quat ObstacleController::Rotation() const { return GetTransform().Rotation(); }
void ObstacleController::SetRotation(Quat q) { GetTransform().SetRotation(q); }

// ---- placement and patrol ----

void ObstacleController::OnCreate() {
  if (movablePart) {
    walkerRestPosition_ = movablePart->GetTransform().LocalPosition();
    walkerRestRotation_ = movablePart->GetTransform().LocalRotation();
  }
  if (collidablePart) bodyRestEuler_ = collidablePart->GetTransform().LocalEulerAngles();
}

void ObstacleController::Init(const Tarnwick::ObstacleData& obstacleData) {
  const Tarnwick::Level* level = PuzzleSession::Current().Level();
  if (!level) engine::Log::Error("An obstacle was placed with no level on screen; it stands on an empty lot");
  Init(obstacleData, level ? level->Size() : GridCell{});
}

void ObstacleController::Init(const Tarnwick::ObstacleData& obstacleData, GridCell lotSize) {
  data_ = obstacleData;
  const Tarnwick::Placement placed = Tarnwick::PlaceElement(obstacleData.Obstacle().Size(), obstacleData.Position(),
                                                            obstacleData.Angle(), lotSize.y);
  SetRotation(placed.rotation);
  offset = placed.offset;
  SetPosition(placed.position);

  // A pooled obstacle may have been taken off the lot halfway through a patrol or a tilt.
  if (movablePart) {
    movablePart->GetTransform().SetLocalPosition(walkerRestPosition_);
    movablePart->GetTransform().SetLocalRotation(walkerRestRotation_);
  }
  if (collidablePart) collidablePart->GetTransform().SetLocalEulerAngles(bodyRestEuler_);
  // A patrol stopped while the walker was out leaves the collider off; left so, Move would take a
  // first blocking step for a return into the cells.
  if (blockingCollider) blockingCollider->SetEnabled(true);

  ApplyCatalogueMovement(obstacleData.Obstacle());
  // An empty list must not reach Move: its outer loop would then repeat without ever awaiting and
  // hang the frame.
  if (isMoving && !movementData.empty()) StartRoutine(Move());
  isTilting_ = false;
}

void ObstacleController::Disable() {
  isTilting_ = false;
  StopAllRoutines();
  engine::Tween::KillAll(this);
}

bool ObstacleController::ParseMovementData(const nlohmann::json& json, std::vector<MovementData>& out,
                                           std::string& error) {
  out.clear();
  if (!json.is_array()) {
    error = "\"movement\" is not a list";
    return false;
  }
  std::vector<MovementData> steps;
  for (size_t i = 0; i < json.size(); ++i) {
    const nlohmann::json& s = json[i];
    const std::string where = "movement[" + std::to_string(i) + "]";
    if (!s.is_object()) {
      error = where + " is not an object";
      return false;
    }
    const auto ease = s.find("easeFunction");
    const auto duration = s.find("duration");
    const auto position = s.find("position");
    const auto interactable = s.find("isInteractable");
    if (ease == s.end() || !ease->is_number_integer()) {
      error = where + ": \"easeFunction\" must be a whole number";
      return false;
    }
    if (duration == s.end() || !duration->is_number() || !std::isfinite(duration->get<double>()) ||
        duration->get<double>() < 0 || duration->get<double>() > 3600) {
      error = where + ": \"duration\" must be a number of seconds from 0 to 3600";
      return false;
    }
    if (position == s.end() || !position->is_array() || position->size() != 3 ||
        !std::all_of(position->begin(), position->end(),
                     [](const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); })) {
      error = where + ": \"position\" must be three numbers";
      return false;
    }
    if (interactable == s.end() || !interactable->is_boolean()) {
      error = where + ": \"isInteractable\" must be true or false";
      return false;
    }
    // Easings outside the known range play linearly, as everywhere else.
    const long long id = ease->get<long long>();
    const auto type = static_cast<Ease::Type>(id >= 0 && id < Ease::kTypeCount ? id : 0);
    steps.emplace_back(type, duration->get<float>(),
                       Vec3{(*position)[0].get<float>(), (*position)[1].get<float>(), (*position)[2].get<float>()},
                       interactable->get<bool>());
  }
  out = std::move(steps);
  return true;
}

// Patrols are authored with the obstacle kinds in the catalogue; a kind without them keeps what
// its template says.
void ObstacleController::ApplyCatalogueMovement(const ::Obstacle& kind) {
  const nlohmann::json& entry = kind.extra();
  if (!entry.is_object()) return;
  if (auto flag = entry.find("isMoving"); flag != entry.end() && flag->is_boolean()) isMoving = flag->get<bool>();
  auto steps = entry.find("movement");
  if (steps == entry.end()) return;
  std::string error;
  std::vector<MovementData> parsed;
  if (ParseMovementData(*steps, parsed, error)) {
    movementData = std::move(parsed);
  } else {
    engine::Log::Error("Obstacle \"" + kind.Key() + "\": " + error + "; it stands still");
    // Overrides an isMoving of true read above, so the template's steps, still in movementData,
    // are not walked instead.
    isMoving = false;
  }
}

engine::Routine ObstacleController::Move() {
  if (!IsActiveAndEnabled()) co_return;
  do {
    for (const MovementData step : movementData) {
      // The collider is off and this step wants it on, so Walk switches it on at the cells' edge.
      // Otherwise it takes the step's value before the walk, which frees the cells as soon as the
      // walker sets out.
      const bool stepsBackIn = blockingCollider && !blockingCollider->Enabled() && step.IsSnteractable();
      if (stepsBackIn) {
        // Never set out back onto a car: wait while one stands in the blocking box.
        while (CarInBlockingBox()) co_await engine::WaitSeconds(kCarCheckInterval);
      } else if (blockingCollider) {
        blockingCollider->SetEnabled(step.IsSnteractable());
      }
      co_await Walk(step, stepsBackIn);
      // Half a turn after each step suits walks that go out and back: two steps restore the
      // heading, while a list of three starts its next round reversed.
      if (movablePart) movablePart->GetTransform().Rotate({0, 180, 0});
      // Walk returns without waiting when the duration is 0, so this is what keeps a list of such
      // steps from looping inside one frame.
      co_await engine::NextFrame();
    }
  } while (IsActiveAndEnabled());
}

// The walker blocks the cells it stands in, not the ones it is still walking towards: a car
// that drives through the empty cell while the walker is on its way back passes, and one that
// bumps into the walker where it is seen hits it.
engine::Routine ObstacleController::Walk(MovementData step, bool blocksOnArrival) {
  engine::Transform* walker = movablePart ? &movablePart->GetTransform() : nullptr;
  const Vec3 from = walker ? walker->LocalPosition() : walkerRestPosition_;
  const Vec3 to = step.Position();
  const float duration = step.Duration();
  float t = 0;
  for (;;) {
    // With a duration of 2, t = 0.5 gives 0.25 and t = 2.1 is capped at 1, so a long frame still
    // ends exactly at the end of the easing.
    const float u = duration > 0 ? std::min(t / duration, 1.f) : 1.f;
    const Vec3 at = from + (to - from) * Ease::Evaluate(step.EaseFunction(), u);
    if (blocksOnArrival && !blockingCollider->Enabled() && ReachesBlockingBox(at)) {
      // A car parked in the cells meanwhile: wait at their edge.
      if (CarInBlockingBox()) {
        // Neither t nor the walker's position changes here, so the same spot is tested again after
        // the wait and the walk resumes without a jump.
        co_await engine::WaitSeconds(kCarCheckInterval);
        continue;
      }
      blockingCollider->SetEnabled(true);
    }
    if (walker) walker->SetLocalPosition(at);
    if (u >= 1.f) break;
    co_await engine::NextFrame();
    t += engine::Time::Delta();
  }
}

// Takes the walker to be as large as the box: equal boxes overlap on an axis while their centres
// are less than one full size apart. With a width of 2, an offset of 1.9 reaches in and 2 does
// not.
bool ObstacleController::ReachesBlockingBox(Vec3 at) const {
  const Vec3 size = blockingCollider->Size();
  const Vec3 d = at - walkerRestPosition_;
  return std::fabs(d.x) < size.x && std::fabs(d.z) < size.z;
}

// Builds the box from the collider's numbers instead of asking the collider, because both callers
// need the answer while it is disabled. CheckBox takes half extents, so a size of 2 becomes 1.
bool ObstacleController::CarInBlockingBox() const {
  const Vec3 centre = Position() + blockingCollider->Center();
  const Vec3 half = blockingCollider->Size() * 0.5f;
  return engine::Physics::CheckBox(centre, half, Rotation(), engine::LayerMask(Layers::kCars));
}

// ---- hits ----

void ObstacleController::Collide(Vec3 direction) {
  isTilting_ = true;
  const float yaw = EulerAngles().y;
  const float a = (yaw == 90.f || yaw == 270.f) ? 1.f : -1.f;
  const float b = (yaw == 180.f || yaw == 0.f) ? 1.f : -1.f;
  // The direction must be an exact unit axis, since whatever matches none of the first three
  // counts as 180. A car driving along +x has heading 90; against an obstacle at yaw 90 the
  // difference is 0, so the side stays (0,0,-1).
  const float heading = direction.x == 1.f    ? 90.f
                        : direction.x == -1.f ? 270.f
                        : direction.z == 1.f  ? 0.f
                                              : 180.f;
  // The side of the obstacle the car came from: (0,0,-1) turned by the heading relative to the
  // obstacle.
  if (collisionAnimation)
    collisionAnimation->Collide(Quat::Euler(Vec3{0, heading, 0} - EulerAngles()).Rotate({0, 0, -1}));
  if (collisionParticle) collisionParticle->Collide({0, heading, 0});
  StartRoutine(Collision(direction.z * a, direction.x * b));
}

engine::Routine ObstacleController::Collision(float xRotation, float zRotation) {
  if (collidablePart) {
    co_await PlayTilt(collidablePart->GetTransform(), PuzzleSession::Current().Configurations().GetCollisionData(),
                      [this, xRotation, zRotation](const CollisionData& k) {
                        // At yaw 0 a car driving along +z arrives here as xRotation -1, and the
                        // half turn makes it +1 about x before the sample's offset scales it.
                        return engine::RotateYaw({xRotation, 0, zRotation}, EulerAngles().y + 180.f) * k.Offset();
                      });
  }
  // Reached with no tilting part as well, so a hit on such an obstacle does not leave it marked as
  // tilting.
  isTilting_ = false;
}

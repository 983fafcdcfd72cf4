#include "src/puzzle/play/MovableController.h"

#include <cmath>
#include <utility>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Reset.h"
#include "engine/RigidBody.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "src/puzzle/core/GameConfigurations.h"
#include "src/puzzle/core/Placement.h"
#include "src/puzzle/play/ObstacleController.h"
#include "src/puzzle/play/TiltRoutine.h"
#include "src/puzzle/presentation/GameAudioController.h"
#include "src/puzzle/presentation/TutorialController.h"
#include "src/puzzle/session/PuzzleSession.h"

using engine::Time;
using Tarnwick::GameAudioController;
using FinishStage = MovableController::FinishSnap::FinishStage;

int MovableController::startTut = 0;
uint64_t MovableController::swipesMade_ = 0;

namespace {

// Material properties of the car paint, resolved once when the class is first used.
int AlbedoId() {
  static const int id = engine::Material::PropertyId("_Albedo");
  return id;
}
int ColorId() {
  static const int id = engine::Material::PropertyId("_Color");
  return id;
}
int GrayscaleId() {
  static const int id = engine::Material::PropertyId("_GrayscaleIntensity");
  return id;
}

const engine::ResetHook kResetHook{&MovableController::ResetClassState};

const char* StageName(FinishStage stage) {
  switch (stage) {
    case FinishStage::WAITING: return "WAITING";
    case FinishStage::MOVING_IN_PARKING: return "MOVING_IN_PARKING";
    case FinishStage::ROTATING: return "ROTATING";
    case FinishStage::FINISHING: return "FINISHING";
  }
  return "none";
}

}  // namespace

void MovableController::ResetClassState() {
  startTut = 0;
  swipesMade_ = 0;
}

const engine::InvokeTable* MovableController::Invokables() const {
  static const engine::InvokeTable table =
      engine::MakeInvokeTable<MovableController>({{"GameOverDelay", &MovableController::GameOverDelay}});
  return &table;
}

// ---- placement and state ----

void MovableController::OnCreate() {
  (void)kResetHook;
  propertyBlock = {};
  isInteractable_ = true;
  if (collidablePart) {
    bodyRestPosition_ = collidablePart->GetTransform().LocalPosition();
    bodyRestEuler_ = collidablePart->GetTransform().LocalEulerAngles();
  }
}

void MovableController::OnStart() {
  rb = GetObject().GetComponent<engine::RigidBody>();
  startTut = 0;
  isCollisionMovement = false;
  isTilting_ = false;
  isWaiting_ = false;
}

void MovableController::Init(const Tarnwick::MovableObjectData& data) {
  const Tarnwick::Level* level = PuzzleSession::Current().Level();
  if (!level) engine::Log::Error("A car was placed with no level on screen; it stands on an empty lot");
  Init(data, level ? level->Size() : GridCell{});
}

void MovableController::Init(const Tarnwick::MovableObjectData& data, GridCell lotSize) {
  data_ = data;
  lotSize_ = lotSize;
  const Tarnwick::Placement placed =
      Tarnwick::PlaceElement(data.MovableObject().Size(), data.Position(), data.Angle(), lotSize.y);
  GetTransform().SetRotation(placed.rotation);
  offset = placed.offset;
  GetTransform().SetPosition(placed.position);

  // A pooled car may have been taken off the lot halfway through a drive, a tilt or a honk: what
  // it was running ends here, or it would go on driving the new placement.
  StopEverything();
  if (collidablePart) {
    collidablePart->GetTransform().SetLocalPosition(bodyRestPosition_);
    collidablePart->GetTransform().SetLocalEulerAngles(bodyRestEuler_);
  }

  speed = 0;
  movementDirection = {};
  isInteractable_ = true;
  // Both paint properties from the start (the highlight off, as the material has it), so the
  // highlight of a bump only changes values the renderer already holds.
  WriteMaterialColor(AlbedoId(), Color::Clear());
  WriteMaterialFloat(GrayscaleId(), 0.f);
}

void MovableController::StopEverything() {
  StopAllRoutines();
  CancelInvoke();
  engine::Tween::KillAll(this);
  if (collidablePart) engine::Tween::KillAll(&*collidablePart);
  isMoving = false;
  isFinishing_ = false;
  isCollisionMovement = false;
  isTilting_ = false;
  isWaiting_ = false;
  isGivingWay_ = false;
  swipeAfterBounce_.reset();
}

void MovableController::Disable() {
  StopEverything();
  GetObject().SetActive(false);
}

engine::Transform* MovableController::Road() const { return road_ ? &road_->GetTransform() : nullptr; }
Vec3 MovableController::Position() const { return GetTransform().Position(); }
void MovableController::SetPosition(Vec3 p) { GetTransform().SetPosition(p); }
Vec3 MovableController::Euler() const { return GetTransform().EulerAngles(); }
Quat MovableController::Rotation() const { return GetTransform().Rotation(); }

Vec3 MovableController::ForwardPosition() const {
  const float length = data_ ? static_cast<float>(data_->MovableObject().Size().y) : 0.f;
  return Position() + GetTransform().Forward() * (length / 2);
}

Vec3 MovableController::BackPosition() const {
  const float length = data_ ? static_cast<float>(data_->MovableObject().Size().y) : 0.f;
  return Position() - GetTransform().Forward() * (length / 2);
}

nlohmann::json MovableController::DumpState() const {
  return {{"isMovingBackwards", isMovingBackwards},
          {"stage", isFinishing_ ? StageName(finishSnap.stage) : "none"},
          {"givingWay", isGivingWay_},
          {"waiting", isWaiting_}};
}

void MovableController::SetYaw(float degrees) { GetTransform().SetEulerAngles({0, degrees, 0}); }

// ---- swipes ----

void MovableController::TryMove(Vec2 delta) {
  // A car back in its pool, or one that was never placed, is not driven.
  if (!data_ || !IsActiveAndEnabled()) return;
  // A swipe during the bump counts as a move like any other, so it is not lost: the car sets off
  // as soon as the bump ends.
  if (isCollisionMovement) {
    swipeAfterBounce_ = delta;
    return;
  }
  // A car lying across the lot (not a multiple of 180) moves along x, decided by the swipe's
  // horizontal part; otherwise along z, decided by its vertical part.
  const bool crosswise = data_->Angle() % 180 != 0;
  Vec3 axis = crosswise ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
  const float deciding = crosswise ? delta.x : delta.y;
  // delta points from the finger back to the press, so a positive part means the finger went
  // the other way.
  if (deciding > 0) axis = -axis;

  movementDirection = axis;
  isGivingWay_ = false;
  swipeOrder_ = ++swipesMade_;
  isMovingBackwards = !engine::SameDirection(movementDirection, GetTransform().Forward());
  speed = 0;
  isMoving = true;

  if (PuzzleSession::Current().LevelNumber() == 0) UpdateFirstLevelHints();
  StartRoutine(Shine());
  GameAudioController::VibrateShort();
}

// The hints of the very first level follow the first two swipes, by the car model swiped.
void MovableController::UpdateFirstLevelHints() {
  engine::Transform& t = GetTransform();
  const std::string model = t.ChildCount() > 0 ? t.Child(0)->Object().Name() : std::string();
  TutorialController::UpdateFirstLevelHints(model, startTut);
  ++startTut;
}

// ---- physics step ----

void MovableController::OnFixedStep() {
  if (!isMoving) return;
  if (isGivingWay_ && !isFinishing_ && !isCollisionMovement) {
    MovableController* blocker = nullptr;
    switch (WayAhead(blocker)) {
      case Way::Traffic: return;  // still at rest behind it
      case Way::Blocked:
        // What it waited for has come to a stop in its way: that is where it stops too.
        isGivingWay_ = false;
        StopAgainst(&blocker->GetObject(), false, -1.f);
        return;
      case Way::Clear:
        isGivingWay_ = false;  // on again, picking up speed from rest
        break;
    }
  }
  const float dt = Time::FixedDelta();
  if (speed < maxSpeed) speed = std::min(maxSpeed, speed + acceleration * dt);
  if (isFinishing_ || isCollisionMovement) return;
  if (MovableController* earlier = CrossingAhead(speed * dt)) {
    // Held where it is, short of the other car's way out, until that car has gone by.
    isGivingWay_ = true;
    givingWayTo_ = earlier;
    speed = 0;
    return;
  }
  SetPosition(Position() + movementDirection * (speed * dt));
}

MovableController* MovableController::CrossingAhead(float step) const {
  const Vec3 dir = movementDirection;
  const float W = static_cast<float>(lotSize_.x), H = static_cast<float>(lotSize_.y);
  // Boxes as (min x, max x, min z, max z), kept clear of neighbours that only stand beside.
  struct Box {
    float x0, x1, z0, z1;
    bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && z0 < o.z1 && o.z0 < z1; }
  };
  auto footprint = [](const MovableController& car) {
    const Vec3 c = car.Position();
    const float hx = std::fabs(car.offset.x) - kColliderInset, hz = std::fabs(car.offset.z) - kColliderInset;
    return Box{c.x - hx, c.x + hx, c.z - hz, c.z + hz};
  };
  const Box here = footprint(*this);
  // The cells the car enters with this step.
  Box ahead = here;
  if (dir.x > 0.5f) ahead.x0 = here.x1, ahead.x1 = here.x1 + step + kColliderInset;
  else if (dir.x < -0.5f) ahead.x1 = here.x0, ahead.x0 = here.x0 - step - kColliderInset;
  else if (dir.z > 0.5f) ahead.z0 = here.z1, ahead.z1 = here.z1 + step + kColliderInset;
  else ahead.z1 = here.z0, ahead.z0 = here.z0 - step - kColliderInset;
  // Every car in that strip across the whole lot.
  const bool alongX = std::fabs(dir.x) > 0.5f;
  const Vec3 centre{alongX ? (ahead.x0 + ahead.x1) / 2 : W / 2, 0.5f, alongX ? H / 2 : (ahead.z0 + ahead.z1) / 2};
  const Vec3 half{alongX ? (ahead.x1 - ahead.x0) / 2 : W, 0.3f, alongX ? H : (ahead.z1 - ahead.z0) / 2};
  static std::vector<engine::Collider*> crossing;  // kept between queries
  engine::Physics::OverlapBox(centre, half, Quat::Identity(), engine::LayerMask(Layers::kCars), crossing);
  for (engine::Collider* c : crossing) {
    auto* car = c->BodyObject().GetComponent<MovableController>();
    if (!car || car == this || !car->GetObject().ActiveInHierarchy() || !car->IsUnderWay()) continue;
    // Only a car swiped before this one, driving across its lane, and not itself waiting for it.
    if (car->swipeOrder_ > swipeOrder_ || std::fabs(Dot(car->movementDirection, dir)) > 0.5f || car->WaitsFor(*this)) continue;
    // Where that car still drives in the lot: from where it is to the edge it is heading for.
    Box way = footprint(*car);
    const Vec3 e = car->movementDirection;
    if (e.x > 0.5f) way.x1 = std::max(way.x1, W);
    else if (e.x < -0.5f) way.x0 = std::min(way.x0, 0.f);
    else if (e.z > 0.5f) way.z1 = std::max(way.z1, H);
    else way.z0 = std::min(way.z0, 0.f);
    // Already in its way: too late to hold back (the contacts sort it out).
    if (way.Meets(ahead) && !way.Meets(here)) return car;
  }
  return nullptr;
}

// ---- contacts ----

bool MovableController::IsUnderWay() const { return isFinishing_ || (isMoving && !isCollisionMovement); }

bool MovableController::WaitsFor(const MovableController& car) const {
  const MovableController* at = this;
  for (int links = 0; links < kMaxWaitChain && at && at->isGivingWay_; ++links) {
    at = at->givingWayTo_.Get();
    if (at == &car) return true;
  }
  return false;
}

bool MovableController::GivesWayTo(const MovableController& car) const {
  // Two cars that would wait for each other: the one swiped later waits.
  return car.isFinishing_ || !car.WaitsFor(*this) || car.swipeOrder_ < swipeOrder_;
}

void MovableController::OnContactEnter(const engine::Contact& contact) {
  if (isFinishing_ || !isMoving || isGivingWay_) return;
  const Vec3 dir = movementDirection;
  // Where the touch is along the way the car drives: the contact normal points from the other
  // collider towards this car. Hit from behind by a faster car while driving away, the car drives
  // on (the other one stops): snapping back would put it onto the cells of the car behind it.
  const float along = contact.pointCount > 0 ? Dot(contact.normal, dir) : -1.f;
  if (along > 0.5f) return;
  engine::SceneObject* other = contact.bodyObject ? contact.bodyObject : contact.object;
  const bool obstacle = other && other->Layer() == Layers::kObstacles;

  // A car that is itself on its way (leaving the lot, or driving) is traffic, not a wall: where
  // the lot is played one swipe after another it is already gone by. So a car that catches up
  // with one, or meets one crossing its lane, gives way and drives on once its lane is clear; a
  // car touched on its side or from behind drives on, since the other one waits. Only a car
  // driving straight at this one stops both, as does anything standing.
  if (auto* car = !obstacle && other ? other->GetComponent<MovableController>() : nullptr; car && car->IsUnderWay()) {
    const bool headOn = !car->isFinishing_ && engine::SameDirection(car->movementDirection, -dir);
    if (!headOn) {
      if (along < -0.5f && GivesWayTo(*car)) {
        isGivingWay_ = true;
        givingWayTo_ = car;
        speed = 0;
      }
      return;
    }
  }
  StopAgainst(other, obstacle, along);
}

MovableController::Way MovableController::WayAhead(MovableController*& blocker) {
  // The car's collider, a little further on.
  const Vec3 half{std::fabs(offset.x) - kColliderInset, 0.3f, std::fabs(offset.z) - kColliderInset};
  const Vec3 centre = Position() + movementDirection * kGiveWayLookAhead + Vec3{0, 0.5f, 0};
  Way way = Way::Clear;
  static std::vector<engine::Collider*> ahead;  // kept between queries
  engine::Physics::OverlapBox(centre, half, Quat::Identity(), engine::LayerMask(Layers::kCars), ahead);
  for (engine::Collider* c : ahead) {
    auto* car = c->BodyObject().GetComponent<MovableController>();
    if (!car || car == this || !car->GetObject().ActiveInHierarchy()) continue;
    if (car->IsUnderWay() || car->isCollisionMovement) {
      if (GivesWayTo(*car)) {
        givingWayTo_ = car;
        way = Way::Traffic;
      }
      continue;
    }
    blocker = car;
    return Way::Blocked;
  }
  return way;
}

void MovableController::StopAgainst(engine::SceneObject* other, bool obstacle, float along) {
  const Vec3 dir = movementDirection;
  if (obstacle) {
    if (auto* o = other->GetComponent<ObstacleController>(); o && !o->IsTilting()) o->Collide(dir);
  } else if (!(other && other->CompareTag(Tags::kWorldSpaceButton))) {
    // A driving car that is hit handles its own contact; only a standing one tilts.
    if (auto* car = other ? other->GetComponent<MovableController>() : nullptr;
        car && !car->IsTilting() && !car->IsMoving())
      car->Collide(dir);
  }

  if (isCollisionMovement) return;

  if (obstacle) {
    GameAudioController::PlayObstacleHitAudio();
  } else {
    if (hitParticle) {
      // The burst goes to the end of the car that did the hitting.
      engine::Transform& t = hitParticle->GetTransform();
      Vec3 p = t.LocalPosition();
      p.z = isMovingBackwards ? -std::fabs(p.z) : std::fabs(p.z);
      t.SetLocalPosition(p);
      hitParticle->Play();
    }
    GameAudioController::PlayHornShortAudio();
  }

  if (rb) rb->SetVelocity({});
  engine::Tween::NextFixedStep([this] { isMoving = false; }, this);

  // Back onto whole cells: the cell position nearest to a point a third of a cell behind where
  // the car touched. A car hit on its side (by a car crossing its way) did not run into anything:
  // it goes to the nearest cell position, since a third of a cell back can be the cell of a car
  // it has only just turned away from.
  const Vec3 p = Position();
  const float back = along < -0.5f ? 1.f / 3.f : 0.f;
  const int ix = engine::RoundToInt(p.x - offset.x - dir.x * back);
  const int iz = engine::RoundToInt(p.z - offset.z - dir.z * back);
  Vec3 snapped{offset.x + static_cast<float>(ix), offset.y, offset.z + static_cast<float>(iz)};
  // The rounding trusts what was hit to stand on its own cells. A car caught in its bump away
  // from this one, or a car that has just snapped in the same step, can be further on: then the
  // nearest cells are still someone's, and the car goes back one more cell.
  for (int i = 0; i < 2 && CellsTaken(snapped); ++i) snapped -= dir;
  SetPosition(snapped);

  isCollisionMovement = true;
  StartRoutine(CollisionMovement());
  GameAudioController::VibrateShort();

  if (other && other->CompareTag(Tags::kGranny)) Invoke("GameOverDelay", kGrannyLossDelay);
}

bool MovableController::CellsTaken(Vec3 centre) const {
  // The footprint, kept clear of the insets of neighbours that merely stand beside it.
  const Vec3 half{std::fabs(offset.x) - 0.2f, 0.3f, std::fabs(offset.z) - 0.2f};
  const uint32_t mask = engine::LayerMask(Layers::kCars) | engine::LayerMask(Layers::kObstacles);
  static std::vector<engine::Collider*> standing;  // kept between queries
  engine::Physics::OverlapBox(centre + Vec3{0, 0.5f, 0}, half, Quat::Identity(), mask, standing);
  for (engine::Collider* c : standing) {
    engine::SceneObject& body = c->BodyObject();
    if (&body == &GetObject()) continue;
    // Driving cars sort out their own contacts.
    if (auto* car = body.GetComponent<MovableController>(); car && car->isMoving && !car->isCollisionMovement) continue;
    return true;
  }
  return false;
}

engine::Routine MovableController::CollisionMovement() {
  const Vec3 q0 = Position();
  const Vec3 q1 = q0 + movementDirection * kBounceReach;
  // Out to the bump and back, each half unclamped over its time.
  Vec3 from = q0, to = q1;
  for (int half = 0; half < 2; ++half) {
    for (engine::Timed run(kBounceHalfTime); co_await run.Frame();) SetPosition(from + (to - from) * run.Progress());
    from = Position();
    to = q0;
  }
  SetPosition(q0);
  isCollisionMovement = false;
  if (const std::optional<Vec2> swipe = std::exchange(swipeAfterBounce_, std::nullopt)) TryMove(*swipe);
}

void MovableController::GameOverDelay() { PuzzleSession::Current().LevelLost(PuzzleSession::LossReason::Granny); }

void MovableController::Collide(Vec3 direction) {
  isTilting_ = true;
  const float yaw = Euler().y;
  const float a = (yaw == 90.f || yaw == 270.f) ? 1.f : -1.f;
  const float b = (yaw == 180.f || yaw == 0.f) ? 1.f : -1.f;
  StartRoutine(Collision(direction.z * a, direction.x * b));
}

engine::Routine MovableController::Collision(float xRotation, float zRotation) {
  if (collidablePart) {
    // The body child rests at local yaw 90, which the tilt keeps.
    co_await PlayTilt(collidablePart->GetTransform(), PuzzleSession::Current().Configurations().GetCollisionData(),
                      [this, xRotation, zRotation](const CollisionData& k) {
                        return engine::RotateYaw({xRotation, 0, zRotation}, Euler().y + 90.f) * k.Offset() +
                               Vec3{0, 90, 0};
                      });
  }
  isTilting_ = false;
}

// ---- leaving the lot ----

void MovableController::OnTriggerEnter(engine::Collider& other) {
  if (!isMoving || isFinishing_ || isCollisionMovement) return;
  isFinishing_ = true;
  road_ = &other.GetObject();
  StartRoutine(MoveToFinish(PuzzleSession::Current().FinishPosition(Road())));
  GameAudioController::PlayDrivingAwayAudio();
}

engine::Routine MovableController::MoveToFinish(Vec3 finishPosition) {
  finishSnap.finishPosition = finishPosition;
  finishSnap.Save(FinishStage::WAITING, Position(), Euler());
  co_await MoveToFinish(finishSnap);
}

engine::Routine MovableController::MoveToFinish(FinishSnap snap) {
  // Enters at the stage of the record and runs the rest in order.
  switch (snap.stage) {
    case FinishStage::WAITING:
      co_await WaitForOtherFinishingCars();
      [[fallthrough]];
    case FinishStage::MOVING_IN_PARKING: {
      if (exhaustParticle) exhaustParticle->Play();
      finishSnap.Save(FinishStage::MOVING_IN_PARKING, Position(), Euler());
      const float b = isMovingBackwards ? kReverseOvershoot : 0.f;
      const Vec3 p = Position();
      const float W = static_cast<float>(lotSize_.x), H = static_cast<float>(lotSize_.y);
      Vec3 edge;
      if (engine::SameDirection(movementDirection, {0, 0, 1}))
        edge = {p.x, 0, H + b};
      else if (engine::SameDirection(movementDirection, {0, 0, -1}))
        edge = {p.x, 0, -b};
      else if (engine::SameDirection(movementDirection, {1, 0, 0}))
        edge = {W + b, 0, p.z};
      else
        edge = {-b, 0, p.z};
      co_await MoveToTarget(edge, false);
      [[fallthrough]];
    }
    case FinishStage::ROTATING:
      finishSnap.Save(FinishStage::ROTATING, Position(), Euler());
      if (isMovingBackwards)
        co_await BeckwardsCircle();
      else
        co_await MoveInCircle();
      [[fallthrough]];
    case FinishStage::FINISHING:
      finishSnap.Save(FinishStage::FINISHING, Position(), Euler());
      co_await MoveToTarget(finishSnap.finishPosition, true);
      break;
  }
  if (exhaustParticle) exhaustParticle->Stop();
  isFinishing_ = false;
  // Last: the level takes the car off the lot, which ends this routine with the car.
  PuzzleSession::Current().CarFinished(*this);
}

engine::Routine MovableController::WaitForOtherFinishingCars() {
  while (PuzzleSession::Current().OtherCarFinishingClose(*this)) {
    isWaiting_ = true;
    if (collidablePart) {
      // Honk and lurch forwards (backwards when reversing) by 0.3, and back.
      engine::Transform& part = collidablePart->GetTransform();
      const Vec3 rest = part.LocalPosition();
      const float s = isMovingBackwards ? -1.f : 1.f;
      engine::Tween::LocalPosition(part, rest + Vec3{0, 0, 0.3f * s}, 0.15f, Ease::Type::QuadOut)
          .OnComplete([&part, rest] { engine::Tween::LocalPosition(part, rest, 0.15f, Ease::Type::SineInOut); });
    }
    GameAudioController::PlayHornShortAudio();
    co_await engine::WaitSeconds(0.5f);
  }
  isWaiting_ = false;
}

engine::Routine MovableController::MoveToTarget(Vec3 target, bool final) {
  co_await engine::NextFrame();
  while (true) {
    SetPosition(engine::MoveTowards(Position(), target, speed * Time::Delta()));
    if (final && !(movableRenderer && engine::Camera::IsVisibleToAnyCamera(*movableRenderer))) {
      GameAudioController::PlayFinishAudio();
      co_return;
    }
    if (Distance(Position(), target) <= 0.001f) co_return;
    co_await engine::NextFrame();
  }
}

// A turn timed from a speed of 0 would never end (or divide by zero); the car is still being
// driven, so wait the moment until the physics step has given it some speed.
engine::Routine MovableController::UntilSpeedIsUp() {
  while (speed <= 0 && isMoving) co_await engine::NextFrame();
}

engine::Routine MovableController::MoveInCircle() {
  co_await UntilSpeedIsUp();
  if (speed <= 0) co_return;
  const float psi0 = Euler().y;
  const float a = psi0 * engine::kDeg2Rad;
  const float duration = kQuarterTurnLength / speed;
  const float omega = 90.f / duration;
  const Vec3 centre = Position() - Vec3{kTurnRadius * std::cos(a + engine::kPi), 0, kTurnRadius * std::sin(a)};
  auto place = [&](float psi) {
    const float phi = psi * engine::kDeg2Rad;
    SetPosition(centre + Vec3{kTurnRadius * std::cos(phi + engine::kPi), 0, kTurnRadius * std::sin(phi)});
    SetYaw(psi);
  };
  for (engine::Timed run(duration); co_await run.Frame();) place(psi0 + omega * run.Elapsed());
  place(psi0 + 90.f);
}

engine::Routine MovableController::BeckwardsCircle() {
  co_await UntilSpeedIsUp();
  if (speed <= 0) co_return;
  constexpr float A = kReverseTurnRate;
  const float v = speed;
  const float D = v / A;
  const float S = 0.5f * D * (D * A);
  const float r = S * 4.f / engine::kPi;
  const float a0 = Euler().y * engine::kDeg2Rad;
  const Vec3 c1 = Position() - Vec3{r * std::cos(a0 + engine::kPi), 0, r * std::sin(a0)};
  auto placeArc1 = [&](float theta) {
    SetPosition(c1 + Vec3{r * std::cos(theta + engine::kPi), 0, r * std::sin(theta)});
    SetYaw(theta * engine::kRad2Deg);
  };

  // Reversing, braking to a stop.
  for (engine::Timed run(D); co_await run.Frame();) {
    const float t = run.Elapsed();
    placeArc1(a0 - (t * speed - 0.5f * A * t * t) / r);
  }
  const float theta1 = a0 - S / r;
  placeArc1(theta1);

  // Forwards from rest, turning the same way.
  const Vec3 c2 = Position() - Vec3{r * std::cos(theta1), 0, r * std::sin(theta1 + engine::kPi)};
  auto placeArc2 = [&](float theta) {
    SetPosition(c2 + Vec3{r * std::cos(theta), 0, r * std::sin(theta + engine::kPi)});
    SetYaw(theta * engine::kRad2Deg);
  };
  for (engine::Timed run(D); co_await run.Frame() && !run.Done();) {
    const float t = run.Elapsed();
    placeArc2(theta1 - 0.5f * A * t * t / r);
  }
  placeArc2(theta1 - S / r);
}

// ---- highlight and grey-out ----

void MovableController::WriteMaterialColor(int id, Color c) {
  propertyBlock.SetColor(id, c);
  if (movableRenderer) movableRenderer->SetPropertyBlock(propertyBlock);
}

void MovableController::WriteMaterialFloat(int id, float v) {
  propertyBlock.SetFloat(id, v);
  if (movableRenderer) movableRenderer->SetPropertyBlock(propertyBlock);
}

void MovableController::PaintBody(const ColorPack& palette, std::size_t index) {
  const std::shared_ptr<engine::Material> material = movableRenderer ? movableRenderer->SharedMaterial(0) : nullptr;
  WriteMaterialColor(ColorId(), palette.BodyColorOf(index, material ? material->GetMainColor() : Color::White()));
}

void MovableController::SetInteractable(bool interactable) {
  if (interactable == isInteractable_) return;
  isInteractable_ = interactable;
  // A car back in its pool cannot run the fade; it shows the end of it when it is placed again.
  if (IsActiveAndEnabled())
    StartRoutine(ChangeTint());
  else
    WriteMaterialFloat(GrayscaleId(), interactable ? 0.f : 1.f);
}

engine::Routine MovableController::Shine() {
  const Color lit{0.4f, 0.4f, 0.4f, 0.4f};
  struct Leg {
    Color from, to;
    Ease::Type ease;
  };
  const Leg legs[] = {{Color::Clear(), lit, Ease::Type::SineOut}, {lit, Color::Clear(), Ease::Type::SineIn}};
  for (const Leg& leg : legs)
    for (engine::Timed run(0.2f); co_await run.Frame();)
      WriteMaterialColor(AlbedoId(), engine::Lerp(leg.from, leg.to, Ease::Evaluate(leg.ease, run.Progress())));
  WriteMaterialColor(AlbedoId(), Color::Clear());
}

engine::Routine MovableController::ChangeTint() {
  for (engine::Timed run(1.f); co_await run.Frame();)
    WriteMaterialFloat(GrayscaleId(), isInteractable_ ? 1.f - run.Elapsed() : run.Elapsed());
}

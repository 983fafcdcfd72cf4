// A car of the parking-lot puzzle: placed on whole cells, started by a swipe along its own axis,
// driven every physics step until a contact stops it (snapped back onto whole cells, with a short
// bump) or a road trigger beside the lot starts its drive out: wait for other leaving cars, drive
// to the border, turn onto the road, drive off screen, then tell the level it has finished.
//
// Contents: placement and state, swipes, the physics step, contacts (snap, bounce, tilt of a
// standing car that was hit, the special "granny" loss), the finish sequence with its four
// stages and the turns, the highlight and grey-out, the first-level hints.
//
// Everything runs on the main thread; the flags isMoving, IsFinishing, isCollisionMovement and
// IsTilting are all the coordination between the physics step, the contact and trigger callbacks
// and the per-frame routines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Particles.h"
#include "engine/Render.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "src/common/ColorPack.h"
#include "src/common/Types.h"
#include "src/puzzle/core/Level.h"

class CollisionData;
namespace engine {
class RigidBody;
}

class MovableController : public engine::Component {
 public:
  // Progress of the drive out, so that a stage can be entered again where it was.
  struct FinishSnap {
    enum class FinishStage { WAITING = 0, MOVING_IN_PARKING = 1, ROTATING = 2, FINISHING = 3 };
    FinishStage stage = FinishStage::WAITING;
    Vec3 position;        // where the stage began
    Vec3 euler;           // rotation when the stage began
    Vec3 finishPosition;  // the road's end point
    void Save(FinishStage s, Vec3 p, Vec3 e) {
      stage = s;
      position = p;
      euler = e;
    }
  };

  // Designer values and parts, wired by the car templates.
  float acceleration = 40.f;  // units/s^2
  float maxSpeed = 20.f;      // units/s
  engine::Ref<engine::MeshRenderer> movableRenderer;
  engine::Ref<engine::SceneObject> collidablePart;  // tilted on hits, nudged while waiting
  engine::Ref<engine::ParticleEffect> exhaustParticle;
  engine::Ref<engine::ParticleEffect> hitParticle;

  // Radius of the forward quarter turn onto the road, and the length of that quarter circle
  // (2.5 x pi / 2) as the turn's timing uses it.
  static constexpr float kTurnRadius = 2.5f;
  static constexpr float kQuarterTurnLength = 3.9269909858703613f;
  // Braking and pick-up rate of the reverse turn, units/s^2.
  static constexpr float kReverseTurnRate = 400.f;
  // How far beyond the border a reversing car backs out before it turns.
  static constexpr float kReverseOvershoot = 1.5f;
  // Length and reach of the bump after a contact.
  static constexpr float kBounceHalfTime = 0.075f;
  static constexpr float kBounceReach = 0.3f;
  // The inset of the car's collider from its cells, and how far ahead a car that gives way to
  // another looks for it.
  static constexpr float kColliderInset = 0.16f;
  static constexpr float kGiveWayLookAhead = 0.1f;
  // Delay between hitting a "granny" and losing the level.
  static constexpr float kGrannyLossDelay = 0.8f;

  // Places the car from its level record, on the lot of the level on screen.
  void Init(const Tarnwick::MovableObjectData& data);
  // The same on a lot of the given size in cells.
  void Init(const Tarnwick::MovableObjectData& data, GridCell lotSize);
  // Deactivates the car and stops everything it runs.
  void Disable();
  // Starts a move for a swipe: delta is the press position minus the finger's position, pixels.
  // A swipe during the bump after a contact starts when the bump ends.
  void TryMove(Vec2 delta);
  // Paints the body in the colour of the car at `index` of the lot's list from `palette` (the car
  // skin's); with an empty palette, in the template's own colour.
  void PaintBody(const ColorPack& palette, std::size_t index);
  // Whether the car may be pressed now; a change fades it to or from grey.
  void SetInteractable(bool interactable);
  bool IsInteractable() const { return isInteractable_; }
  // Tilt of a standing car that another car drove into; `direction` is that car's direction.
  void Collide(Vec3 direction);
  // The delayed call after a "granny" was hit: the level is lost.
  void GameOverDelay();

  bool IsMoving() const { return isMoving; }
  bool IsMovingBackwards() const { return isMovingBackwards; }
  bool IsCollisionMovement() const { return isCollisionMovement; }
  bool IsTilting() const { return isTilting_; }
  bool IsFinishing() const { return isFinishing_; }
  bool IsWaitingForOtherCarToPass() const { return isWaiting_; }
  // Driving, but at rest behind a car that is on its way too, until its lane is clear.
  bool IsGivingWay() const { return isGivingWay_; }
  float Speed() const { return speed; }
  Vec3 MovementDirection() const { return movementDirection; }
  Vec3 Offset() const { return offset; }
  const FinishSnap& GetFinishSnap() const { return finishSnap; }
  // The trigger through which the car left the lot; null before that.
  engine::Transform* Road() const;
  // The record the car was placed from; null before the first Init.
  const Tarnwick::MovableObjectData* Data() const { return data_ ? &*data_ : nullptr; }
  GridCell LotSize() const { return lotSize_; }

  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Vec3 Euler() const;
  Quat Rotation() const;
  // The front and back of the footprint along the car's axis (the tutorial pointer aims there).
  Vec3 ForwardPosition() const;
  Vec3 BackPosition() const;

  // This car's keys for the state dump: isMovingBackwards, stage, givingWay, waiting.
  nlohmann::json DumpState() const;

  // The class-wide swipe counter of the first-level hints.
  static int startTut;
  static void ResetClassState();

  const engine::InvokeTable* Invokables() const override;
  const char* TypeName() const override { return "MovableController"; }
  void OnCreate() override;
  void OnStart() override;
  void OnFixedStep() override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnTriggerEnter(engine::Collider& other) override;

  // The finish routines, public so that their timing can be checked on their own.
  engine::Routine MoveToFinish(Vec3 finishPosition);
  engine::Routine MoveToFinish(FinishSnap snap);
  engine::Routine WaitForOtherFinishingCars();
  engine::Routine MoveToTarget(Vec3 target, bool final);
  engine::Routine MoveInCircle();
  engine::Routine BeckwardsCircle();

 private:
  // Ends every routine, delayed call and tween of the car and clears its driving state.
  void StopEverything();
  enum class Way { Clear, Traffic, Blocked };
  // Driving or leaving the lot, as opposed to standing or bouncing.
  bool IsUnderWay() const;
  // What lies just ahead of a car that gives way: nothing, cars still on their way, or a car
  // that has come to a stop (`blocker`).
  Way WayAhead(MovableController*& blocker);
  // A car swiped before this one that is crossing the lane ahead on its way out, when this car's
  // next `step` would take it into the cells that car has still to drive through: it holds back
  // until the car has gone by, so that it never stops in the way of a car that was already
  // leaving (the solver takes every swipe to be over before the next). Null when there is none.
  MovableController* CrossingAhead(float step) const;
  // Whether this car waits for `car`, which is on its way, when it finds it ahead.
  bool GivesWayTo(const MovableController& car) const;
  // Whether this car is giving way to `car`, itself or through the cars it waits for.
  bool WaitsFor(const MovableController& car) const;
  static constexpr int kMaxWaitChain = 64;
  // The contact reaction: stop, snap onto whole cells, bump; `along` as in OnContactEnter.
  void StopAgainst(engine::SceneObject* other, bool obstacle, float along);
  engine::Routine CollisionMovement();
  // Whether a car or obstacle that is not driving stands on the cells of this car at `centre`.
  bool CellsTaken(Vec3 centre) const;
  engine::Routine Collision(float xRotation, float zRotation);
  engine::Routine Shine();
  engine::Routine ChangeTint();
  engine::Routine UntilSpeedIsUp();
  void SetYaw(float degrees);
  void UpdateFirstLevelHints();
  void WriteMaterialColor(int id, Color c);
  void WriteMaterialFloat(int id, float v);

  float speed = 0;
  Vec3 offset;
  Vec3 movementDirection;
  engine::Ref<engine::RigidBody> rb;
  bool isMoving = false;
  bool isMovingBackwards = false;
  bool isCollisionMovement = false;
  bool isTilting_ = false;
  bool isWaiting_ = false;
  bool isGivingWay_ = false;
  engine::Ref<MovableController> givingWayTo_;
  uint64_t swipeOrder_ = 0;  // when the car was last swiped, by the count below
  static uint64_t swipesMade_;
  std::optional<Vec2> swipeAfterBounce_;  // a swipe made during the bump, started after it
  bool isInteractable_ = true;
  bool isFinishing_ = false;
  engine::Ref<engine::SceneObject> road_;
  std::optional<Tarnwick::MovableObjectData> data_;
  GridCell lotSize_;
  FinishSnap finishSnap;
  engine::MaterialPropertyBlock propertyBlock;
  // The template's pose of the body part, put back on every placement.
  Vec3 bodyRestPosition_, bodyRestEuler_;
};

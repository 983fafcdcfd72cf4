// An obstacle of the parking-lot puzzle: placed on whole cells like a car, tilted and animated
// when a car drives into it, and, for the characters that patrol, walking out of the lot and back
// without ever stepping onto a car.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Collider.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "src/common/Types.h"
#include "src/puzzle/core/Level.h"

class ObstacleCollisionAnimation;
class ObstacleCollisionParticle;

class ObstacleController : public engine::Component {
 public:
  // One patrol step: walk movablePart to `position` in `duration` seconds with the easing, set the
  // blocking collider by `isInteractable`, and stay that long before the next step.
  class MovementData {
   public:
    MovementData() = default;
    MovementData(Ease::Type easeFunction, float duration, Vec3 position, bool isInteractable)
        : easeFunction_(easeFunction), duration_(duration), position_(position), isInteractable_(isInteractable) {}
    Ease::Type EaseFunction() const { return easeFunction_; }
    float Duration() const { return duration_; }
    Vec3 Position() const { return position_; }
    bool IsSnteractable() const { return isInteractable_; }

   private:
    Ease::Type easeFunction_ = Ease::Type::Linear;
    float duration_ = 0;
    Vec3 position_;
    bool isInteractable_ = true;
  };

  // Designer parts and values, wired by the obstacle templates.
  engine::Ref<engine::SceneObject> collidablePart;
  engine::Ref<ObstacleCollisionAnimation> collisionAnimation;
  engine::Ref<ObstacleCollisionParticle> collisionParticle;
  bool isMoving = false;
  engine::Ref<engine::SceneObject> movablePart;
  engine::Ref<engine::BoxCollider> blockingCollider;
  std::vector<MovementData> movementData;

  // Places the obstacle from its level record on the lot of the level on screen and starts its
  // patrol. A catalogue kind that carries "isMoving" and "movement" patrols by those.
  void Init(const Tarnwick::ObstacleData& obstacleData);
  // The same on a lot of the given size.
  void Init(const Tarnwick::ObstacleData& obstacleData, GridCell lotSize);
  // Stops every routine; the spawner deactivates the object.
  void Disable();
  // A car driving along `direction` (a unit axis) hit this obstacle: tilt, animation, particles.
  void Collide(Vec3 direction);

  bool IsTilting() const { return isTilting_; }
  const Tarnwick::ObstacleData* Data() const { return data_ ? &*data_ : nullptr; }
  Vec3 Offset() const { return offset; }
  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Vec3 EulerAngles() const;
  void SetEulerAngles(Vec3 e);
  Quat Rotation() const;
  void SetRotation(Quat q);

  // Reads patrol steps as the catalogue writes them:
  // [{"easeFunction": 15, "duration": 2.0, "position": [0, 0, 0], "isInteractable": true}, ...].
  // False with a message naming the step when the list is malformed; `out` is then left empty.
  static bool ParseMovementData(const nlohmann::json& json, std::vector<MovementData>& out, std::string& error);

  const char* TypeName() const override { return "ObstacleController"; }
  void OnCreate() override;

 private:
  void ApplyCatalogueMovement(const ::Obstacle& kind);
  engine::Routine Move();
  // One walk of the patrol; with `blocksOnArrival` the blocking collider comes on as the walker
  // enters the obstacle's cells, and the walker waits at their edge while a car stands there.
  engine::Routine Walk(MovementData step, bool blocksOnArrival);
  // The walker, at local position `at`, overlaps the box it blocks when it stands at rest.
  bool ReachesBlockingBox(Vec3 at) const;
  bool CarInBlockingBox() const;
  engine::Routine Collision(float xRotation, float zRotation);

  bool isTilting_ = false;
  std::optional<Tarnwick::ObstacleData> data_;
  // The template's poses of the walking and the tilted parts, put back on every placement.
  Vec3 walkerRestPosition_, bodyRestEuler_;
  Quat walkerRestRotation_;
  Vec3 offset;
};

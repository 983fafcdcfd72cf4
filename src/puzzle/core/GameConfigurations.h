// Tuning of the puzzle: the car speed values the asset carries and the stages of the tilt a car
// or obstacle plays when it is hit.
#pragma once
#include <utility>
#include <vector>

#include "src/common/Types.h"

// One tilt stage: the curve, how long it takes and the tilt in degrees reached at its end.
class CollisionData {
 public:
  constexpr CollisionData() = default;
  constexpr CollisionData(Ease::Type easeFunction, float duration, float offset)
      : easeFunction_(easeFunction), duration_(duration), offset_(offset) {}

  Ease::Type EaseFunction() const { return easeFunction_; }
  float Duration() const { return duration_; }
  float Offset() const { return offset_; }

 private:
  Ease::Type easeFunction_ = Ease::Type::Linear;
  float duration_ = 0;
  float offset_ = 0;
};

class GameConfigurations {
 public:
  GameConfigurations() = default;
  // Coins a hint costs when the asset names no price.
  static constexpr int kDefaultHintPrice = 30;

  GameConfigurations(float maxSpeed, float acceleration, std::vector<CollisionData> collisionData,
                     int hintPrice = kDefaultHintPrice)
      : maxSpeed_(maxSpeed), acceleration_(acceleration), collisionData_(std::move(collisionData)), hintPrice_(hintPrice) {}

  // Carried by the asset; the cars take theirs from their own templates.
  float MaxSpeed() const { return maxSpeed_; }
  float Acceleration() const { return acceleration_; }
  // The tilt stages, played in this order.
  const std::vector<CollisionData>& GetCollisionData() const { return collisionData_; }
  // Coins one hint (the next swipe of a shortest plan) costs.
  int HintPrice() const { return hintPrice_; }

 private:
  float maxSpeed_ = 0;
  float acceleration_ = 0;
  std::vector<CollisionData> collisionData_;
  int hintPrice_ = kDefaultHintPrice;
};

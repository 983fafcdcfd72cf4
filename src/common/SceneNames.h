// Names that the content builds into scene objects and the game looks up: physics layers, tags,
// and the names of the parts of templated objects. Both sides include this header so that they
// cannot drift apart. Paths are from the template root, as Transform::Find takes them.
#pragma once

// Physics layers of the puzzle.
namespace Layers {
constexpr int kCars = 8;
constexpr int kObstacles = 9;
constexpr int kWorldSpaceButtons = 10;
constexpr int kTappableProps = 13;
// Falling coins: they land only on the floor, never on cars, obstacles, props or the win panel's
// button, which no coin may rest on (a coin that never touches the floor is never counted).
constexpr int kCoins = 14;
}  // namespace Layers

namespace Tags {
constexpr const char* kUntagged = "Untagged";
constexpr const char* kMainCamera = "MainCamera";
constexpr const char* kWorldSpaceButton = "WorldSpaceButton";
constexpr const char* kGranny = "granny";
constexpr const char* kFloor = "Floor";
constexpr const char* kCoinsGatherPoint = "CoinsGatherPoint";
}  // namespace Tags

namespace Parts {
// Cars: <root>/<model name>/collidablePart/movableRenderer, plus the two particles on the root.
constexpr const char* kCollidablePart = "collidablePart";
constexpr const char* kMovableRenderer = "movableRenderer";
constexpr const char* kExhaustParticle = "exhaustParticle";
constexpr const char* kHitParticle = "hitParticle";
// Obstacles: <root>/movablePart/collidablePart/model, and collisionParticle on the root.
constexpr const char* kMovablePart = "movablePart";
constexpr const char* kObstacleModel = "model";
constexpr const char* kCollisionParticle = "collisionParticle";
// Environments.
constexpr const char* kFloor = "Floor";
constexpr const char* kCoinsGatherTrigger = "coinsGatherTrigger";
constexpr const char* kStartCanvas = "startCanvas";
constexpr const char* kWinCanvas = "winCanvas";
constexpr const char* kGetX3Button = "GetX3Click";
constexpr const char* kCoinsText = "coinsText";
constexpr const char* kNoThanksText = "noThanksText";
// Every prop turns about its "pivot" child.
constexpr const char* kPropPivot = "pivot";
}  // namespace Parts

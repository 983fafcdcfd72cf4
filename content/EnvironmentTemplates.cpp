// Environment skins: the scenery around the lot, laid out by the environment controller for any
// lot size. Tree of every skin (names exact):
//
//   Environment_<skin>
//     Floor                    tag "Floor"; one static box under everything, top at y = 0
//     leftEnvironment          never moved; the left scenery with the road along the left side
//       leftRoad               trigger along the lot's left side (finishes at the default point)
//       leftOutRoadEndPoint    far up the left road
//     topEnvironment           placed at (0, 0, H + 5); scenery beyond the top road
//       topBorder              kerb along the top side (local x stretched)
//     rightEnvironment         placed at (W + 5, 0, H), turned 180 degrees; scenery beyond the right road
//       rightBorder
//     bottomEnvironment        placed at (W, 0, -5)
//     leftBorder, bottomBorder kerbs along the left and bottom sides
//     topRoad, rightRoad, bottomRoad
//                              road pieces from their corner; each carries the trigger collider along
//                              its side of the lot and its end point (topRoadEndPoint, ...)
//     bottomParking, middleParking, topParking
//                              unit ground pieces scaled to the lot, sharing this instance's
//                              parking material ("_Tiling", "_BlendCoef")
//     coinsGatherTrigger       inactive; trigger sphere tagged "CoinsGatherPoint"
//     startCanvas              inactive world-space canvas lying on the lot (pivot at its corner
//                              (0, 0)), with a canvas group: titleImage, tapToPlayText
//     winCanvas                inactive, alpha 0: perfectText, coinImage, coinsText,
//                              GetX3Click (the world-space button: layer 10, tag "WorldSpaceButton",
//                              box collider; child getX3ButtonText), noThanksText
//   Props (layer 13, collider and animator on the prop's own object) sit in the scenery blocks:
//     TrafficLight (pivot/topColoredLight, ..., bottomGrayLight), ArrowSign (pivot/bottomArrow,
//     middleArrow, topArrow), BuildingSign (pivot/sign).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/PuzzleTemplates.h"
#include "content/TemplateKit.h"
#include "content/TemplateRegistry.h"
#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "src/puzzle/play/ArrowSign.h"
#include "src/puzzle/play/BuildingSign.h"
#include "src/puzzle/play/TrafficLight.h"
#include "src/puzzle/presentation/EnvironmentController.h"
#include "src/puzzle/presentation/EnvironmentStartPanel.h"
#include "src/puzzle/presentation/EnvironmentWinPanel.h"

namespace content {

namespace {

using engine::AnimatedProperty;
using engine::Color;
using engine::Quat;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

constexpr int kWorldButtonLayer = Layers::kWorldSpaceButtons;
constexpr int kPropLayer = Layers::kTappableProps;
// Roads run this far from their corner, well past the edge of any view of the lot.
constexpr float kRoadReach = 40.f;
constexpr float kRoadWidth = 4.75f;
// Lane centre: where a car that leaves forwards ends its quarter turn (2.5 beyond the lot).
constexpr float kLane = 2.25f;
// The lot the template is laid out for until the controller lays it out for a level.
constexpr float kDefaultW = 6.f, kDefaultH = 9.f;

enum class Prop { TrafficLight, ArrowSign, BuildingSign };
enum class Block { Left, Top, Right, Bottom };

struct PropPlacement {
  Prop prop;
  Block block;
  Vec3 position;
  float yaw;
};

struct EnvironmentSkin {
  const char* name;
  Color ground, groundAccent, asphalt, lane, kerb, walk, parking, parkingLines;
  std::function<void(MeshBuilder&, Block)> scenery;
  std::vector<PropPlacement> props;
};

// ---- scenery pieces, placed in a block's own frame ----

void Placed(MeshBuilder& m, Vec3 position, float yaw, const std::function<void(MeshBuilder&)>& build) {
  MeshBuilder piece;
  build(piece);
  m.Append(*piece.Finish("piece"), engine::Mat4::TRS(position, Quat::Yaw(yaw), {1, 1, 1}));
}

// A house facing -z (towards the road of the top block) before `yaw` turns it.
void House(MeshBuilder& m, Vec3 at, float yaw, Color wall, Color roof, float width, float depth, float height) {
  Placed(m, at, yaw, [&](MeshBuilder& h) {
    h.Box({0, height * 0.5f, 0}, {width, height, depth}, wall);
    h.Tapered({0, height, 0}, width + 0.3f, depth + 0.3f, width * 0.25f, depth + 0.3f, height * 0.45f, 0, roof);
    h.Box({0, 0.45f, -depth * 0.5f - 0.02f}, {0.5f, 0.9f, 0.04f}, Rgb(0x7A4E2D));
    for (float x : {-width * 0.3f, width * 0.3f})
      h.Box({x, height * 0.62f, -depth * 0.5f - 0.02f}, {0.5f, 0.45f, 0.04f}, Rgb(0xBFE9FF));
  });
}

void Tree(MeshBuilder& m, Vec3 at, float size, Color leaves, Color leavesDark) {
  m.Cylinder(at + Vec3{0, 0.35f * size, 0}, 0.12f * size, 0.7f * size, 6, Rgb(0x8A5A34));
  m.Tapered(at + Vec3{0, 0.6f * size, 0}, 1.1f * size, 1.1f * size, 0.8f * size, 0.8f * size, 0.6f * size, 0, leaves);
  m.Tapered(at + Vec3{0, 1.2f * size, 0}, 0.8f * size, 0.8f * size, 0.35f * size, 0.35f * size, 0.45f * size, 0,
            leavesDark);
}

void Pine(MeshBuilder& m, Vec3 at, float size, Color needles, Color snow) {
  m.Cylinder(at + Vec3{0, 0.25f * size, 0}, 0.12f * size, 0.5f * size, 6, Rgb(0x7A4E2D));
  m.Cone(at + Vec3{0, 0.4f * size, 0}, 0.75f * size, 0.9f * size, 8, needles);
  m.Cone(at + Vec3{0, 0.95f * size, 0}, 0.55f * size, 0.75f * size, 8, needles);
  m.Cone(at + Vec3{0, 1.45f * size, 0}, 0.32f * size, 0.55f * size, 8, snow);
}

void Palm(MeshBuilder& m, Vec3 at, float size, float lean) {
  for (int i = 0; i < 6; ++i)
    m.Cylinder(at + Vec3{lean * static_cast<float>(i) * 0.06f * size, (0.2f + 0.38f * static_cast<float>(i)) * size, 0},
               (0.14f - 0.012f * static_cast<float>(i)) * size, 0.4f * size, 6, Rgb(0x9C6B3C));
  const Vec3 top = at + Vec3{lean * 0.36f * size, 2.35f * size, 0};
  for (int i = 0; i < 6; ++i) {
    const Quat q = Quat::Euler(24.f, 60.f * static_cast<float>(i), 0);
    m.Box(top + q.Rotate({0, 0, 0.6f * size}), {0.32f * size, 0.05f, 1.25f * size}, Rgb(0x3FBF5A), q);
  }
  m.Box(top, {0.25f * size, 0.25f * size, 0.25f * size}, Rgb(0x7A4E2D));  // coconuts
}

void Umbrella(MeshBuilder& m, Vec3 at, Color canopy) {
  m.Cylinder(at + Vec3{0, 0.7f, 0}, 0.04f, 1.4f, 6, Rgb(0xFFFFFF));
  m.Cone(at + Vec3{0, 1.25f, 0}, 0.9f, 0.4f, 8, canopy);
  m.Flat(at + Vec3{0.5f, 0.01f, 0.3f}, 0.6f, 1.3f, Rgb(0xFF5E7E));  // towel
}

void Snowman(MeshBuilder& m, Vec3 at) {
  const Color snow = Rgb(0xFFFFFF);
  m.Cylinder(at + Vec3{0, 0.3f, 0}, 0.4f, 0.6f, 8, snow);
  m.Cylinder(at + Vec3{0, 0.8f, 0}, 0.28f, 0.45f, 8, snow);
  m.Box(at + Vec3{0, 1.2f, 0}, {0.36f, 0.36f, 0.36f}, snow);
  m.Box(at + Vec3{0, 1.2f, -0.25f}, {0.07f, 0.07f, 0.18f}, Rgb(0xFF7A1A));  // carrot
  m.Cylinder(at + Vec3{0, 1.48f, 0}, 0.2f, 0.22f, 8, Rgb(0x2B2D33));          // hat
  m.Box(at + Vec3{0, 0.98f, 0}, {0.62f, 0.1f, 0.62f}, Rgb(0xE63946));          // scarf
}

void Bench(MeshBuilder& m, Vec3 at, float yaw) {
  Placed(m, at, yaw, [](MeshBuilder& b) {
    b.Box({0, 0.35f, 0}, {1.2f, 0.08f, 0.4f}, Rgb(0xB5793F));
    b.Box({0, 0.6f, 0.18f}, {1.2f, 0.3f, 0.06f}, Rgb(0xB5793F));
    for (float x : {-0.5f, 0.5f}) b.Box({x, 0.17f, 0}, {0.08f, 0.34f, 0.36f}, Rgb(0x3A3F4A));
  });
}

// The ground of a block and the pavement along its road edge, in the block's frame. The blocks'
// road edge is z = 0 facing -z for top and right (right is turned 180), z = 0 facing +z for bottom,
// x = -5.25 for left.
void Ground(MeshBuilder& m, Block block, const EnvironmentSkin& s) {
  switch (block) {
    case Block::Top:
      m.Flat({0, -0.02f, 15}, 80, 30, s.ground);
      m.Flat({0, -0.01f, 0.6f}, 80, 1.2f, s.walk);
      break;
    case Block::Right:
      m.Flat({-15, -0.021f, 22.5f}, 30, 45, s.ground);
      m.Flat({-0.6f, -0.011f, 22.5f}, 1.2f, 45, s.walk);
      break;
    case Block::Bottom:
      m.Flat({-20, -0.022f, -15}, 50, 30, s.ground);
      m.Flat({-20, -0.012f, -0.6f}, 50, 1.2f, s.walk);
      break;
    case Block::Left:
      m.Flat({-25.25f, -0.023f, 0}, 40, 90, s.ground);
      m.Flat({-5.85f, -0.013f, 0}, 1.2f, 90, s.walk);
      // The road along the left side, with its lane dashes and outer kerb.
      m.Flat({-2.75f, 0.001f, 0}, 5, 90, s.asphalt);
      m.Flat({-5.15f, 0.004f, 0}, 0.2f, 90, s.kerb);
      for (float z = -44; z < 45; z += 1.6f) m.Flat({-2.5f, 0.006f, z}, 0.14f, 0.8f, s.lane);
      break;
  }
}

void TownScenery(MeshBuilder& m, Block block) {
  const Color leaves = Rgb(0x58C46A), leavesDark = Rgb(0x3EA456);
  switch (block) {
    case Block::Top:
      House(m, {-3, 0, 3.2f}, 0, Rgb(0xFFD6A5), Rgb(0xE76F51), 2.6f, 2.2f, 1.6f);
      House(m, {6, 0, 3.4f}, 0, Rgb(0xA0C4FF), Rgb(0x3D5A80), 3.2f, 2.4f, 2.2f);  // the shop with the sign
      House(m, {11, 0, 3.2f}, 0, Rgb(0xFDFFB6), Rgb(0xE63946), 2.6f, 2.2f, 1.7f);
      House(m, {16, 0, 3.3f}, 0, Rgb(0xCAFFBF), Rgb(0x6D597A), 3.0f, 2.3f, 1.9f);
      for (float x : {1.4f, 8.8f, 13.6f, -6.f}) Tree(m, {x, 0, 2.2f}, 1.f, leaves, leavesDark);
      Bench(m, {3.2f, 0, 1.6f}, 0);
      break;
    case Block::Right:
      for (float z : {2.f, 6.f, 10.f, 14.f}) Tree(m, {-2.2f, 0, z}, 1.1f, leaves, leavesDark);
      House(m, {-5.5f, 0, 4.f}, 90, Rgb(0xFFADAD), Rgb(0x9D4EDD), 2.4f, 2.2f, 1.6f);
      House(m, {-5.5f, 0, 11.f}, 90, Rgb(0xBDE0FE), Rgb(0xE76F51), 2.4f, 2.2f, 2.f);
      Bench(m, {-1.6f, 0, 8.f}, 90);
      break;
    case Block::Bottom:
      House(m, {-2.f, 0, -3.4f}, 180, Rgb(0xFFC6FF), Rgb(0x4361EE), 3.f, 2.4f, 1.8f);
      House(m, {-7.5f, 0, -3.4f}, 180, Rgb(0xFFD6A5), Rgb(0x2A9D8F), 3.2f, 2.4f, 2.3f);
      House(m, {-12.5f, 0, -3.3f}, 180, Rgb(0xA0C4FF), Rgb(0xE63946), 2.6f, 2.2f, 1.6f);
      for (float x : {1.8f, -4.8f, -10.f}) Tree(m, {x, 0, -2.2f}, 1.f, leaves, leavesDark);
      break;
    case Block::Left:
      for (float z : {1.f, 5.f, 9.f, 13.f}) Tree(m, {-7.4f, 0, z}, 1.1f, leaves, leavesDark);
      House(m, {-10.f, 0, 3.f}, -90, Rgb(0xFDFFB6), Rgb(0x3D5A80), 2.4f, 2.2f, 1.7f);
      House(m, {-10.f, 0, 10.f}, -90, Rgb(0xCAFFBF), Rgb(0xE76F51), 2.4f, 2.2f, 1.9f);
      break;
  }
}

void BeachScenery(MeshBuilder& m, Block block) {
  const Color sea = Rgb(0x3FC1E8), foam = Rgb(0xE8FBFF);
  switch (block) {
    case Block::Top:
      m.Flat({0, -0.015f, 19}, 80, 22, sea);
      m.Flat({0, -0.012f, 8.1f}, 80, 0.3f, foam);
      for (float x : {-4.f, 3.f, 9.f, 15.f}) Palm(m, {x, 0, 2.2f}, 1.f, (x > 5 ? -1.f : 1.f));
      Umbrella(m, {0.2f, 0, 4.8f}, Rgb(0xFF5E7E));
      Umbrella(m, {6.f, 0, 5.2f}, Rgb(0x2EC4E6));
      Umbrella(m, {12.f, 0, 4.6f}, Rgb(0xFFD23F));
      break;
    case Block::Right:
      for (float z : {2.f, 7.f, 12.f}) Palm(m, {-2.f, 0, z}, 1.1f, 1.f);
      House(m, {-5.f, 0, 4.5f}, 90, Rgb(0xFF9F9F), Rgb(0xFFFFFF), 2.f, 1.8f, 1.4f);
      House(m, {-5.f, 0, 9.5f}, 90, Rgb(0x9FE7FF), Rgb(0xFFFFFF), 2.f, 1.8f, 1.4f);
      Umbrella(m, {-3.5f, 0, 14.f}, Rgb(0xFF7A1A));
      break;
    case Block::Bottom:
      House(m, {-3.f, 0, -3.f}, 180, Rgb(0xFFF3B0), Rgb(0x2EC4E6), 2.6f, 2.f, 1.6f);  // surf shop
      for (float x : {1.5f, -7.f, -11.f}) Palm(m, {x, 0, -2.4f}, 1.f, 1.f);
      Umbrella(m, {-9.f, 0, -4.5f}, Rgb(0x9B5DE5));
      break;
    case Block::Left:
      for (float z : {1.f, 6.f, 11.f}) Palm(m, {-7.4f, 0, z}, 1.1f, -1.f);
      Umbrella(m, {-9.5f, 0, 3.5f}, Rgb(0xFFD23F));
      Umbrella(m, {-9.5f, 0, 8.5f}, Rgb(0xFF5E7E));
      break;
  }
}

void SnowScenery(MeshBuilder& m, Block block) {
  const Color needles = Rgb(0x2F7D5B), snow = Rgb(0xFFFFFF);
  const Color log = Rgb(0x9C6B3C), roof = Rgb(0xF4F8FF);
  switch (block) {
    case Block::Top:
      m.Flat({6, -0.015f, 7.5f}, 6, 3.5f, Rgb(0xBFE8FF));  // frozen pond
      House(m, {-3.f, 0, 3.2f}, 0, log, roof, 2.6f, 2.2f, 1.5f);
      House(m, {13.f, 0, 3.2f}, 0, log, roof, 2.8f, 2.2f, 1.7f);
      for (float x : {0.8f, 3.5f, 9.f, 16.5f, -6.f}) Pine(m, {x, 0, 2.3f}, 1.f, needles, snow);
      Snowman(m, {6.f, 0, 3.8f});
      break;
    case Block::Right:
      for (float z : {1.5f, 5.5f, 9.5f, 13.5f}) Pine(m, {-2.2f, 0, z}, 1.15f, needles, snow);
      House(m, {-5.5f, 0, 7.5f}, 90, log, roof, 2.4f, 2.2f, 1.6f);
      Snowman(m, {-3.f, 0, 11.5f});
      break;
    case Block::Bottom:
      House(m, {-4.f, 0, -3.2f}, 180, Rgb(0xE76F51), roof, 2.8f, 2.2f, 1.6f);
      for (float x : {1.5f, -8.f, -11.f}) Pine(m, {x, 0, -2.3f}, 1.f, needles, snow);
      Snowman(m, {-1.f, 0, -2.f});
      break;
    case Block::Left:
      for (float z : {1.f, 5.f, 9.f, 13.f}) Pine(m, {-7.4f, 0, z}, 1.1f, needles, snow);
      Snowman(m, {-9.5f, 0, 7.f});
      break;
  }
}

const EnvironmentSkin& Skin(size_t i) {
  static const EnvironmentSkin skins[] = {
      {"town", Rgb(0x7BC96F), Rgb(0x62B35A), Rgb(0x4A4F5A), Rgb(0xFFFFFF), Rgb(0xDADDE3), Rgb(0xC9CED6),
       Rgb(0x5B616E), Rgb(0xF4F6FA), TownScenery,
       {{Prop::TrafficLight, Block::Top, {0.4f, 0, 0.7f}, 0},
        {Prop::BuildingSign, Block::Top, {6.f, 0, 2.18f}, 0},
        {Prop::ArrowSign, Block::Bottom, {-0.8f, 0, -0.7f}, 180}}},
      {"beach", Rgb(0xF6DDA0), Rgb(0xEFCF86), Rgb(0x5A6070), Rgb(0xFFF3B0), Rgb(0xFFFFFF), Rgb(0xD7B98A),
       Rgb(0x676E7D), Rgb(0xFFF8E7), BeachScenery,
       {{Prop::ArrowSign, Block::Top, {1.6f, 0, 0.7f}, 0},
        {Prop::BuildingSign, Block::Bottom, {-3.f, 0, -1.98f}, 180}}},
      {"snow", Rgb(0xF4F8FF), Rgb(0xE3ECF7), Rgb(0x4C5566), Rgb(0xFFD23F), Rgb(0xFFFFFF), Rgb(0xDCE5F0),
       Rgb(0x5E6878), Rgb(0xFFFFFF), SnowScenery,
       {{Prop::TrafficLight, Block::Top, {0.4f, 0, 0.7f}, 0},
        {Prop::ArrowSign, Block::Bottom, {-0.8f, 0, -0.7f}, 180}}},
  };
  static_assert(std::size(skins) == std::size(kEnvironmentSkins));
  return skins[i];
}

// ---- roads ----

// A road piece from its corner: along +x (top), -z (right) or -x (bottom), its width away from
// the lot. It also covers the corner square before it, so the corners join up.
enum class RoadRun { AlongPlusX, AlongMinusZ, AlongMinusX };

std::shared_ptr<engine::Mesh> RoadMesh(const EnvironmentSkin& s, RoadRun run) {
  const std::string key = std::string("env/") + s.name + "/road" + std::to_string(static_cast<int>(run));
  return SharedMesh(key, [&](MeshBuilder& m) {
    // Built for the top road (running +x, extending +z from the lot), then turned for the others.
    MeshBuilder top;
    const float y = 0.002f + 0.001f * static_cast<float>(run);
    top.Flat({(kRoadReach - 5.f) * 0.5f, y, kRoadWidth * 0.5f}, kRoadReach + 5.f, kRoadWidth, s.asphalt);
    top.Flat({(kRoadReach - 5.f) * 0.5f, y + 0.002f, kRoadWidth - 0.1f}, kRoadReach + 5.f, 0.2f, s.kerb);
    for (float x = 0.4f; x < kRoadReach; x += 1.6f) top.Flat({x, y + 0.004f, kLane}, 0.8f, 0.14f, s.lane);
    const float yaw = run == RoadRun::AlongPlusX ? 0.f : (run == RoadRun::AlongMinusZ ? 90.f : 180.f);
    m.Append(*top.Finish("road"), engine::Mat4::TRS({}, Quat::Yaw(yaw), {1, 1, 1}));
  });
}

SceneObject* Road(const char* name, SceneObject* root, const EnvironmentSkin& s, RoadRun run, const char* endPoint) {
  SceneObject* road = Node(name, root);
  AddRenderer(*road, RoadMesh(s, run), SceneryMaterial());
  // The trigger runs along the lot's side, a quarter unit off the lot, one unit deep.
  auto* trigger = road->AddComponent<engine::BoxCollider>();
  trigger->SetTrigger(true);
  const float along = kRoadReach * 0.5f;
  switch (run) {
    case RoadRun::AlongPlusX:
      trigger->SetSize({kRoadReach + 0.5f, 1, 1});
      trigger->SetCenter({along, 0.5f, 0.5f});
      Node(endPoint, road, {kRoadReach + 5.f, 0, kLane});
      break;
    case RoadRun::AlongMinusZ:
      trigger->SetSize({1, 1, kRoadReach + 0.5f});
      trigger->SetCenter({0.5f, 0.5f, -along});
      Node(endPoint, road, {kLane, 0, -kRoadReach - 5.f});
      break;
    case RoadRun::AlongMinusX:
      trigger->SetSize({kRoadReach + 0.5f, 1, 1});
      trigger->SetCenter({-along, 0.5f, -0.5f});
      Node(endPoint, road, {-kRoadReach - 5.f, 0, -kLane});
      break;
  }
  return road;
}

// ---- props ----

std::shared_ptr<engine::AnimationClip> Clip(std::string name, float length, std::string path, AnimatedProperty property,
                                            std::vector<engine::Keyframe> keys) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = std::move(name);
  clip->length = length;
  clip->Add(std::move(path), property, std::move(keys));
  return clip;
}

// An idle state and one state per trigger that plays its clip and, unless it holds, returns.
std::shared_ptr<const engine::AnimatorController> TriggeredController(
    const std::vector<std::pair<const char*, std::shared_ptr<engine::AnimationClip>>>& reactions, bool hold = false) {
  auto controller = std::make_shared<engine::AnimatorController>();
  const int idle = controller->AddState("Idle");
  for (const auto& [trigger, clip] : reactions) {
    const int state = controller->AddState(trigger, clip);
    controller->AddTriggerTransitionFromAny(state, trigger);
    if (!hold) controller->AddExitTransition(state, idle);
  }
  controller->SetDefaultState(idle);
  return controller;
}

SceneObject* PropRoot(const char* name, SceneObject* parent, const PropPlacement& at, Vec3 colliderSize,
                      std::shared_ptr<const engine::AnimatorController> controller) {
  SceneObject* prop = Node(name, parent, at.position, {0, at.yaw, 0});
  auto* collider = prop->AddComponent<engine::BoxCollider>();
  collider->SetSize(colliderSize);
  collider->SetCenter({0, colliderSize.y * 0.5f, 0});
  prop->AddComponent<engine::Animator>()->SetController(std::move(controller));
  return prop;
}

SceneObject* Lamp(SceneObject* pivot, const char* name, float y, Color color, bool lit) {
  const std::string key = std::string("props/lamp_") + name;
  auto mesh = SharedMesh(key, [&](MeshBuilder& m) { m.Box({0, 0, 0}, {0.2f, 0.2f, 0.06f}, color); });
  SceneObject* lamp = Node(name, pivot, {0, y, -0.17f});
  AddRenderer(*lamp, mesh, SceneryMaterial());
  lamp->SetActive(lit);
  return lamp;
}

void TrafficLight(SceneObject* parent, const PropPlacement& at) {
  static const auto controller = TriggeredController({
      {"Slight Rotation Trigger",
       Clip("Slight Rotation", 1.2f, Parts::kPropPivot, AnimatedProperty::LocalEulerAngles,
            {{0, {}}, {0.3f, {0, 0, 5}}, {0.7f, {0, 0, -4}}, {1.0f, {0, 0, 2}}, {1.2f, {}}})},
      {"Tap Rotation Trigger",
       Clip("Tap Rotation", 1.0f, Parts::kPropPivot, AnimatedProperty::LocalEulerAngles,
            {{0, {}}, {0.15f, {-14, 0, 10}}, {0.4f, {9, 0, -8}}, {0.65f, {-4, 0, 4}}, {1.0f, {}}})},
  });
  SceneObject* prop = PropRoot("TrafficLight", parent, at, {0.6f, 2.6f, 0.6f}, controller);
  SceneObject* pivot = Node(Parts::kPropPivot, prop);
  AddRenderer(*pivot, SharedMesh("props/traffic_light", [](MeshBuilder& m) {
                m.Box({0, 0.04f, 0}, {0.4f, 0.08f, 0.4f}, Rgb(0x3A3F4A));
                m.Cylinder({0, 1.0f, 0}, 0.06f, 2.f, 6, Rgb(0x5C6370));
                m.Box({0, 2.05f, -0.05f}, {0.34f, 0.9f, 0.22f}, Rgb(0x2B2D33));
                m.Box({0, 2.52f, -0.05f}, {0.38f, 0.05f, 0.26f}, Rgb(0xFFD23F));
              }),
              SceneryMaterial());
  const struct {
    const char *lit, *gray;
    float y;
    Color color;
  } lamps[] = {{"topColoredLight", "topGrayLight", 2.32f, Rgb(0xFF3B3B)},
               {"middleColoredLight", "middleGrayLight", 2.05f, Rgb(0xFFC83D)},
               {"bottomColoredLight", "bottomGrayLight", 1.78f, Rgb(0x3DDC84)}};
  engine::SceneObject* lit[3];
  engine::SceneObject* gray[3];
  for (int i = 0; i < 3; ++i) {
    lit[i] = Lamp(pivot, lamps[i].lit, lamps[i].y, lamps[i].color, true);
    gray[i] = Lamp(pivot, lamps[i].gray, lamps[i].y, Rgb(0x555B66), false);
  }
  auto* light = prop->AddComponent<::TrafficLight>();
  light->topColoredLight = lit[0], light->middleColoredLight = lit[1], light->bottomColoredLight = lit[2];
  light->topGrayLight = gray[0], light->middleGrayLight = gray[1], light->bottomGrayLight = gray[2];
  SetLayerInTree(*prop, kPropLayer);
}

std::shared_ptr<engine::Mesh> ArrowMesh() {
  return SharedMesh("props/arrow", [](MeshBuilder& m) {
    // A chevron pointing along +x.
    m.Box({-0.06f, 0.07f, 0}, {0.24f, 0.07f, 0.04f}, Rgb(0xFFFFFF), Quat::Euler(0, 0, -45));
    m.Box({-0.06f, -0.07f, 0}, {0.24f, 0.07f, 0.04f}, Rgb(0xFFFFFF), Quat::Euler(0, 0, 45));
  });
}

void ArrowSign(SceneObject* parent, const PropPlacement& at) {
  auto nudge = [](const char* name, std::string path, Vec3 rest) {
    return Clip(name, 0.6f, std::move(path), AnimatedProperty::LocalPosition,
                {{0, rest}, {0.2f, rest + Vec3{0.25f, 0, 0}}, {0.4f, rest}, {0.5f, rest + Vec3{0.1f, 0, 0}}, {0.6f, rest}});
  };
  const Vec3 topRest{0, 1.95f, -0.09f}, middleRest{0, 1.65f, -0.09f}, bottomRest{0, 1.35f, -0.09f};
  static const auto controller = TriggeredController({
      {"Bottom Arrow Trigger", nudge("Bottom Arrow", "pivot/bottomArrow", bottomRest)},
      {"Middle Arrow Trigger", nudge("Middle Arrow", "pivot/middleArrow", middleRest)},
      {"Top Arrow First Trigger",
       Clip("Top Arrow Spin", 0.6f, "pivot/topArrow", AnimatedProperty::LocalEulerAngles,
            {{0, {}}, {0.3f, {0, 0, 180}}, {0.6f, {0, 0, 360}}})},
      {"Top Arrow Second Trigger",
       Clip("Top Arrow Hop", 0.5f, "pivot/topArrow", AnimatedProperty::LocalPosition,
            {{0, topRest}, {0.2f, topRest + Vec3{0, 0.3f, 0}}, {0.35f, topRest}, {0.42f, topRest + Vec3{0, 0.08f, 0}},
             {0.5f, topRest}})},
      {"Top Arrow Third Trigger",
       Clip("Top Arrow Pulse", 0.5f, "pivot/topArrow", AnimatedProperty::LocalScale,
            {{0, {1, 1, 1}}, {0.2f, {1.6f, 1.6f, 1.6f}}, {0.35f, {0.85f, 0.85f, 0.85f}}, {0.5f, {1, 1, 1}}})},
      {"Top Arrow Fourth Trigger",
       Clip("Top Arrow Wiggle", 0.6f, "pivot/topArrow", AnimatedProperty::LocalEulerAngles,
            {{0, {}}, {0.15f, {0, 0, 25}}, {0.3f, {0, 0, -25}}, {0.45f, {0, 0, 12}}, {0.6f, {}}})},
  });
  SceneObject* prop = PropRoot("ArrowSign", parent, at, {1.2f, 2.3f, 0.4f}, controller);
  SceneObject* pivot = Node(Parts::kPropPivot, prop);
  AddRenderer(*pivot, SharedMesh("props/arrow_sign", [](MeshBuilder& m) {
                m.Cylinder({0, 0.9f, 0}, 0.05f, 1.8f, 6, Rgb(0x8D949E));
                m.Box({0, 1.65f, -0.04f}, {1.1f, 0.95f, 0.06f}, Rgb(0x2F80ED));
                m.Box({0, 1.65f, -0.035f}, {1.18f, 1.03f, 0.05f}, Rgb(0xFFFFFF));
              }),
              SceneryMaterial());
  for (auto [name, rest] : {std::pair{"bottomArrow", bottomRest}, {"middleArrow", middleRest}, {"topArrow", topRest}})
    AddRenderer(*Node(name, pivot, rest), ArrowMesh(), SceneryMaterial());
  prop->AddComponent<::ArrowSign>();
  SetLayerInTree(*prop, kPropLayer);
}

void BuildingSign(SceneObject* parent, const PropPlacement& at) {
  // Hangs from its left hook on the shop front; falling swings it down about that hook.
  static const auto controller = TriggeredController(
      {{"Has Fallen Trigger",
        Clip("Fall", 0.9f, Parts::kPropPivot, AnimatedProperty::LocalEulerAngles,
             {{0, {}}, {0.35f, {0, 0, -80}}, {0.55f, {0, 0, -62}}, {0.75f, {0, 0, -74}}, {0.9f, {0, 0, -70}}})}},
      true);
  SceneObject* prop = PropRoot("BuildingSign", parent, at, {1.8f, 0.8f, 0.3f}, controller);
  prop->GetComponent<engine::BoxCollider>()->SetCenter({0, 1.55f, 0});
  SceneObject* pivot = Node(Parts::kPropPivot, prop, {-0.85f, 1.9f, -0.1f});
  AddRenderer(*Node("sign", pivot, {0.85f, -0.35f, 0}), SharedMesh("props/building_sign", [](MeshBuilder& m) {
                m.Box({0, 0, 0}, {1.7f, 0.55f, 0.08f}, Rgb(0xFFD23F));
                m.Box({0, 0, -0.045f}, {1.5f, 0.36f, 0.01f}, Rgb(0xE63946));
                for (float x : {-0.85f, 0.85f}) m.Box({x, 0.3f, 0}, {0.04f, 0.1f, 0.04f}, Rgb(0x3A3F4A));
              }),
              SceneryMaterial());
  prop->AddComponent<::BuildingSign>();
  SetLayerInTree(*prop, kPropLayer);
}

// ---- parking, panels ----

std::shared_ptr<engine::Material> ParkingMaterial(const EnvironmentSkin& s) {
  auto material = std::make_shared<engine::Material>(std::string("Parking_") + s.name, "ParkingPattern");
  material->SetMainColor(s.parking);
  material->SetColor("_LineColor", s.parkingLines);
  material->SetTexture("_PatternTex", "puzzle/parking_lines");
  material->SetVector("_Tiling", {2, 1, 0, 0});
  material->SetFloat("_BlendCoef", 1.f);
  return material;
}

// Unit ground pieces: the bottom parking grows from its far corner, the others from their near one.
std::shared_ptr<engine::Mesh> ParkingMesh(bool fromFarCorner) {
  return SharedMesh(fromFarCorner ? "env/parking_far" : "env/parking_near", [&](MeshBuilder& m) {
    const float c = fromFarCorner ? -0.5f : 0.5f;
    m.Flat({c, 0, c}, 1, 1, Color::White());
  });
}

engine::ui::Text* AddText(SceneObject* object, std::string text, int size, Color color) {
  auto* label = object->AddComponent<engine::ui::Text>();
  label->SetText(std::move(text));
  label->SetFontSize(size);
  label->SetColor(color);
  label->SetBold(true);
  return label;
}

engine::ui::Image* AddImage(SceneObject* object, std::string sprite, Color color = Color::White()) {
  auto* image = object->AddComponent<engine::ui::Image>();
  image->SetSprite(std::move(sprite));
  image->SetColor(color);
  // Taps on the lot reach the game's own rays; the panels only show.
  image->SetRaycastTarget(false);
  return image;
}

SceneObject* Anchored(const char* name, SceneObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  SceneObject* element = engine::ui::CreateElement(name, &parent->GetTransform(), size);
  auto* rect = element->GetComponent<engine::ui::RectTransform>();
  rect->SetAnchors(anchor, anchor);
  rect->SetAnchoredPosition(position);
  return element;
}

// A canvas lying face up on the lot, its corner (0, 0) on the lot's corner, 100 units per cell.
SceneObject* LotCanvas(const char* name, SceneObject* root, float alpha) {
  SceneObject* canvas = engine::ui::CreateElement(name, &root->GetTransform(), {kDefaultW * 100, kDefaultH * 100});
  canvas->GetComponent<engine::ui::RectTransform>()->SetPivot({0, 0});
  canvas->GetTransform().SetLocalPosition({0, 0.05f, 0});
  canvas->GetTransform().SetLocalEulerAngles({90, 0, 0});
  canvas->GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
  canvas->AddComponent<engine::ui::Canvas>()->SetMode(engine::ui::RenderMode::WorldSpace);
  canvas->AddComponent<engine::ui::CanvasGroup>()->SetAlpha(alpha);
  canvas->SetActive(false);
  return canvas;
}

// The share of its box "TAP TO PLAY" takes at most. Its entrance overshoots its full size by
// about a third (its pulse later grows it by a tenth), and at that top it still fits the lot.
constexpr float kTapToPlayWidthShare = 0.68f;

void StartPanel(SceneObject* root) {
  SceneObject* canvas = LotCanvas(Parts::kStartCanvas, root, 1.f);
  const float m = kDefaultW * 100;
  AddImage(Anchored("titleImage", canvas, {0.5f, 0.62f}, {}, {m, m * 0.5f}), "puzzle/title");
  engine::ui::Text* tap = AddText(Anchored("tapToPlayText", canvas, {0.5f, 0.3f}, {}, {m, m * 0.2f}), "TAP TO PLAY",
                                  static_cast<int>(m * 0.2f / 200.f * 126.f), Color::White());
  // Its box is as wide as the lot, and the kerbs stand right at the lot's sides: drawn at most
  // this share of the box wide, the caption stays clear of them even at its largest.
  tap->SetFitWidth(kTapToPlayWidthShare);
}

void WinPanel(SceneObject* root) {
  SceneObject* canvas = LotCanvas(Parts::kWinCanvas, root, 0.f);
  const float u = 10.f * kDefaultW;
  Outlined(AddText(Anchored("perfectText", canvas, {0.5f, 1}, {0, -u}, {10 * u, 2 * u}), "PERFECT!",
                   static_cast<int>(2 * u / 200.f * 126.f), Rgb(0xFFD23F)));
  AddImage(Anchored("coinImage", canvas, {0.5f, 1}, {-u, -4 * u}, {1.2f * u, 1.2f * u}), "icon/coin");
  Outlined(AddText(Anchored(Parts::kCoinsText, canvas, {0.5f, 1}, {1.4f * u, -4 * u}, {3 * u, 1.4f * u}), "",
                   static_cast<int>(u * 0.625f * 1.4f), Color::White()));

  SceneObject* button = Anchored(Parts::kGetX3Button, canvas, {0.5f, 0}, {0, 260}, {360, 110});
  button->SetTag(Tags::kWorldSpaceButton);
  AddImage(button, "puzzle/button_green", Rgb(0x3DDC84));
  button->AddComponent<engine::ui::Button>();
  auto* collider = button->AddComponent<engine::BoxCollider>();
  collider->SetSize({360, 110, 20});
  SetLayerInTree(*button, kWorldButtonLayer);
  // It pays the win as it stands and goes on to the next level: labelled for that, with no video.
  Outlined(AddText(Anchored("getX3ButtonText", button, {0.5f, 0.5f}, {}, {320, 90}), "COLLECT", 56, Color::White()));

  SceneObject* noThanks = Anchored(Parts::kNoThanksText, canvas, {0.5f, 0}, {0, 50}, {10 * u, 1.1f * u});
  AddText(noThanks, "Tap to continue", static_cast<int>(1.1f * u / 100.f * 72.f), Rgb(0xF4F6FA));
  noThanks->SetActive(false);
}

// Puts the laid-out parts where the controller would for the default lot, so a fresh instance
// already looks right before its first layout.
void PlaceForDefaultLot(SceneObject* root) {
  const float W = kDefaultW, H = kDefaultH;
  auto at = [&](const char* path) { return root->GetTransform().Find(path); };
  at("topEnvironment")->SetPosition({0, 0, H + 5});
  at("rightEnvironment")->SetPosition({W + 5, 0, H});
  at("bottomEnvironment")->SetPosition({W, 0, -5});
  at("topRoad")->SetPosition({-0.25f, 0, H + 0.25f});
  at("rightRoad")->SetPosition({W + 0.25f, 0, H + 0.25f});
  at("bottomRoad")->SetPosition({W + 0.25f, 0, -0.25f});
  at("bottomParking")->SetPosition({W + 0.25f, 0, 4.75f});
  at("middleParking")->SetPosition({-0.25f, 0.01f, 4.73f});
  at("topParking")->SetPosition({-0.25f, 0, H - 4.75f});
  at("bottomParking")->SetLocalScale({W + 0.5f, 1, 5});
  at("topParking")->SetLocalScale({W + 0.5f, 1, 5});
  at("middleParking")->SetLocalScale({W + 0.5f, 1, 0.04f});
  for (const char* side : {"leftBorder", "topEnvironment/topBorder", "rightEnvironment/rightBorder", "bottomBorder"}) {
    engine::Transform* border = at(side);
    const bool vertical = side[0] == 'l' || side[0] == 'r';
    Vec3 p = border->LocalPosition();
    if (vertical) p.z = H * 0.5f; else p.x = W * 0.5f;
    border->SetLocalPosition(p);
    border->SetLocalScale({(vertical ? H : W) - 1.5f, 1, 1});
  }
}

SceneObject* Border(const char* name, SceneObject* parent, Vec3 position, float yaw, const EnvironmentSkin& s) {
  SceneObject* border = Node(name, parent, position, {0, yaw, 0});
  AddRenderer(*border, SharedMesh(std::string("env/") + s.name + "/border", [&](MeshBuilder& m) {
                m.Box({0, 0.06f, 0}, {1, 0.12f, 0.3f}, s.kerb);
                m.Box({0, 0.121f, 0}, {1, 0.002f, 0.12f}, s.groundAccent);
              }),
              SceneryMaterial());
  return border;
}

// The controller and its two panels on the root, wired to the parts above. The panels come
// first so that the controller finds them when it is created.
void AddEnvironmentController(SceneObject* root) {
  auto at = [root](const char* path) { return root->GetTransform().Find(path); };
  auto object = [&](const char* path) { return &at(path)->Object(); };
  auto text = [&](const char* path) { return object(path)->GetComponent<engine::ui::Text>(); };
  auto image = [&](const char* path) { return object(path)->GetComponent<engine::ui::Image>(); };

  auto* start = root->AddComponent<EnvironmentStartPanel>();
  start->startCanvas = object("startCanvas");
  start->startCanvasGroup = start->startCanvas->GetComponent<engine::ui::CanvasGroup>();
  start->startCanvasRect = start->startCanvas->GetComponent<engine::ui::RectTransform>();
  start->titleImage = image("startCanvas/titleImage");
  start->tapToPlayText = text("startCanvas/tapToPlayText");

  auto* win = root->AddComponent<EnvironmentWinPanel>();
  win->winCanvas = object("winCanvas");
  win->winCanvasGroup = win->winCanvas->GetComponent<engine::ui::CanvasGroup>();
  win->winCanvasRect = win->winCanvas->GetComponent<engine::ui::RectTransform>();
  win->perfectText = text("winCanvas/perfectText");
  win->coinImage = image("winCanvas/coinImage");
  win->coinsText = text("winCanvas/coinsText");
  win->getX3Button = object("winCanvas/GetX3Click")->GetComponent<engine::ui::Button>();
  win->getX3ButtonText = text("winCanvas/GetX3Click/getX3ButtonText");
  win->noThanksText = text("winCanvas/noThanksText");
  win->buttonCollider = object("winCanvas/GetX3Click")->GetComponent<engine::BoxCollider>();

  auto* env = root->AddComponent<EnvironmentController>();
  env->topEnvironment = at("topEnvironment");
  env->rightEnvironment = at("rightEnvironment");
  env->bottomEnvironment = at("bottomEnvironment");
  env->leftEnvironment = at("leftEnvironment");
  env->leftBorder = at("leftBorder");
  env->topBorder = at("topEnvironment/topBorder");
  env->rightBorder = at("rightEnvironment/rightBorder");
  env->bottomBorder = at("bottomBorder");
  env->topRoad = at("topRoad");
  env->rightRoad = at("rightRoad");
  env->bottomRoad = at("bottomRoad");
  env->leftOutRoadEndPoint = at("leftEnvironment/leftOutRoadEndPoint");
  env->bottomRoadEndPoint = at("bottomRoad/bottomRoadEndPoint");
  env->rightRoadEndPoint = at("rightRoad/rightRoadEndPoint");
  env->topRoadEndPoint = at("topRoad/topRoadEndPoint");
  env->bottomParking = at("bottomParking");
  env->middleParking = at("middleParking");
  env->topParking = at("topParking");
  env->parkingPatternMaterial = object("middleParking")->GetComponent<engine::MeshRenderer>()->SharedMaterial();
  env->coinsGatherTrigger = object("coinsGatherTrigger");

  // The x3 button pays the win through the controller.
  engine::Ref<EnvironmentController> controller(env);
  win->getX3Button->onClick.AddListener([controller] {
    if (controller) controller->GetX3Click();
  });
}

SceneObject* BuildEnvironment(const EnvironmentSkin& s) {
  SceneObject* root = Node(std::string("Environment_") + s.name, nullptr);

  SceneObject* floor = Node(Parts::kFloor, root, {7.5f, 0, 7.5f});
  floor->SetTag(Tags::kFloor);
  auto* ground = floor->AddComponent<engine::BoxCollider>();
  ground->SetSize({160, 1, 160});
  ground->SetCenter({0, -0.5f, 0});

  SceneObject* blocks[4];
  const struct {
    const char* name;
    Block block;
    float yaw;
  } blockList[] = {{"leftEnvironment", Block::Left, 0},
                   {"topEnvironment", Block::Top, 0},
                   {"rightEnvironment", Block::Right, 180},
                   {"bottomEnvironment", Block::Bottom, 0}};
  for (const auto& b : blockList) {
    SceneObject* block = Node(b.name, root, {}, {0, b.yaw, 0});
    const std::string key = std::string("env/") + s.name + "/" + b.name;
    AddRenderer(*block, SharedMesh(key, [&](MeshBuilder& m) {
                  Ground(m, b.block, s);
                  s.scenery(m, b.block);
                }),
                SceneryMaterial());
    blocks[static_cast<int>(b.block)] = block;
  }
  SceneObject* left = blocks[static_cast<int>(Block::Left)];
  auto* leftTrigger = Node("leftRoad", left, {-0.75f, 0, 0})->AddComponent<engine::BoxCollider>();
  leftTrigger->SetTrigger(true);
  leftTrigger->SetSize({1, 1, 2 * kRoadReach});
  leftTrigger->SetCenter({0, 0.5f, 0});
  Node("leftOutRoadEndPoint", left, {-2.5f, 0, kRoadReach + 5.f});

  Border("leftBorder", root, {-0.15f, 0, 0}, 90, s);
  Border("bottomBorder", root, {0, 0, -0.15f}, 0, s);
  Border("topBorder", blocks[static_cast<int>(Block::Top)], {0, 0, -4.85f}, 0, s);
  Border("rightBorder", blocks[static_cast<int>(Block::Right)], {4.85f, 0, 0}, 90, s);

  Road("topRoad", root, s, RoadRun::AlongPlusX, "topRoadEndPoint");
  Road("rightRoad", root, s, RoadRun::AlongMinusZ, "rightRoadEndPoint");
  Road("bottomRoad", root, s, RoadRun::AlongMinusX, "bottomRoadEndPoint");

  const auto parking = ParkingMaterial(s);
  AddRenderer(*Node("bottomParking", root), ParkingMesh(true), parking);
  AddRenderer(*Node("middleParking", root), ParkingMesh(false), parking);
  AddRenderer(*Node("topParking", root), ParkingMesh(false), parking);

  SceneObject* gather = Node(Parts::kCoinsGatherTrigger, root, {kDefaultW * 0.5f, 0.5f, kDefaultH * 0.5f});
  gather->SetTag(Tags::kCoinsGatherPoint);
  auto* sphere = gather->AddComponent<engine::SphereCollider>();
  sphere->SetTrigger(true);
  sphere->SetRadius(0.75f);
  gather->SetActive(false);

  StartPanel(root);
  WinPanel(root);

  for (const PropPlacement& p : s.props) {
    SceneObject* block = blocks[static_cast<int>(p.block)];
    switch (p.prop) {
      case Prop::TrafficLight: TrafficLight(block, p); break;
      case Prop::ArrowSign: ArrowSign(block, p); break;
      case Prop::BuildingSign: BuildingSign(block, p); break;
    }
  }
  PlaceForDefaultLot(root);
  AddEnvironmentController(root);
  return root;
}

}  // namespace

void RegisterEnvironmentTemplates() {
  for (size_t i = 0; i < std::size(kEnvironmentSkins); ++i) {
    const EnvironmentSkin& skin = Skin(i);
    engine::Templates::Register(EnvironmentTemplateKey(skin.name), [&skin] { return BuildEnvironment(skin); });
  }
}

}  // namespace content

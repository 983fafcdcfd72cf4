// Obstacles of every environment skin: cones, barriers, planters and the characters. The static
// pieces take the skin's colours; the characters are the same people in every skin.
#include <functional>
#include <memory>
#include <string>

#include "content/PuzzleTemplates.h"
#include "content/TemplateKit.h"
#include "content/TemplateRegistry.h"
#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/Template.h"
#include "src/puzzle/play/ObstacleCollisionAnimation.h"
#include "src/puzzle/play/ObstacleCollisionParticle.h"
#include "src/puzzle/play/ObstacleController.h"

namespace content {

namespace {

using engine::AnimatedProperty;
using engine::Color;
using engine::Quat;
using engine::SceneObject;
using engine::Vec3;

constexpr int kObstacleLayer = Layers::kObstacles;
constexpr Color kSkin = Rgb(0xF2C29B);
constexpr Color kDark = Rgb(0x2B2D33);
// The clips reach the model by this path, starting at the root that carries the Animator. It has
// to match the names of the nodes BuildObstacle nests, or the reactions move nothing.
constexpr const char* kModelPath = "movablePart/collidablePart/model";

struct ObstacleSkin {
  const char* name;
  // The role of plantDark depends on plantKind: the upper tier of the bush, the trunk of the palm
  // or the top cone of the pine.
  Color cone, coneStripe, barrier, barrierStripe, planter, soil, plant, plantDark;
  enum class Plant { Bush, Palm, Pine } plantKind;
};

// The registered builders keep references to these entries, so the table must live as long as the
// program.
const ObstacleSkin kSkins[] = {
    {"town", Rgb(0xFF7A1A), Rgb(0xFFFFFF), Rgb(0xE63946), Rgb(0xFFFFFF), Rgb(0xB8BEC8), Rgb(0x6B4A2E), Rgb(0x4CC35A),
     Rgb(0x2E9E48), ObstacleSkin::Plant::Bush},
    {"beach", Rgb(0xFF5E7E), Rgb(0xFFF3D6), Rgb(0x2EC4E6), Rgb(0xFFFFFF), Rgb(0xE9C98F), Rgb(0xD9B36C), Rgb(0x5ED16A),
     Rgb(0x8A5A34), ObstacleSkin::Plant::Palm},
    {"snow", Rgb(0xFF6B2C), Rgb(0xFFFFFF), Rgb(0xD7263D), Rgb(0xF4F8FF), Rgb(0x9AA6B8), Rgb(0xF4F8FF), Rgb(0x2F7D5B),
     Rgb(0xF4F8FF), ObstacleSkin::Plant::Pine},
};

// ---- models (each facing +z, standing on y = 0, centred on its footprint) ----

void Cone(MeshBuilder& m, const ObstacleSkin& s) {
  m.Box({0, 0.03f, 0}, {0.62f, 0.06f, 0.62f}, s.cone);
  m.Cone({0, 0.06f, 0}, 0.26f, 0.66f, 8, s.cone);
  // The bands must be wider than the cone where they sit. At y = 0.36 its radius is 0.26 * (1 -
  // 0.30 / 0.66), about 0.142, so a band of 0.155 shows; at 0.22 it is about 0.197 against 0.205.
  m.Cylinder({0, 0.36f, 0}, 0.155f, 0.09f, 8, s.coneStripe);
  m.Cylinder({0, 0.22f, 0}, 0.205f, 0.08f, 8, s.coneStripe);
}

void Barrier(MeshBuilder& m, const ObstacleSkin& s) {
  // Runs along z over two cells: two legs and a striped board.
  for (float z : {-0.75f, 0.75f}) {
    m.Box({0, 0.3f, z}, {0.1f, 0.6f, 0.1f}, Rgb(0x8D949E));
    m.Box({0, 0.03f, z}, {0.5f, 0.06f, 0.16f}, Rgb(0x5C6370));
  }
  constexpr int kStripes = 6;
  for (int i = 0; i < kStripes; ++i) {
    // Centres of equal pieces of a board from -0.9 to 0.9: each is 0.3 long, so i = 0 lies at
    // -0.75 and i = 5 at 0.75, over the legs.
    const float z = -0.9f + 1.8f * (static_cast<float>(i) + 0.5f) / kStripes;
    m.Box({0, 0.5f, z}, {0.12f, 0.22f, 1.8f / kStripes}, i % 2 ? s.barrierStripe : s.barrier);
  }
  for (float z : {-0.75f, 0.75f}) m.Box({0, 0.66f, z}, {0.14f, 0.08f, 0.14f}, Rgb(0xFFB703));  // warning lamps
}

void Planter(MeshBuilder& m, const ObstacleSkin& s) {
  m.Box({0, 0.2f, 0}, {1.8f, 0.4f, 1.8f}, s.planter);
  // The soil fills y = 0.40 to 0.42, which is why the bush starts at 0.42. A change in the
  // planter's height has to move the soil and the plants with it.
  m.Box({0, 0.41f, 0}, {1.6f, 0.02f, 1.6f}, s.soil);
  switch (s.plantKind) {
    case ObstacleSkin::Plant::Bush:
      // The lower tier ends at 0.42 + 0.45 = 0.87 with a top 1.0 wide, exactly where and how wide
      // the upper one begins.
      m.Tapered({0, 0.42f, 0}, 1.4f, 1.4f, 1.0f, 1.0f, 0.45f, 0, s.plant);
      m.Tapered({0, 0.87f, 0}, 1.0f, 1.0f, 0.5f, 0.5f, 0.3f, 0, s.plantDark);
      for (Vec3 p : {Vec3{-0.4f, 0.9f, 0.4f}, Vec3{0.45f, 0.8f, -0.3f}, Vec3{0.1f, 1.2f, 0.1f}})
        m.Box(p, {0.12f, 0.12f, 0.12f}, Rgb(0xFF5D8F));  // flowers
      break;
    case ObstacleSkin::Plant::Palm: {
      // Five trunk pieces 0.26 tall, set 0.25 apart so that they overlap by 0.01. Each moves 0.04
      // along x and gets thinner, from a radius of 0.11 to 0.07, which bends the palm.
      for (int i = 0; i < 5; ++i)
        m.Cylinder({0.04f * i, 0.55f + 0.25f * i, 0}, 0.11f - 0.01f * i, 0.26f, 6, s.plantDark);
      const Vec3 top{0.2f, 1.75f, 0};
      for (int i = 0; i < 5; ++i) {
        const float yaw = 72.f * static_cast<float>(i);
        const Quat q = Quat::Euler(20.f, yaw, 0);
        // The offset is turned by the same rotation as the leaf, so its inner end stays at the
        // crown: 0.38 - 0.4 = -0.02 along the leaf. Without that, the leaves would turn about
        // their own middles.
        m.Box(top + q.Rotate({0, 0, 0.38f}), {0.22f, 0.04f, 0.8f}, s.plant, q);
      }
      break;
    }
    case ObstacleSkin::Plant::Pine:
      m.Cylinder({0, 0.55f, 0}, 0.1f, 0.3f, 6, Rgb(0x7A4E2D));
      // Each cone starts below the tip of the one under it, leaving no gap: 0.6 to 1.3, 1.0 to 1.6
      // and 1.38 to 1.8.
      m.Cone({0, 0.6f, 0}, 0.7f, 0.7f, 8, s.plant);
      m.Cone({0, 1.0f, 0}, 0.52f, 0.6f, 8, s.plant);
      m.Cone({0, 1.38f, 0}, 0.3f, 0.42f, 8, s.plantDark);
      break;
  }
}

void PoliceCar(MeshBuilder& m) {
  BuildCarModel(m, {CarShape::Police, Rgb(0xF5F7FA), Rgb(0x1F2633), Rgb(0xA8DCF5), Rgb(0x2F6BFF)}, 0.82f, 1.84f);
}

// A stylised person: legs, torso, arms, a big head. Extras add hats, hair and props.
struct Person {
  Color legs, torso, arms, head = kSkin, hair;
  // Scales the heights of the body but not the size of the head. The parts are fitted for 1, and
  // the hats and props of the characters sit at fixed heights that expect 1 as well.
  float height = 1.f;
};

void Figure(MeshBuilder& m, const Person& p) {
  const float k = p.height;
  for (float x : {-0.08f, 0.08f}) {
    m.Box({x, 0.19f * k, 0}, {0.11f, 0.38f * k, 0.13f}, p.legs);
    m.Box({x, 0.03f, 0.03f}, {0.12f, 0.06f, 0.2f}, kDark);  // shoes
  }
  // At height 1 the parts stack without gaps: legs to 0.38, torso to 0.68, head to 0.94, with the
  // hair from 0.93 to 0.99.
  m.Tapered({0, 0.38f * k, 0}, 0.32f, 0.2f, 0.36f, 0.2f, 0.3f * k, 0, p.torso);
  for (float x : {-0.22f, 0.22f}) m.Box({x, 0.54f * k, 0}, {0.08f, 0.28f * k, 0.1f}, p.arms);
  m.Box({0, 0.81f * k, 0}, {0.28f, 0.26f, 0.26f}, p.head);
  m.Box({0, 0.96f * k, -0.02f}, {0.3f, 0.06f, 0.3f}, p.hair);
  // The face lies at z = 0.13 and the eyes reach 0.136. Details laid on a surface have to stand
  // out a little like this, or they would vanish in it or flicker.
  for (float x : {-0.06f, 0.06f}) m.Box({x, 0.83f * k, 0.131f}, {0.035f, 0.05f, 0.01f}, kDark);  // eyes
}

void Policeman(MeshBuilder& m) {
  Figure(m, {Rgb(0x1F2A44), Rgb(0x2F5DA8), Rgb(0x2F5DA8), kSkin, Rgb(0x1F2A44)});
  // Spans y = 0.98 to 1.06 and is wider than the hair of Figure, whose top at 0.99 it swallows.
  m.Box({0, 1.02f, 0.02f}, {0.32f, 0.08f, 0.34f}, Rgb(0x1F2A44));  // cap
  m.Box({0, 1.0f, 0.2f}, {0.26f, 0.02f, 0.1f}, kDark);              // peak
  m.Box({0, 1.04f, 0.18f}, {0.07f, 0.05f, 0.01f}, Rgb(0xFFD23F));   // badge
  m.Box({0.1f, 0.58f, 0.101f}, {0.06f, 0.06f, 0.01f}, Rgb(0xFFD23F));
  m.Box({0, 0.4f, 0}, {0.34f, 0.04f, 0.22f}, kDark);  // belt
}

void DiscoDancer(MeshBuilder& m) {
  Figure(m, {Rgb(0xFFFFFF), Rgb(0xB14AED), Rgb(0xFFFFFF), Rgb(0xC68B59), Rgb(0x1B1B1B)});
  m.Box({0, 1.04f, -0.03f}, {0.44f, 0.24f, 0.42f}, Rgb(0x1B1B1B));     // hair
  m.Box({0.25f, 0.86f, 0}, {0.08f, 0.26f, 0.1f}, Rgb(0xFFFFFF));         // arm pointing up
  m.Box({0, 0.58f, 0.101f}, {0.12f, 0.18f, 0.01f}, Rgb(0xFFD23F));       // medallion
  // Wider than the shoes of Figure, but ending at z = 0.08, so the toes still show up to 0.13.
  for (float x : {-0.09f, 0.09f}) m.Box({x, 0.06f, 0}, {0.16f, 0.12f, 0.16f}, Rgb(0xFFFFFF));  // flares
}

void Granny(MeshBuilder& m) {
  Figure(m, {Rgb(0xB07AA1), Rgb(0x9B5DE5), Rgb(0x9B5DE5), kSkin, Rgb(0xDADDE3)});
  // Hides the legs from y = 0.1 up and ends at 0.42, overlapping the torso that starts at 0.38.
  m.Tapered({0, 0.1f, 0}, 0.42f, 0.3f, 0.34f, 0.24f, 0.32f, 0, Rgb(0x7B3FB8));  // skirt
  m.Box({0, 1.05f, -0.08f}, {0.16f, 0.12f, 0.14f}, Rgb(0xDADDE3));             // bun
  for (float x : {-0.065f, 0.065f}) m.Box({x, 0.84f, 0.135f}, {0.08f, 0.06f, 0.01f}, Rgb(0x555B66));  // glasses
  m.Box({0.3f, 0.4f, 0.1f}, {0.04f, 0.8f, 0.04f}, Rgb(0x7A4E2D));             // cane
  m.Box({-0.3f, 0.42f, 0}, {0.16f, 0.16f, 0.08f}, Rgb(0xE63946));             // handbag
}

void Chick(MeshBuilder& m) {
  const Color yellow = Rgb(0xFFD93D);
  for (float x : {-0.06f, 0.06f}) m.Box({x, 0.05f, 0.02f}, {0.03f, 0.1f, 0.03f}, Rgb(0xFF9F1C));
  // The body rests on the legs at y = 0.1 and ends at 0.34; the head starts at 0.32, so the two
  // join.
  m.Box({0, 0.22f, 0}, {0.3f, 0.24f, 0.34f}, yellow);
  for (float x : {-0.165f, 0.165f}) m.Box({x, 0.22f, -0.02f}, {0.04f, 0.14f, 0.2f}, Rgb(0xF5B700));  // wings
  m.Box({0, 0.42f, 0.07f}, {0.22f, 0.2f, 0.2f}, yellow);
  m.Box({0, 0.41f, 0.2f}, {0.08f, 0.05f, 0.07f}, Rgb(0xFF9F1C));  // beak
  for (float x : {-0.06f, 0.06f}) m.Box({x, 0.46f, 0.171f}, {0.03f, 0.04f, 0.01f}, kDark);
  m.Box({0, 0.54f, 0.05f}, {0.04f, 0.06f, 0.08f}, yellow);  // tuft
}

// ---- reactions to a hit ----

// One clip per hit side: the model leans away from the hit and hops, then settles.
std::shared_ptr<engine::AnimationClip> LeanClip(const char* name, Vec3 lean) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = name;
  clip->length = 0.5f;
  // The swing dies out with changing sign: a lean of -25 degrees goes to -25, 8.75, -3 and back to
  // 0. It must end at rest, because the idle state of a character that does not dance has no clip
  // to straighten the model.
  clip->Add(kModelPath, AnimatedProperty::LocalEulerAngles,
            {{0, {}}, {0.12f, lean}, {0.28f, lean * -0.35f}, {0.4f, lean * 0.12f}, {0.5f, {}}});
  // The hop peaks together with the lean and lands at 0.3 s. The keys are local positions around
  // zero, so the model node itself must have no offset; shifts belong in the mesh or in a parent
  // node.
  clip->Add(kModelPath, AnimatedProperty::LocalPosition, {{0, {}}, {0.12f, {0, 0.14f, 0}}, {0.3f, {}}, {0.5f, {}}});
  return clip;
}

std::shared_ptr<engine::AnimationClip> DanceClip() {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "Dance";
  clip->length = 0.8f;
  clip->loop = true;
  // The first and last keys are equal, so the loop closes without a jump. One sway to each side
  // takes 0.8 s, with a hop in each half.
  clip->Add(kModelPath, AnimatedProperty::LocalEulerAngles,
            {{0, {0, -18, 0}}, {0.4f, {0, 18, -6}}, {0.8f, {0, -18, 0}}});
  clip->Add(kModelPath, AnimatedProperty::LocalPosition,
            {{0, {}}, {0.2f, {0, 0.06f, 0}}, {0.4f, {}}, {0.6f, {0, 0.06f, 0}}, {0.8f, {}}});
  return clip;
}

std::shared_ptr<const engine::AnimatorController> ReactionController(bool dances) {
  auto controller = std::make_shared<engine::AnimatorController>();
  // Added before the reactions because each of them needs this index for its way back.
  const int idle = controller->AddState("Idle", dances ? DanceClip() : nullptr);
  // Positive pitch tips the top forwards (+z); negative roll tips it to the right (+x).
  const struct {
    const char* trigger;
    Vec3 lean;
  } reactions[] = {
      {"Collided Trigger", {-25, 0, 0}},             // hit on the front
      {"Collided 180 Degrees Trigger", {25, 0, 0}},  // hit from behind
      {"Collided 90 Degrees Trigger", {0, 0, -25}},  // pushed to its right
      {"Collided 270 Degrees Trigger", {0, 0, 25}},  // pushed to its left
  };
  for (const auto& r : reactions) {
    const int state = controller->AddState(r.trigger, LeanClip(r.trigger, r.lean));
    // Reachable from any state, so a hit can also break into the dance or into another reaction.
    // The trigger text must match the name fired at run time.
    controller->AddTriggerTransitionFromAny(state, r.trigger);
    controller->AddExitTransition(state, idle);
  }
  controller->SetDefaultState(idle);
  return controller;
}

// ---- kinds ----

struct ObstacleKind {
  const char* key;
  int width, length;
  bool character;  // reacts with an animation
  bool dances;
  const char* tag;
  Color burstFrom, burstTo;
  // A character must ignore the skin it is given: its mesh is cached once for all skins, so the
  // skin that happened to build it first would colour it everywhere.
  std::function<void(MeshBuilder&, const ObstacleSkin&)> model;
};

// The table is made on the first call and stays for the whole run, so the returned reference may
// be kept, as the registered builders do. The index is not checked and must be below the size of
// kObstacleKinds.
const ObstacleKind& Kind(size_t i) {
  static const ObstacleKind kinds[] = {
      {"cone_1x1", 1, 1, false, false, nullptr, Rgb(0xFF7A1A), {1, 1, 1, 0}, Cone},
      {"barrier_1x2", 1, 2, false, false, nullptr, Rgb(0xFFFFFF), {1, 0.3f, 0.3f, 0}, Barrier},
      {"planter_2x2", 2, 2, false, false, nullptr, Rgb(0x4CC35A), {0.5f, 0.35f, 0.2f, 0}, Planter},
      {"police_car_1x2", 1, 2, true, false, nullptr, Rgb(0xFFF1A6), {0.2f, 0.4f, 1, 0},
       [](MeshBuilder& m, const ObstacleSkin&) { PoliceCar(m); }},
      {"chick_1x1", 1, 1, true, false, nullptr, Rgb(0xFFE66D), {1, 1, 0.8f, 0},
       [](MeshBuilder& m, const ObstacleSkin&) { Chick(m); }},
      {"policeman_1x1", 1, 1, true, false, nullptr, Rgb(0x9FC2FF), {1, 1, 1, 0},
       [](MeshBuilder& m, const ObstacleSkin&) { Policeman(m); }},
      {"disco_dancer_1x1", 1, 1, true, true, nullptr, Rgb(0xFF4FD8), {0.3f, 1, 1, 0},
       [](MeshBuilder& m, const ObstacleSkin&) { DiscoDancer(m); }},
      {"granny_1x1", 1, 1, true, false, Tags::kGranny, Rgb(0xFF5D8F), {1, 1, 1, 0},
       [](MeshBuilder& m, const ObstacleSkin&) { Granny(m); }},
  };
  // Compares the counts only, which keeps the registration loop inside this table.
  static_assert(std::size(kinds) == std::size(kObstacleKinds));
  return kinds[i];
}

// The root carries the collider, the controller and the reactions. Below it hang the movable part,
// the collidable part and the model in one chain, while the burst hangs from the root, so moving
// the movable part leaves it in place.
SceneObject* BuildObstacle(const ObstacleKind& kind, std::shared_ptr<engine::Mesh> mesh) {
  SceneObject* root = Node(kind.key, nullptr);
  if (kind.tag) root->SetTag(kind.tag);
  const float width = static_cast<float>(kind.width), length = static_cast<float>(kind.length);
  // The blocking collider: the footprint, inset like the cars' so a car beside it runs free and a
  // car bumping back after a hit stops short of it.
  auto* blocking = root->AddComponent<engine::BoxCollider>();
  // A cell is one unit, and 0.16 is left free on each side: a 1x2 obstacle gets 0.68 by 1.68. With
  // its centre at 0.5 the box reaches from y = 0.1 to 0.9.
  blocking->SetSize({width - 0.32f, 0.8f, length - 0.32f});
  blocking->SetCenter({0, 0.5f, 0});

  SceneObject* movable = Node(Parts::kMovablePart, root);
  SceneObject* collidable = Node(Parts::kCollidablePart, movable);
  AddRenderer(*Node(Parts::kObstacleModel, collidable), std::move(mesh), SceneryMaterial());
  auto* burst = AddBurst(*Node(Parts::kCollisionParticle, root, {0, 0.5f, 0}), kind.burstFrom, kind.burstTo, 12);

  auto* obstacle = root->AddComponent<ObstacleController>();
  obstacle->collidablePart = collidable;
  obstacle->movablePart = movable;
  obstacle->blockingCollider = blocking;
  if (kind.character) {
    // Two controllers serve all the characters; they are built when the first character is.
    static const auto plain = ReactionController(false);
    static const auto dancing = ReactionController(true);
    root->AddComponent<engine::Animator>()->SetController(kind.dances ? dancing : plain);
    obstacle->collisionAnimation = root->AddComponent<ObstacleCollisionAnimation>();
  }
  auto* particle = root->AddComponent<ObstacleCollisionParticle>();
  particle->particle = burst;
  // The sparks fly the way the car was going.
  particle->changeRotation = true;
  obstacle->collisionParticle = particle;
  // Comes last because it has to reach the nodes created above.
  SetLayerInTree(*root, kObstacleLayer);
  return root;
}

}  // namespace

// Registers one template per skin and kind: 3 skins by 8 kinds make 24. They need only 14 meshes,
// 3 static kinds in 3 skins and 5 shared characters.
void RegisterObstacleTemplates() {
  for (const ObstacleSkin& skin : kSkins)
    for (size_t i = 0; i < std::size(kObstacleKinds); ++i) {
      const ObstacleKind& kind = Kind(i);
      // The characters look the same in every skin, so they share one mesh.
      const std::string meshKey = kind.character ? std::string("obstacles/") + kind.key
                                                 : ObstacleTemplateKey(skin.name, kind.key);
      // The kind and the skin are captured by reference because their tables are static; meshKey
      // is a local of the loop and has to be copied. The mesh is requested when the builder runs,
      // and later runs get the cached one.
      engine::Templates::Register(ObstacleTemplateKey(skin.name, kind.key), [&kind, &skin, meshKey] {
        return BuildObstacle(kind, SharedMesh(meshKey, [&](MeshBuilder& m) { kind.model(m, skin); }));
      });
    }
}

}  // namespace content

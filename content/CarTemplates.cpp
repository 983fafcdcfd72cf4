// Car skins: every car kind in four looks. One mesh per skin and kind, shared by every car of
// that kind on the lot; the body is painted per car (the catalogue's palette of the skin), the
// glass, tyres, lights and trim keep their colours.
#include <string>

#include "content/PuzzleTemplates.h"
#include "content/TemplateKit.h"
#include "content/TemplateRegistry.h"
#include "engine/Collider.h"
#include "engine/RigidBody.h"
#include "engine/Template.h"
#include "src/puzzle/play/MovableController.h"

namespace content {

namespace {

using engine::Color;
using engine::Quat;
using engine::SceneObject;
using engine::Vec3;

constexpr int kCarLayer = Layers::kCars;
constexpr float kColliderInset = MovableController::kColliderInset;
// A colour the paint of a car leaves alone: vertex alpha 0 (see engine::Mesh::colors).
constexpr Color Kept(Color c) { return {c.r, c.g, c.b, 0.f}; }

constexpr Color kTyre = Kept(Rgb(0x2B2D33));
constexpr Color kHub = Kept(Rgb(0xC9CED6));
constexpr Color kHeadlight = Kept(Rgb(0xFFF3B0));
constexpr Color kTaillight = Kept(Rgb(0xE5383B));
constexpr Color kGlass = Rgb(0xA8DCF5);

struct CarKind {
  const char* key;
  const char* modelName;
  int width, length;  // footprint in cells
  bool truck;
  float acceleration, maxSpeed;  // units/s^2 and units/s on the lot
};

// Trucks pick up a little slower than cars.
constexpr CarKind kKinds[] = {
    {"car_1x2", "BlueCar", 1, 2, false, 40.f, 20.f},
    {"car_1x3", "GreenCar", 1, 3, false, 40.f, 20.f},
    {"truck_2x3", "Truck", 2, 3, true, 32.f, 16.f},
};

void Wheels(MeshBuilder& mesh, float halfTrack, float radius, std::initializer_list<float> axles, CarDetail detail) {
  // The wheels stand under the body, and their shadows fall within the body's: an outline has none.
  if (detail == CarDetail::Outline) return;
  const Quat sideways = Quat::Euler(0, 0, 90);
  for (float z : axles)
    for (float side : {-1.f, 1.f}) {
      if (detail != CarDetail::Full) {
        // Its top and inner side stand inside the body and under the car: only the outer side
        // and the ends show.
        mesh.BoxFaces({side * halfTrack, radius, z}, {0.14f, radius * 2, radius * 1.8f}, kTyre,
                      (side < 0 ? kLeftFace : kRightFace) | kBackFace | kFrontFace);
        continue;
      }
      mesh.Cylinder({side * halfTrack, radius, z}, radius, 0.14f, 8, kTyre, sideways);
      mesh.Box({side * (halfTrack + 0.072f), radius, z}, {0.01f, radius * 0.9f, radius * 0.9f}, kHub);
    }
}

// Set into the body: the face that meets the body never shows.
void Lights(MeshBuilder& mesh, float halfWidth, float y, float halfLength) {
  constexpr unsigned kSides = kLeftFace | kRightFace | kBottomFace | kTopFace;
  for (float side : {-1.f, 1.f}) {
    mesh.BoxFaces({side * (halfWidth - 0.12f), y, halfLength}, {0.16f, 0.08f, 0.04f}, kHeadlight, kSides | kFrontFace);
    mesh.BoxFaces({side * (halfWidth - 0.12f), y, -halfLength}, {0.16f, 0.08f, 0.04f}, kTaillight, kSides | kBackFace);
  }
}

void LightBar(MeshBuilder& mesh, float y, float z) {
  mesh.Box({0, y, z}, {0.42f, 0.04f, 0.14f}, Kept(Rgb(0x30343C)));
  mesh.Box({-0.11f, y + 0.055f, z}, {0.18f, 0.07f, 0.12f}, Kept(Rgb(0xFF3B3B)));
  mesh.Box({0.11f, y + 0.055f, z}, {0.18f, 0.07f, 0.12f}, Kept(Rgb(0x2F6BFF)));
}

}  // namespace

void BuildCarModel(MeshBuilder& mesh, const CarLook& look, float width, float length, CarDetail detail) {
  const bool sports = look.shape == CarShape::Sports;
  const float hw = width * 0.5f, hl = length * 0.5f;
  const float wheel = sports ? 0.15f : 0.17f;
  const float bodyBase = sports ? 0.14f : 0.16f, bodyHeight = sports ? 0.2f : 0.26f;
  const float deck = bodyBase + bodyHeight;

  // The tyres' outer faces stand a little inside the body's sides: in the same plane they showed
  // through the body above the arches.
  Wheels(mesh, hw - 0.08f, wheel, {hl - 0.32f, -(hl - 0.32f)}, detail);
  mesh.Box({0, bodyBase + 0.04f, 0}, {width + 0.02f, 0.1f, length}, look.trim);  // bumpers and sills
  mesh.Box({0, bodyBase + bodyHeight * 0.5f + 0.04f, 0}, {width, bodyHeight, length - 0.08f}, look.body);

  // Cabin: glass all round under a roof in the body colour; longer cars get longer cabins.
  const float cabinLength = sports ? length * 0.36f : length * 0.48f;
  const float cabinShift = sports ? -0.05f : -0.08f * length;
  const float cabinHeight = sports ? 0.18f : 0.25f;
  mesh.Tapered({0, deck + 0.04f, cabinShift}, width - 0.08f, cabinLength, width - 0.22f, cabinLength * 0.7f,
               cabinHeight, -0.03f, look.glass);
  mesh.Box({0, deck + 0.04f + cabinHeight + 0.02f, cabinShift - 0.03f},
           {width - 0.2f, 0.04f, cabinLength * 0.7f + 0.02f}, look.body);
  const float roofTop = deck + 0.04f + cabinHeight + 0.04f;
  if (detail == CarDetail::Outline) return;
  Lights(mesh, hw, bodyBase + bodyHeight * 0.6f, hl - 0.02f);

  switch (look.shape) {
    case CarShape::Classic:
      mesh.Box({0, deck + 0.045f, hl - 0.22f}, {width * 0.5f, 0.01f, 0.2f}, look.accent);  // bonnet badge
      break;
    case CarShape::Taxi:
      // Roof sign and a chequered band along both sides.
      mesh.Box({0, roofTop + 0.05f, cabinShift}, {0.34f, 0.1f, 0.14f}, look.accent);
      mesh.Box({0, roofTop + 0.05f, cabinShift}, {0.3f, 0.06f, 0.145f}, Kept(Rgb(0xFFF8E1)));
      for (int i = 0; i < 6; ++i) {
        const float z = -hl + 0.2f + (length - 0.4f) * (static_cast<float>(i) + 0.5f) / 6.f;
        for (float side : {-1.f, 1.f})
          mesh.Box({side * (hw + 0.005f), deck - 0.05f + (i % 2) * 0.05f, z}, {0.01f, 0.05f, (length - 0.4f) / 6.f},
                   look.accent);
      }
      break;
    case CarShape::Police:
      // Dark bonnet and boot, a stripe on the doors and the light bar.
      mesh.Box({0, deck + 0.045f, hl - 0.2f}, {width - 0.02f, 0.01f, 0.34f}, look.trim);
      mesh.Box({0, deck + 0.045f, -hl + 0.16f}, {width - 0.02f, 0.01f, 0.26f}, look.trim);
      for (float side : {-1.f, 1.f})
        mesh.Box({side * (hw + 0.005f), bodyBase + bodyHeight * 0.5f + 0.04f, 0}, {0.01f, 0.07f, length * 0.6f},
                 look.accent);
      LightBar(mesh, roofTop, cabinShift);
      break;
    case CarShape::Sports:
      // Racing stripes over the whole length and a rear wing on two posts.
      for (float x : {-0.08f, 0.08f}) mesh.Box({x, deck + 0.045f, 0.02f}, {0.07f, 0.01f, length - 0.1f}, look.accent);
      for (float x : {-(hw - 0.15f), hw - 0.15f}) mesh.Box({x, deck + 0.1f, -hl + 0.14f}, {0.04f, 0.12f, 0.04f}, look.trim);
      mesh.Box({0, deck + 0.17f, -hl + 0.14f}, {width - 0.04f, 0.03f, 0.16f}, look.trim);
      break;
  }
}

namespace {

void BuildTruckModel(MeshBuilder& mesh, const CarLook& look, float width, float length, CarDetail detail) {
  const float hw = width * 0.5f, hl = length * 0.5f;
  const float wheel = 0.22f, base = 0.2f;
  const float cabLength = 0.75f;
  const float cabFront = hl, cabBack = hl - cabLength;
  Wheels(mesh, hw - 0.1f, wheel, {hl - 0.38f, -hl + 0.9f, -hl + 0.4f}, detail);
  mesh.Box({0, base + 0.05f, 0}, {width - 0.1f, 0.12f, length - 0.04f}, look.trim);  // chassis

  // Cab: body colour below the windows, glass band, roof.
  const float cabZ = (cabFront + cabBack) * 0.5f;
  mesh.Box({0, base + 0.3f, cabZ}, {width - 0.08f, 0.42f, cabLength}, look.body);
  mesh.Tapered({0, base + 0.51f, cabZ - 0.02f}, width - 0.12f, cabLength - 0.06f, width - 0.2f, cabLength - 0.22f,
               0.26f, -0.06f, look.glass);
  mesh.Box({0, base + 0.79f, cabZ - 0.08f}, {width - 0.18f, 0.05f, cabLength - 0.2f}, look.body);

  // Cargo box behind the cab, with a band in the accent colour.
  const float boxLength = length - cabLength - 0.1f;
  const float boxZ = -hl + 0.04f + boxLength * 0.5f;
  mesh.Box({0, base + 0.62f, boxZ}, {width - 0.04f, 0.95f, boxLength}, look.cargo);
  if (detail == CarDetail::Outline) return;
  Lights(mesh, hw - 0.04f, base + 0.22f, hl - 0.01f);
  for (float side : {-1.f, 1.f})
    mesh.Box({side * (hw - 0.015f), base + 0.66f, boxZ}, {0.01f, 0.2f, boxLength - 0.1f}, look.accent);
  mesh.Box({0, base + 0.62f, -hl + 0.03f}, {width - 0.3f, 0.8f, 0.01f}, look.trim);  // rear doors

  if (look.shape == CarShape::Police) LightBar(mesh, base + 0.82f, cabZ - 0.08f);
  if (look.shape == CarShape::Taxi) mesh.Box({0, base + 0.86f, cabZ - 0.08f}, {0.34f, 0.1f, 0.14f}, look.accent);
  if (look.shape == CarShape::Sports)
    for (float x : {-0.3f, 0.3f}) mesh.Box({x, base + 1.1f, boxZ}, {0.12f, 0.01f, boxLength - 0.04f}, look.accent);
}

struct CarSkin {
  const char* name;
  CarLook looks[3];  // per kind, in shopIndex order
};

const CarSkin kSkins[] = {
    {"classic",
     {{CarShape::Classic, Rgb(0x2F80ED), Rgb(0x233044), kGlass, Rgb(0xFFFFFF)},
      {CarShape::Classic, Rgb(0x2DBE6C), Rgb(0x233044), kGlass, Rgb(0xFFFFFF)},
      {CarShape::Classic, Rgb(0xFF8A2B), Rgb(0x3A3F4A), kGlass, Rgb(0x2F80ED)}}},
    {"taxi",
     {{CarShape::Taxi, Rgb(0xFFC83D), Rgb(0x2B2B2B), kGlass, Rgb(0x222222)},
      {CarShape::Taxi, Rgb(0xFFB020), Rgb(0x2B2B2B), kGlass, Rgb(0x222222)},
      {CarShape::Taxi, Rgb(0xFFC83D), Rgb(0x2B2B2B), kGlass, Rgb(0x222222), Rgb(0xFFE9A8)}}},
    {"police",
     {{CarShape::Police, Rgb(0xF5F7FA), Rgb(0x1F2633), kGlass, Rgb(0x2F6BFF)},
      {CarShape::Police, Rgb(0xF5F7FA), Rgb(0x1F2633), kGlass, Rgb(0x2F6BFF)},
      {CarShape::Police, Rgb(0x26345C), Rgb(0x151B29), kGlass, Rgb(0xF5F7FA)}}},
    {"sports",
     {{CarShape::Sports, Rgb(0xF03A47), Rgb(0x1C1C22), Rgb(0x3A4454), Rgb(0xFFFFFF)},
      {CarShape::Sports, Rgb(0x9B51E0), Rgb(0x1C1C22), Rgb(0x3A4454), Rgb(0xFFD23F)},
      {CarShape::Sports, Rgb(0x2BD9C4), Rgb(0x1C1C22), Rgb(0x3A4454), Rgb(0xF03A47), Rgb(0x24262E)}}},
};

// The look a car template is modelled in: a white body for the paint to colour, and every other
// colour kept as it is.
CarLook Paintable(CarLook look) {
  look.body = Color::White();
  for (Color* kept : {&look.trim, &look.glass, &look.accent, &look.cargo}) *kept = Kept(*kept);
  return look;
}

SceneObject* BuildCar(const CarKind& kind, const std::shared_ptr<engine::Mesh>& mesh,
                      const std::shared_ptr<engine::Material>& paint) {
  SceneObject* root = Node(kind.key, nullptr);
  auto* body = root->AddComponent<engine::RigidBody>();
  body->SetKinematic(true);
  body->SetUseGravity(false);

  const float width = static_cast<float>(kind.width), length = static_cast<float>(kind.length);
  SceneObject* model = Node(kind.modelName, root);
  SceneObject* collidable = Node(Parts::kCollidablePart, model, {}, {0, 90, 0});
  // At rest yaw 90 the part's x runs along the car. Lifted clear of the floor, and inset by 0.16
  // on every side: neighbours on the lot never touch, and the 0.3 bump after a hit stops short of
  // what was hit (a bump that reached it would keep the two touching, so the next drive into it
  // would start no new contact and pass through).
  auto* collider = collidable->AddComponent<engine::BoxCollider>();
  collider->SetSize({length - 2 * kColliderInset, 0.7f, width - 2 * kColliderInset});
  collider->SetCenter({0, 0.5f, 0});
  auto* renderer = AddRenderer(*Node(Parts::kMovableRenderer, collidable, {}, {0, -90, 0}), mesh, paint);

  auto* exhaust =
      AddExhaust(*Node(Parts::kExhaustParticle, root, {-width * 0.25f, 0.2f, -length * 0.5f - 0.05f}, {0, 180, 0}));
  auto* hit =
      AddBurst(*Node(Parts::kHitParticle, root, {0, 0.45f, length * 0.5f + 0.05f}), Rgb(0xFFF1A6), {1, 1, 1, 0}, 14);
  SetLayerInTree(*root, kCarLayer);

  auto* car = root->AddComponent<MovableController>();
  car->acceleration = kind.acceleration;
  car->maxSpeed = kind.maxSpeed;
  car->movableRenderer = renderer;
  car->collidablePart = collidable;
  car->exhaustParticle = exhaust;
  car->hitParticle = hit;
  return root;
}

}  // namespace

void RegisterCarTemplates() {
  for (const CarSkin& skin : kSkins)
    for (size_t i = 0; i < std::size(kKinds); ++i) {
      const CarKind& kind = kKinds[i];
      const CarLook look = Paintable(skin.looks[i]);
      const std::string key = CarTemplateKey(skin.name, kind.key);
      // Unpainted by the game (a catalogue without a palette), a car shows the skin's own colour.
      auto paint = CarMaterial()->Clone();
      paint->SetMainColor(skin.looks[i].body);
      engine::Templates::Register(key, [key, kind, look, paint] {
        auto model = [&](CarDetail detail) {
          return [&, detail](MeshBuilder& m) {
            // Cars are drawn a little narrower and shorter than their cells so rows read clearly.
            const float width = static_cast<float>(kind.width) - (kind.truck ? 0.25f : 0.18f);
            const float length = static_cast<float>(kind.length) - 0.16f;
            if (kind.truck)
              BuildTruckModel(m, look, width, length, detail);
            else
              BuildCarModel(m, look, width, length, detail);
          };
        };
        // Cars are seen from above: their meshes drop what faces the ground, and draw from the
        // top down so that the depth test turns away what lies under the roof and cabin.
        auto seenFromAbove = [&](CarDetail detail) {
          return [&, detail](MeshBuilder& m) {
            model(detail)(m);
            m.DropUndersides().HighestFirst();
          };
        };
        auto mesh = SharedMesh(key, seenFromAbove(CarDetail::Full));
        if (!mesh->lod) {
          mesh->lod = SharedMesh(key + "/light", seenFromAbove(CarDetail::Light));
          mesh->shadowCaster = mesh->lod->shadowCaster = SharedMesh(key + "/outline", [&](MeshBuilder& m) {
            model(CarDetail::Outline)(m);
            m.KeepSides();
          });
        }
        return BuildCar(kind, mesh, paint);
      });
    }
}

}  // namespace content

// The driving mode's cars and level pieces. Meshes are built once and shared.
#include "content/DrivingTemplates.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/MeshKit.h"
#include "content/ShellUi.h"
#include "content/TemplateKit.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "kit/CarController.h"
#include "kit/DrivingControls.h"
#include "src/driving/Col.h"
#include "src/driving/ParkingBay.h"

namespace content {

namespace {

using engine::Color;
using engine::Quat;
using engine::SceneObject;
using engine::Vec3;

constexpr Color kTyre = Rgb(0x25272D);
constexpr Color kHub = Rgb(0xD5DAE2);
constexpr Color kGlass = Rgb(0x9FD8F2);
constexpr Color kHeadlight = Rgb(0xFFF4B8);
constexpr Color kTaillight = Rgb(0xB3232A);
// Brighter than kTaillight, which is baked into the body mesh. BuildCar draws boxes of this colour
// over the tail lamps and shows them only while braking or reversing.
constexpr Color kBrakeOn = Rgb(0xFF3030);

// Picks the cabin proportions and the trim details in BuildBody. It has no effect on handling,
// which comes from the numbers in DrivingCar.
enum class Shape { Hatch, Suv, Sports, Muscle };

// One row feeds the mesh, the collider and the handling of a car. Rows are filled by position, so
// a field added or moved here must be added or moved in kCars and in the parked car of
// BuildParkedCar too.
struct DrivingCar {
  const char* name;
  Shape shape;
  Color body, trim, accent;
  // clearance is the height of the body's underside above the object's origin, which lies on the
  // ground under the car's middle.
  float width, length, bodyHeight, clearance;
  // Handling. The track sets the wheels just proud of the body's sides, where they show.
  float mass, maxSpeed, engineForce, maxSteer, steerAtSpeed, wheelBase, track, wheelRadius, grip;
};

// The four garage cars, in garage order: a nimble starter, a heavy off-roader, a quick sports
// car and a strong muscle car.
constexpr DrivingCar kCars[kDrivingCarCount] = {
    {"Pip", Shape::Hatch, Rgb(0xFFC83D), Rgb(0x2E3440), Rgb(0xFF7A45), 1.75f, 3.8f, 0.55f, 0.3f,
     1000.f, 11.f, 4000.f, 38.f, 14.f, 2.4f, 1.63f, 0.33f, 1.9f},
    {"Ranger", Shape::Suv, Rgb(0x21B3A6), Rgb(0x263238), Rgb(0xF4F6FA), 1.9f, 4.4f, 0.7f, 0.4f,
     1500.f, 12.f, 5400.f, 34.f, 12.f, 2.8f, 1.78f, 0.4f, 1.8f},
    {"Comet", Shape::Sports, Rgb(0xE63946), Rgb(0x1D1F24), Rgb(0xF1FAEE), 1.85f, 4.3f, 0.45f, 0.25f,
     1150.f, 18.f, 6400.f, 33.f, 10.f, 2.6f, 1.73f, 0.34f, 2.2f},
    {"Bolt", Shape::Muscle, Rgb(0x5B5BD6), Rgb(0x1E1E2A), Rgb(0xFFD166), 1.9f, 4.5f, 0.55f, 0.3f,
     1350.f, 16.f, 6000.f, 34.f, 11.f, 2.75f, 1.78f, 0.36f, 2.f},
};

// Adds everything but the wheels to the mesh, with the ground at y = 0 and the front towards +z.
// Heights stack up from the clearance: for Pip the body runs from 0.3 to 0.85 and the glass ends
// at 1.35, where the roof panel begins.
void BuildBody(MeshBuilder& m, const DrivingCar& c) {
  const float hw = c.width * 0.5f, hl = c.length * 0.5f;
  const float base = c.clearance, top = base + c.bodyHeight;
  const bool sports = c.shape == Shape::Sports;

  // The body is 0.1 shorter than the car, and the bumpers cover its ends. For Pip, with hl at 1.9,
  // the body stops at 1.85 and the front bumper spans 1.78 to 1.92.
  m.Box({0, base + c.bodyHeight * 0.5f, 0}, {c.width, c.bodyHeight, c.length - 0.1f}, c.body);
  for (float end : {-1.f, 1.f}) m.Box({0, base + 0.1f, end * (hl - 0.05f)}, {c.width + 0.04f, 0.2f, 0.14f}, c.trim);
  for (float side : {-1.f, 1.f}) m.Box({side * (hw + 0.01f), base + 0.06f, 0}, {0.03f, 0.12f, c.length - 0.5f}, c.trim);

  // Cabin of glass under a roof in the body colour.
  const float cabinLength = c.length * (c.shape == Shape::Suv ? 0.58f : sports ? 0.38f : 0.48f);
  // Negative shifts move the cabin towards the rear and leave a longer bonnet than boot.
  const float cabinShift = c.shape == Shape::Suv ? -0.25f : sports ? -0.2f : -0.15f;
  const float cabinHeight = c.shape == Shape::Suv ? 0.62f : sports ? 0.38f : 0.5f;
  m.Tapered({0, top, cabinShift}, c.width - 0.1f, cabinLength, c.width - 0.4f, cabinLength * 0.72f, cabinHeight,
            -0.05f, kGlass);
  const float roof = top + cabinHeight;
  // Follows the top of the glass: the same 0.72 length share and the same -0.05 offset, 0.04
  // larger each way, and sunk 0.005 into it so that no gap shows. Change these together with the
  // Tapered call.
  m.Box({0, roof + 0.03f, cabinShift - 0.05f}, {c.width - 0.36f, 0.07f, cabinLength * 0.72f + 0.04f}, c.body);

  for (float side : {-1.f, 1.f}) {
    m.Box({side * (hw - 0.3f), base + c.bodyHeight * 0.62f, hl}, {0.36f, 0.14f, 0.05f}, kHeadlight);
    // The brake lamps in BuildCar repeat this position and are 0.02 larger in width and height, so
    // they hide these boxes when lit. Move both together.
    m.Box({side * (hw - 0.3f), base + c.bodyHeight * 0.62f, -hl}, {0.36f, 0.12f, 0.05f}, kTaillight);
  }

  // Details per shape. Badges and stripes on the bonnet are 0.02 thick and centred 0.01 above top,
  // so they rest on the body instead of sharing its surface, where the two colours would flicker.
  switch (c.shape) {
    case Shape::Hatch:
      m.Box({0, top + 0.01f, hl - 0.45f}, {c.width * 0.35f, 0.02f, 0.3f}, c.accent);  // bonnet badge
      for (float side : {-1.f, 1.f}) m.Box({side * (hw + 0.015f), base + c.bodyHeight * 0.45f, 0}, {0.02f, 0.1f, c.length * 0.55f}, c.accent);
      break;
    case Shape::Suv:
      for (float side : {-1.f, 1.f}) m.Box({side * (hw - 0.35f), roof + 0.13f, cabinShift}, {0.06f, 0.06f, cabinLength * 0.7f}, c.trim);
      m.Box({0, base + c.bodyHeight * 0.5f, -hl - 0.12f}, {0.5f, 0.5f, 0.2f}, c.trim);  // spare wheel
      m.Box({0, base + c.bodyHeight * 0.5f, -hl - 0.23f}, {0.3f, 0.3f, 0.02f}, c.accent);
      break;
    case Shape::Sports:
      for (float x : {-0.18f, 0.18f}) m.Box({x, top + 0.01f, 0.1f}, {0.16f, 0.02f, c.length - 0.2f}, c.accent);
      for (float x : {-(hw - 0.3f), hw - 0.3f}) m.Box({x, top + 0.14f, -hl + 0.3f}, {0.06f, 0.26f, 0.06f}, c.trim);
      m.Box({0, top + 0.3f, -hl + 0.3f}, {c.width - 0.1f, 0.05f, 0.36f}, c.trim);  // rear wing
      break;
    case Shape::Muscle:
      m.Box({0, top + 0.08f, hl - 0.8f}, {0.6f, 0.16f, 0.7f}, c.trim);  // bonnet scoop
      for (float x : {-0.22f, 0.22f}) m.Box({x, top + 0.01f, 0}, {0.18f, 0.02f, c.length - 0.2f}, c.accent);
      break;
  }
}

std::shared_ptr<engine::Mesh> WheelMesh(float radius) {
  // The name carries the radius in whole hundredths, so 0.34 gives DrivingWheel34 and equal wheels
  // share a mesh. Radii that differ by less than a hundredth can land on the same name and would
  // then get the same mesh.
  return SharedMesh("DrivingWheel" + std::to_string(static_cast<int>(radius * 100)), [radius](MeshBuilder& m) {
    // A cylinder stands upright by default; this lays its axis along x, the car's axle.
    const Quat sideways = Quat::Euler(0, 0, 90);
    m.Cylinder({0, 0, 0}, radius, 0.3f, 20, kTyre, sideways);
    // Round hubs: a rim disc just outside the tyre's walls and a cap on it.
    for (float side : {-1.f, 1.f}) {
      // The tyre's wall is at 0.15. The rim disc spans 0.149 to 0.161 and the cap 0.157 to 0.169,
      // so each overlaps the part beneath it and still stands clear of its face.
      m.Cylinder({side * 0.155f, 0, 0}, radius * 0.62f, 0.012f, 16, kHub, sideways);
      m.Cylinder({side * 0.163f, 0, 0}, radius * 0.22f, 0.012f, 10, kTyre, sideways);
    }
  });
}

// Created on the first call and then shared by the shadows of all cars. The alpha of 0.3 is what
// makes the patch darken the ground rather than hide it.
std::shared_ptr<engine::Material> ShadowMaterial() {
  static const auto material = [] {
    auto m = std::make_shared<engine::Material>("DrivingShadow", "Lit");
    m->SetMainColor({0, 0, 0, 0.3f});
    return m;
  }();
  return material;
}

// Brake lights that glow while the car brakes.
class BrakeLights final : public engine::Component {
 public:
  const char* TypeName() const override { return "BrakeLights"; }
  engine::Ref<Tarnwick::CarController> car;
  engine::Ref<engine::MeshRenderer> lamps;
  void OnUpdate() override {
    // Runs each frame, and Reverse() counts as well as Brake(). If either reference is empty, the
    // lamps stay as they were.
    if (car && lamps) lamps->SetEnabled(car->Brake() > 0 || car->Reverse() > 0);
  }
};

std::shared_ptr<engine::AudioClip> EngineHum() {
  // A one-second loop of a low four-stroke rumble; the pitch follows the speed.
  static const auto clip = engine::AudioClip::Synthesize("DrivingEngine", 1.f, 22050, [](float t) {
    // 55 Hz with overtones at 110 and 220 Hz: each completes whole cycles in the one-second clip,
    // so the loop joins without a click. A base frequency that is not a whole number would break
    // that. The amplitudes add up to 0.49 at most, well below clipping.
    const float w = 6.2831853f * 55.f * t;
    return 0.28f * std::sin(w) + 0.14f * std::sin(2.f * w + 0.4f) + 0.07f * std::sin(4.f * w);
  });
  return clip;
}

std::shared_ptr<engine::AudioClip> Thud() {
  static const auto clip = engine::AudioClip::Synthesize("DrivingThud", 0.25f, 22050, [](float t) {
    // The pitch falls as the sound fades: the phase gives 120 - 400t Hz, so it drops from 120 Hz
    // to 20 Hz over the quarter second. By then the envelope is down to about 3 percent, which
    // keeps the end of the clip from clicking.
    return 0.8f * std::sin(6.2831853f * (120.f - 200.f * t) * t) * std::exp(-14.f * t);
  });
  return clip;
}

// The engine's hum and a thud on every bump into something the referee counts.
class CarSounds final : public engine::Component {
 public:
  const char* TypeName() const override { return "CarSounds"; }
  engine::Ref<Tarnwick::CarController> car;
  engine::Ref<engine::AudioSource> hum, bumps;

  void OnUpdate() override {
    engine::AudioSource* h = hum.Get();
    Tarnwick::CarController* c = car.Get();
    if (!h || !c) return;
    // Runs from 0 to 1 and ignores direction, so reversing raises the hum too. The floor of 1
    // under maxSpeed prevents a division by zero.
    const float share = std::min(1.f, std::fabs(c->Speed()) / std::max(c->settings.maxSpeed, 1.f));
    // Quiet once the car is frozen at the end of a level, and while the game stands paused.
    const bool frozen = (c->Chassis() && c->Chassis()->IsKinematic()) || engine::Time::Scale() == 0;
    // Pip at 5.5 of its 11 has a share of 0.5; with Throttle() at 1 the pitch is 0.8 + 0.6 + 0.15
    // = 1.55 and the volume 0.375. When frozen, the hum is silenced by volume and not stopped, so
    // the next normal update brings it back without a new play call.
    h->SetPitch(frozen ? 0.6f : 0.8f + 1.2f * share + 0.15f * c->Throttle());
    h->SetVolume(frozen ? 0.f : 0.25f + 0.25f * share);
  }
  void OnContactEnter(const engine::Contact& contact) override {
    engine::SceneObject* o = contact.object;
    // These tags are set by Obstacle and BuildMarker. Contacts with anything else, such as
    // untagged ground, make no sound. The bumps source holds no clip of its own; the thud is
    // passed with each shot.
    if (bumps && o && (o->CompareTag("hurdl") || o->CompareTag("round"))) bumps->PlayOneShot(Thud(), 1.f);
  }
};

// Assembles a complete car: physics, controls, referee and sound on the root, with the visible
// parts as child nodes. The index is used on kCars unchecked, so it must lie in 0 to
// kDrivingCarCount - 1, as it does for the keys registered below.
SceneObject* BuildCar(int index) {
  const DrivingCar& c = kCars[index];
  SceneObject* root = SceneObject::Create("Car" + std::to_string(index));
  auto* body = root->AddComponent<engine::RigidBody>();
  body->SetMass(c.mass);
  auto* box = root->AddComponent<engine::BoxCollider>();
  // The box reaches 0.25 above the body, into the cabin but short of the roof. For Pip it is 0.8
  // high and runs from 0.3 to 1.1. The controller receives the same size below.
  const float chassisHeight = c.bodyHeight + 0.25f;
  box->SetSize({c.width, chassisHeight, c.length});
  box->SetCenter({0, c.clearance + chassisHeight * 0.5f, 0});

  auto* car = root->AddComponent<Tarnwick::CarController>();
  Tarnwick::CarSettings& s = car->settings;
  s.mass = c.mass;
  s.maxSpeed = c.maxSpeed;
  s.engineForce = c.engineForce;
  // Scales with mass so that heavy cars get proportionally more: 7500 for Pip, 11250 for Ranger.
  s.brakeForce = c.mass * 7.5f;
  s.maxSteerAngle = c.maxSteer;
  s.steerAngleAtMaxSpeed = c.steerAtSpeed;
  s.wheelBase = c.wheelBase;
  s.trackWidth = c.track;
  s.chassisSize = {c.width, chassisHeight, c.length};
  s.chassisHeight = c.clearance;
  s.wheel.radius = c.wheelRadius;
  s.wheel.frictionSlip = c.grip;
  s.wheelConnectionHeight = c.wheelRadius + 0.15f;
  root->AddComponent<Tarnwick::DrivingControls>();
  auto* referee = root->AddComponent<Col>();
  referee->redmat = DrivingHitMaterial();
  // The same material instance that BuildMarker puts on its posts.
  referee->round = RoundMarkerMaterial();

  auto* hum = root->AddComponent<engine::AudioSource>();
  hum->SetClip(EngineHum());
  hum->SetLoop(true);
  hum->SetPlayOnEnable(true);
  hum->SetOutputGroup(shellui::SoundMixer()->Master());
  // A second source, because CarSounds changes the pitch and volume of the hum every frame and the
  // thuds should not follow.
  auto* bumps = root->AddComponent<engine::AudioSource>();
  bumps->SetOutputGroup(shellui::SoundMixer()->Master());
  auto* sounds = root->AddComponent<CarSounds>();
  sounds->car = car;
  sounds->hum = hum;
  sounds->bumps = bumps;

  SceneObject* model = Node("Body", root);
  // Capturing c by reference is fine here, since it refers to an entry of the constant table
  // kCars, which lives as long as the program.
  AddRenderer(*model, SharedMesh("DrivingCar" + std::to_string(index), [&c](MeshBuilder& m) { BuildBody(m, c); }),
              CarMaterial());

  SceneObject* wheels = Node("Wheels", root);
  const char* names[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
  for (int i = 0; i < 4; ++i) {
    // Even indices are on the left, the first two at the front, matching names. For Pip, wheel 0
    // sits at x = -0.815, z = 1.2. The index also goes to SetWheelVisual, so the order matters to
    // the controller.
    const float x = (i % 2 == 0 ? -0.5f : 0.5f) * c.track, z = (i < 2 ? 0.5f : -0.5f) * c.wheelBase;
    SceneObject* wheel = Node(names[i], wheels, {x, c.wheelRadius, z});
    AddRenderer(*wheel, WheelMesh(c.wheelRadius), SceneryMaterial());
    car->SetWheelVisual(i, &wheel->GetTransform());
  }

  // Raised 0.02 above the ground to avoid flickering against it, and 0.15 wider than the car on
  // each side.
  SceneObject* shadow = Node("Shadow", root, {0, 0.02f, 0});
  AddRenderer(*shadow, SharedMesh("DrivingShadow" + std::to_string(index), [&c](MeshBuilder& m) {
                m.Flat({0, 0, 0}, c.width + 0.3f, c.length + 0.3f, Color::White());
              }),
              ShadowMaterial());

  SceneObject* lights = Node("Lights", root);
  auto* lamps = AddRenderer(*lights, SharedMesh("DrivingBrake" + std::to_string(index), [&c](MeshBuilder& m) {
                              for (float side : {-1.f, 1.f})
                                m.Box({side * (c.width * 0.5f - 0.3f), c.clearance + c.bodyHeight * 0.62f, -c.length * 0.5f - 0.02f},
                                      {0.38f, 0.14f, 0.03f}, kBrakeOn);
                            }),
                            SceneryMaterial());
  // Only the renderer is switched, not the node: BrakeLights sits on the same node and must keep
  // updating to turn the lamps on again.
  lamps->SetEnabled(false);
  auto* brake = lights->AddComponent<BrakeLights>();
  brake->car = car;
  brake->lamps = lamps;

  if (index == 0) {
    SceneObject* roofBox = Node("RoofBox", root);
    AddRenderer(*roofBox, SharedMesh("DrivingRoofBox", [&c](MeshBuilder& m) {
                  // 0.57 is the hatch's 0.5 cabin plus its roof panel, which ends 0.065 higher.
                  // The box therefore rests on the roof at 1.42 and needs adjusting if the hatch's
                  // cabin changes.
                  const float roof = c.clearance + c.bodyHeight + 0.57f;
                  m.Tapered({0, roof, -0.2f}, 0.9f, 1.5f, 0.7f, 1.2f, 0.3f, 0.f, Rgb(0x3A4150));
                }),
                SceneryMaterial());
  }
  // Sunk by half the disc's height, so the outer disc's top is at y = 0, level with the bottom of
  // the wheels. The smaller yellow disc rises 0.005 above it and leaves a pale rim 0.2 wide.
  SceneObject* stand = Node("Stand", root, {0, -0.06f, 0});
  AddRenderer(*stand, SharedMesh("DrivingStand", [](MeshBuilder& m) {
                m.Cylinder({0, 0, 0}, 3.f, 0.12f, 40, Rgb(0xE8ECF2));
                m.Cylinder({0, 0.005f, 0}, 2.8f, 0.12f, 40, Rgb(0xFFD23F));
              }),
              SceneryMaterial());
  return root;
}

// A static obstacle: renderer, collider and tag on one object, so the referee swaps the
// material of what it touched.
SceneObject* Obstacle(const std::string& name, std::shared_ptr<engine::Mesh> mesh, Vec3 size) {
  SceneObject* o = SceneObject::Create(name);
  o->SetTag("hurdl");
  AddRenderer(*o, std::move(mesh), SceneryMaterial());
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  // The origin is at the obstacle's foot, so the box is lifted by half its height. Callers pass
  // the size by hand; it is not measured from the mesh and has to be kept in step with it.
  box->SetCenter({0, size.y * 0.5f, 0});
  return o;
}

SceneObject* BuildCone() {
  return Obstacle("Cone", SharedMesh("DrivingCone", [](MeshBuilder& m) {
                    m.Box({0, 0.03f, 0}, {0.5f, 0.06f, 0.5f}, Rgb(0x2E3440));
                    m.Cone({0, 0.06f, 0}, 0.22f, 0.7f, 12, Rgb(0xFF7B1C));
                    // The band's radius matches the cone's at the band's lower edge: at y = 0.33
                    // the cone has narrowed from 0.22 to about 0.135.
                    m.Cylinder({0, 0.38f, 0}, 0.135f, 0.1f, 12, Rgb(0xFFFFFF));
                  }),
                  {0.45f, 0.75f, 0.45f});
}

SceneObject* BuildBarrier() {
  return Obstacle("Barrier", SharedMesh("DrivingBarrier", [](MeshBuilder& m) {
                    for (float x : {-0.85f, 0.85f}) {
                      m.Box({x, 0.45f, 0}, {0.1f, 0.9f, 0.1f}, Rgb(0x8A94A6));
                      m.Box({x, 0.03f, 0}, {0.14f, 0.06f, 0.45f}, Rgb(0x3B4252));
                    }
                    // Eight boards of 0.25 fill the barrier's width of 2, with centres from -0.875
                    // to 0.875, starting in red and alternating with white.
                    for (int i = 0; i < 8; ++i)
                      m.Box({-0.875f + 0.25f * static_cast<float>(i), 0.75f, 0}, {0.25f, 0.26f, 0.08f},
                            i % 2 ? Rgb(0xFFFFFF) : Rgb(0xE63946));
                  }),
                  {2.f, 1.f, 0.45f});
}

SceneObject* BuildParkedCar() {
  // Only BuildBody reads this entry, so the handling values it does not need are 0. The wheel
  // positions below repeat its numbers by hand: half of 2.6 and 1.6, and the radius 0.34.
  static const DrivingCar parked = {"Parked", Shape::Hatch, Rgb(0x8EA4C8), Rgb(0x3B4252), Rgb(0xDDE3EC), 1.8f, 4.2f,
                                    0.6f, 0.3f, 0, 0, 0, 0, 0, 2.6f, 1.6f, 0.34f, 0};
  return Obstacle("ParkedCar", SharedMesh("DrivingParkedCar", [](MeshBuilder& m) {
                    BuildBody(m, parked);
                    for (float z : {-1.3f, 1.3f})
                      for (float x : {-0.8f, 0.8f})
                        m.Cylinder({x, 0.34f, z}, 0.34f, 0.28f, 12, kTyre, Quat::Euler(0, 0, 90));
                  }),
                  {1.9f, 1.5f, 4.3f});
}

// A round marker: a white post with red bands on a pulsing halo. Touching one fails the level.
SceneObject* BuildMarker() {
  SceneObject* root = SceneObject::Create("Marker");
  SceneObject* post = Node("Post", root);
  // Tag, renderer and collider all sit on the post, not on the root, so a contact reports the
  // object that carries the tag.
  post->SetTag("round");
  auto* renderer = AddRenderer(*post, SharedMesh("DrivingMarker", [](MeshBuilder& m) {
                                 m.Cylinder({0, 0.6f, 0}, kMarkerRadius, 1.2f, 16, Rgb(0xFFFFFF));
                                 for (float y : {0.35f, 0.85f}) m.Cylinder({0, y, 0}, kMarkerRadius + 0.01f, 0.14f, 16, Rgb(0xD62839));
                                 m.Cone({0, 1.2f, 0}, kMarkerRadius, 0.2f, 16, Rgb(0xFFFFFF));
                               }),
                               RoundMarkerMaterial());
  auto band = std::make_shared<engine::Material>("MarkerBand", "Lit");
  band->SetMainColor(Color::White());
  renderer->SetSharedMaterial(band, 1);
  auto* collider = post->AddComponent<engine::CylinderCollider>();
  collider->SetRadius(kMarkerRadius);
  // Covers the post of 1.2 and its 0.2 tip. The halo is 0.35 wider but has no collider, so driving
  // over its edge does not count as a touch.
  collider->SetHeight(1.4f);
  collider->SetCenter({0, 0.7f, 0});

  SceneObject* halo = Node("Halo", post, {0, 0.03f, 0});
  AddRenderer(*halo, SharedMesh("DrivingMarkerHalo", [](MeshBuilder& m) {
                m.Cylinder({0, 0, 0}, kMarkerRadius + 0.35f, 0.02f, 20, Rgb(0xFF8FA3));
              }),
              SceneryMaterial());

  static const auto controller = [] {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "Pulse";
    clip->length = 1.2f;
    clip->loop = true;
    // The path starts at the root, which holds the Animator, so renaming or moving Post or Halo
    // breaks the pulse. The first and last keys are equal, so the loop does not jump, and y stays
    // at 1 to keep the disc flat.
    clip->Add("Post/Halo", engine::AnimatedProperty::LocalScale,
              {{0.f, {1, 1, 1}}, {0.6f, {1.35f, 1, 1.35f}}, {1.2f, {1, 1, 1}}});
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddState("Pulse", clip);
    return c;
  }();
  root->AddComponent<engine::Animator>()->SetController(controller);
  return root;
}

// The floating arrow over a bay and the trigger the car must reach, inside the bay.
SceneObject* BuildSpot() {
  SceneObject* root = SceneObject::Create("Spot");
  SceneObject* arrow = Node("Arrow", root, {0, 2.6f, 0});
  AddRenderer(*arrow, SharedMesh("DrivingSpotArrow", [](MeshBuilder& m) {
                m.Box({0, 0.75f, 0}, {0.32f, 0.7f, 0.32f}, Rgb(0x2EC4B6));
                // The head gets a builder of its own so that it can be turned as a whole before
                // joining the shaft. Its base meets the shaft's lower end at 0.4 and its tip
                // reaches -0.15.
                MeshBuilder head;
                head.Cone({0, 0, 0}, 0.5f, 0.55f, 16, Rgb(0x2EC4B6));
                // Turned over, the cone points down at the bay.
                m.Append(*head.Finish("DrivingSpotArrowHead"), engine::Mat4::TRS({0, 0.4f, 0}, Quat::Euler(180, 0, 0), {1, 1, 1}));
              }),
              SceneryMaterial());
  // The trigger stands at the bay's middle, which any car parked inside covers, and only takes
  // part while the car is wholly inside the bay's lines.
  SceneObject* trigger = Node("Finish", root, {0, 0.7f, 0});
  trigger->SetTag("finish");
  auto* box = trigger->AddComponent<engine::BoxCollider>();
  box->SetSize({0.4f, 1.4f, 0.4f});
  box->SetTrigger(true);
  // Starts disabled, so a car cannot touch the finish before ParkingBay, which receives the box on
  // the next line, lets it take part.
  box->SetEnabled(false);
  root->AddComponent<ParkingBay>()->trigger = box;

  static const auto controller = [] {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "Bob";
    clip->length = 1.4f;
    clip->loop = true;
    // These keys replace the arrow's local position, so they repeat the 2.6 at which the node was
    // placed. The turn ends at 360 degrees, the same pose as 0, so both motions loop without a
    // jump.
    clip->Add("Arrow", engine::AnimatedProperty::LocalPosition,
              {{0.f, {0, 2.6f, 0}}, {0.7f, {0, 3.1f, 0}}, {1.4f, {0, 2.6f, 0}}});
    clip->Add("Arrow", engine::AnimatedProperty::LocalEulerAngles,
              {{0.f, {0, 0, 0}}, {1.4f, {0, 360, 0}}});
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddState("Bob", clip);
    return c;
  }();
  root->AddComponent<engine::Animator>()->SetController(controller);
  return root;
}

}  // namespace

std::string DrivingCarKey(int car) { return "driving/car" + std::to_string(car); }

// An index out of range yields "?" instead of reading past the table.
const char* DrivingCarName(int car) { return car >= 0 && car < kDrivingCarCount ? kCars[car].name : "?"; }

std::shared_ptr<engine::Material> DrivingHitMaterial() {
  static const auto material = [] {
    auto m = std::make_shared<engine::Material>("DrivingHit", "Lit");
    m->SetMainColor({1.f, 0.25f, 0.25f, 1});
    return m;
  }();
  return material;
}

// Every call must return the same instance, because the referee in BuildCar and the marker posts
// both obtain it here.
std::shared_ptr<engine::Material> RoundMarkerMaterial() {
  static const auto material = [] {
    auto m = std::make_shared<engine::Material>("RoundMarker", "Lit");
    m->SetMainColor(Color::White());
    return m;
  }();
  return material;
}

void RegisterDrivingTemplates() {
  // The spot is registered last, so finding it means that all the others are there and repeated
  // calls do nothing. Add new templates above it.
  if (engine::Templates::Find("driving/spot")) return;
  // i is captured by value because the builder runs later, when the loop variable is gone.
  for (int i = 0; i < kDrivingCarCount; ++i) engine::Templates::Register(DrivingCarKey(i), [i] { return BuildCar(i); });
  engine::Templates::Register("driving/cone", BuildCone);
  engine::Templates::Register("driving/barrier", BuildBarrier);
  engine::Templates::Register("driving/parkedCar", BuildParkedCar);
  engine::Templates::Register("driving/marker", BuildMarker);
  engine::Templates::Register("driving/spot", BuildSpot);
}

SceneObject* MakeWall(float length, engine::Transform* parent) {
  // Walls share a mesh per length in whole centimetres: 2.5 gives DrivingWall250. Rounding keeps a
  // length such as 2.4999 from slipping to 249. The collider uses the exact length.
  const int cm = static_cast<int>(std::lround(length * 100.f));
  SceneObject* wall = Obstacle("Wall", SharedMesh("DrivingWall" + std::to_string(cm), [length](MeshBuilder& m) {
                                 m.Box({0, 0.35f, 0}, {length, 0.7f, 0.4f}, Rgb(0xB8BEC8));
                                 m.Box({0, 0.74f, 0}, {length, 0.08f, 0.3f}, Rgb(0xFFC300));
                               }),
                               {length, 0.8f, 0.4f});
  if (parent) wall->GetTransform().SetParent(parent, false);
  return wall;
}

SceneObject* MakeObstacle(const DrivingObstacle& obstacle, engine::Transform* parent) {
  RegisterDrivingTemplates();
  SceneObject* o = nullptr;
  // o is used right after the switch, so a new kind needs its own case here. Only walls read
  // obstacle.length, and they are made without a parent because parenting happens once below for
  // all kinds.
  switch (obstacle.kind) {
    case DrivingObstacleKind::Cone: o = BuildCone(); break;
    case DrivingObstacleKind::Barrier: o = BuildBarrier(); break;
    case DrivingObstacleKind::ParkedCar: o = BuildParkedCar(); break;
    case DrivingObstacleKind::Wall: o = MakeWall(obstacle.length, nullptr); break;
  }
  if (parent) o->GetTransform().SetParent(parent, false);
  // The level's poses are flat: position.y becomes z, and yaw turns about the vertical axis in
  // degrees. They are set after parenting, as local values, so they are relative to the parent.
  o->GetTransform().SetLocalPosition({obstacle.pose.position.x, 0, obstacle.pose.position.y});
  o->GetTransform().SetLocalEulerAngles({0, obstacle.pose.yaw, 0});
  return o;
}

}  // namespace content

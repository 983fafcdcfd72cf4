// The shipped assets and the object templates they name: everything loads and builds without a
// warning, every skin has a template for every kind, and the trees carry what the puzzle's
// components look for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/PuzzleTemplates.h"
#include "content/TemplateRegistry.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Geometry.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Render.h"
#include "engine/RigidBody.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "src/common/PrefsSettings.h"
#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/core/MovableObject.h"
#include "src/puzzle/core/Obstacle.h"
#include "src/puzzle/presentation/TutorialDatabase.h"
#include "src/store/CarSkinProduct.h"
#include "src/store/EnvironmentSkinProduct.h"
#include "src/store/StoreDatabase.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// Loads the shipped level and store data and inspects the objects built from the templates: their
// colliders, layers, tags, meshes, materials and named children. A fixture resets the engine,
// fills the template registry and loads both databases before each of its tests. The larger tests
// pair the store's skins with the kinds in the level data and instantiate a template for each
// pair, labelling failures with skin and kind. The last test needs no fixture: it builds car
// meshes directly and measures their vertices.
const std::string kAssets = LOTWHIRL_ASSETS_DIR;

class Content : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use store_ without
  // checking it. Templates are registered before the store is loaded, so the keys exist by the
  // time a skin is asked for one.
  void SetUp() override {
    engine::Engine::Reset();
    content::RegisterPuzzleTemplates();
    levels_ = Tarnwick::LoadLevelDatabase(kAssets + "/puzzle/levels.json");
    std::string error;
    store_ = Tarnwick::StoreDatabase::LoadFile(kAssets + "/store/store.json", &error);
    ASSERT_NE(store_, nullptr) << error;
  }

  // The pointers do not own anything and are good only while store_ lives, which is the length of
  // one test. The same goes for the environment skins below.
  std::vector<const Tarnwick::CarSkinProduct*> CarSkins() const {
    std::vector<const Tarnwick::CarSkinProduct*> skins;
    // The store keeps different product types in one list. The cast gives null for the other
    // types, which drops them, and store order is kept.
    for (auto& p : store_->Products())
      if (auto* s = dynamic_cast<const Tarnwick::CarSkinProduct*>(p.get())) skins.push_back(s);
    return skins;
  }
  std::vector<const Tarnwick::EnvironmentSkinProduct*> EnvironmentSkins() const {
    std::vector<const Tarnwick::EnvironmentSkinProduct*> skins;
    for (auto& p : store_->Products())
      if (auto* s = dynamic_cast<const Tarnwick::EnvironmentSkinProduct*>(p.get())) skins.push_back(s);
    return skins;
  }

  std::unique_ptr<Tarnwick::LevelDatabase> levels_;
  std::shared_ptr<Tarnwick::StoreDatabase> store_;
};

// Returns the texts and not a count, so a failed comparison with an empty list prints what was
// logged.
std::vector<std::string> Problems() {
  std::vector<std::string> out;
  for (const engine::LogLine& line : engine::Log::Lines())
    if (line.level != engine::LogLevel::Info) out.push_back(line.text);
  return out;
}

// The world box of a box collider, from its object's transform.
engine::Bounds WorldBox(engine::BoxCollider& box) {
  // Bounds takes a centre and half extents, hence the 0.5. The world matrix brings in the turns of
  // the parents, which matters for cars, whose collider hangs on a turned part.
  const engine::Bounds local{box.Center(), box.Size() * 0.5f};
  return local.Transformed(engine::Mat4::World(box.GetObject().GetTransform()));
}

// Cars and obstacles leave this much free on every side of their cells, so neighbours stand 0.32
// apart: more than the 0.3 bump of a car after a hit.
constexpr float kInset = 0.16f;

// The collider lies inside the footprint (w x h cells, centred on the origin, the car's length
// along z) and leaves at most `inset` free on each side.
void ExpectCoversFootprint(engine::BoxCollider& box, float w, float h, float inset, const std::string& what) {
  // For a footprint of 1 by 2 and an inset of 0.16, the box has to stay within 0.5 of the origin
  // in x and 1 in z, and be at least 0.68 wide and 1.68 long. These are world coordinates, so the
  // object must still stand where it was instantiated, at the origin.
  const engine::Bounds b = WorldBox(box);
  // Allows for rounding in the transform, so a box ending exactly on a cell border passes.
  const float eps = 1e-4f;
  EXPECT_LE(b.Max().x, w * 0.5f + eps) << what;
  EXPECT_GE(b.Min().x, -w * 0.5f - eps) << what;
  EXPECT_LE(b.Max().z, h * 0.5f + eps) << what;
  EXPECT_GE(b.Min().z, -h * 0.5f - eps) << what;
  EXPECT_GE(b.Size().x, w - 2 * inset - eps) << what;
  EXPECT_GE(b.Size().z, h - 2 * inset - eps) << what;
  EXPECT_GT(b.Min().y, 0.f) << what << ": must stay clear of the floor";
}

TEST_F(Content, EveryShippedAssetLoadsAndEveryTemplateBuildsWithoutAWarning) {
  ASSERT_GE(levels_->LevelsCount(), 2);
  // The tutorials are loaded against the level database, which therefore has to be there first.
  EXPECT_NE(LoadTutorialDatabase(kAssets + "/puzzle/tutorials.json", *levels_), nullptr);
  EXPECT_NE(Tarnwick::PrefsSettings::LoadAsset(kAssets + "/puzzle/settings.json"), nullptr);
  EXPECT_NE(Tarnwick::LoadGameConfigurations(kAssets + "/puzzle/game_configurations.json"), nullptr);
  store_->Init();

  // Points into the skins' own lists and the registry. The templates are gathered first and built
  // together below, so everything ends up in one scene. The pointers stay good because store and
  // registry are left alone in between.
  std::vector<const engine::Template*> templates;
  for (auto* skin : CarSkins())
    for (auto& t : skin->MovableTemplates()) templates.push_back(&t);
  for (auto* skin : EnvironmentSkins()) {
    ASSERT_NE(skin->SkinTemplate(), nullptr) << skin->ProductName();
    templates.push_back(skin->SkinTemplate());
    for (auto& t : skin->ObstacleTemplates()) templates.push_back(&t);
  }
  // These two do not come through a skin, so they are looked up in the registry by key.
  for (const char* key : {content::kCoinTemplate, content::kModeCompleteTemplate}) {
    ASSERT_NE(engine::Templates::Find(key), nullptr) << key;
    templates.push_back(engine::Templates::Find(key));
  }
  for (const engine::Template* t : templates) EXPECT_NE(engine::Instantiate(*t), nullptr) << t->key;
  // Physics, animators and particles get a few frames with everything in the scene.
  engine::Engine::Get().RunFrames(5);
  // Read last, so that it covers loading, building and the five frames alike.
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

TEST_F(Content, EveryCarSkinHasEveryCarKindWithItsModelNameColliderAndParts) {
  // Without a lower bound, the loops below would pass on a store that has no car skins.
  ASSERT_GE(CarSkins().size(), 4u);
  for (auto* skin : CarSkins())
    for (int i = 0; i < levels_->MovableObjectsCount(); ++i) {
      const MovableObject& kind = *levels_->GetMovableObject(i);
      const std::string what = skin->ProductName() + " / " + kind.Key();
      // The template is chosen by the kind's shop index, which is a separate number from its place
      // i in the level data.
      const engine::Template* t = skin->GetMovableObject(kind.ShopIndex());
      ASSERT_NE(t, nullptr) << what << ": no template at shopIndex " << kind.ShopIndex();
      SceneObject* car = engine::Instantiate(*t);
      ASSERT_NE(car, nullptr) << what;

      EXPECT_EQ(car->Layer(), 8) << what;
      auto* body = car->GetComponent<engine::RigidBody>();
      ASSERT_NE(body, nullptr) << what;
      // A kinematic body is moved by code and not by forces or impacts.
      EXPECT_TRUE(body->IsKinematic()) << what;
      ASSERT_GT(car->GetTransform().ChildCount(), 0) << what;
      // The model is fetched by position, so it has to stay the first child. Its name comes from
      // the level data, which ties the two together.
      engine::Transform* model = car->GetTransform().Child(0);
      EXPECT_EQ(model->Object().Name(), kind.extra().value("modelName", "")) << what;

      engine::Transform* collidable = model->Find("collidablePart");
      ASSERT_NE(collidable, nullptr) << what;
      // A quarter turn about the vertical axis makes the collider's own x run along the car's
      // length. The footprint check works on world axes, so it can still compare width with x and
      // length with z.
      EXPECT_NEAR(collidable->LocalEulerAngles().y, 90.f, 1e-3f) << what;
      auto* box = collidable->Object().GetComponent<engine::BoxCollider>();
      ASSERT_NE(box, nullptr) << what;
      EXPECT_EQ(collidable->Object().Layer(), 8) << what;
      ExpectCoversFootprint(*box, static_cast<float>(kind.Size().x), static_cast<float>(kind.Size().y), kInset, what);

      engine::Transform* renderer = collidable->Find("movableRenderer");
      ASSERT_NE(renderer, nullptr) << what;
      auto* mesh = renderer->Object().GetComponent<engine::MeshRenderer>();
      ASSERT_NE(mesh, nullptr) << what;
      EXPECT_TRUE(mesh->SharedMaterial()->HasProperty("_GrayscaleIntensity")) << what;
      EXPECT_TRUE(mesh->SharedMaterial()->HasProperty("_Albedo")) << what;
      EXPECT_LE(mesh->GetMesh()->TriangleCount(), 800u) << what;
      // The drawn car stays on its cells and faces +z (headlights at the front).
      const engine::Bounds drawn = mesh->WorldBounds();
      // Unlike the collider, the drawing is limited by the whole cells and has no minimum: it may
      // use the inset.
      EXPECT_LE(drawn.Size().z, static_cast<float>(kind.Size().y)) << what;
      EXPECT_LE(drawn.Size().x, static_cast<float>(kind.Size().x)) << what;
      // Its stand-ins (drawn small, and casting its shadow) are lighter and keep within it; the
      // shadow outline has only sides, which are all the shadow pass draws.
      const engine::Mesh& full = *mesh->GetMesh();
      // Both pointers are dereferenced below, so a mesh lacking either has to stop the test here.
      ASSERT_TRUE(full.lod && full.shadowCaster) << what;
      for (const engine::Mesh* standIn : {full.lod.get(), full.shadowCaster.get()}) {
        EXPECT_LT(standIn->TriangleCount(), full.TriangleCount()) << what << ": " << standIn->name;
        const Vec3 over = standIn->bounds.Max() - full.bounds.Max(), under = full.bounds.Min() - standIn->bounds.Min();
        EXPECT_LE(std::max({over.x, over.y, over.z, under.x, under.y, under.z}), 1e-4f) << what << ": " << standIn->name;
      }
      // Together with the loop above this fixes the order of cost: shadow outline below reduced
      // mesh, reduced mesh below full mesh.
      EXPECT_LT(full.shadowCaster->TriangleCount(), full.lod->TriangleCount()) << what;
      // A limit of 0.7 on the vertical part of a unit normal allows faces leaning up to about 44
      // degrees and rejects roofs and floors, where it is near 1. Normalising first keeps the
      // stored length from affecting the result.
      for (const Vec3& n : full.shadowCaster->normals) EXPECT_LE(std::fabs(n.Normalized().y), 0.7f) << what;

      for (const char* part : {"exhaustParticle", "hitParticle"}) {
        engine::Transform* p = car->GetTransform().Find(part);
        ASSERT_NE(p, nullptr) << what << ": " << part;
        EXPECT_NE(p->Object().GetComponent<engine::ParticleEffect>(), nullptr) << what << ": " << part;
      }
      // The car stands at the origin and faces +z, so a negative z lies behind its middle.
      EXPECT_LT(car->GetTransform().Find("exhaustParticle")->Position().z, 0.f) << what << ": exhaust at the back";

      // A second car of the kind shares the first one's mesh.
      SceneObject* twin = engine::Instantiate(*t);
      // Compares addresses, so an identical copy of the mesh would not pass. The path is built
      // from the model's name because that differs with the level data.
      EXPECT_EQ(twin->GetTransform().Find(model->Object().Name() + "/collidablePart/movableRenderer")
                    ->Object().GetComponent<engine::MeshRenderer>()->GetMesh(),
                mesh->GetMesh())
          << what;
    }
}

TEST_F(Content, EveryEnvironmentSkinHasEveryObstacleKindOnTheObstacleLayer) {
  ASSERT_GE(EnvironmentSkins().size(), 3u);
  // Each name is used twice, as the trigger to set and as the state expected after it, so the two
  // have to be spelled alike in the animator.
  const char* reactions[] = {"Collided Trigger", "Collided 90 Degrees Trigger", "Collided 180 Degrees Trigger",
                             "Collided 270 Degrees Trigger"};
  for (auto* skin : EnvironmentSkins())
    for (int i = 0; i < levels_->ObstaclesCount(); ++i) {
      const Obstacle& kind = *levels_->GetObstacle(i);
      const std::string what = skin->ProductName() + " / " + kind.Key();
      const engine::Template* t = skin->GetObstacleObject(kind.ShopIndex());
      ASSERT_NE(t, nullptr) << what << ": no template at shopIndex " << kind.ShopIndex();
      SceneObject* obstacle = engine::Instantiate(*t);
      ASSERT_NE(obstacle, nullptr) << what;

      EXPECT_EQ(obstacle->Layer(), 9) << what;
      // A kind without a tag in the level data has to come out as "Untagged", so a stray tag fails
      // as well as a missing one.
      EXPECT_EQ(obstacle->Tag(), kind.extra().value("tag", "Untagged")) << what;
      auto* blocking = obstacle->GetComponent<engine::BoxCollider>();
      ASSERT_NE(blocking, nullptr) << what;
      // An obstacle has to be solid, unlike the trigger boxes on the roads, which cars leave
      // through.
      EXPECT_FALSE(blocking->IsTrigger()) << what;
      ExpectCoversFootprint(*blocking, static_cast<float>(kind.Size().x), static_cast<float>(kind.Size().y), kInset,
                            what);
      engine::Transform* model = obstacle->GetTransform().Find("movablePart/collidablePart/model");
      ASSERT_NE(model, nullptr) << what;
      auto* mesh = model->Object().GetComponent<engine::MeshRenderer>();
      ASSERT_NE(mesh, nullptr) << what;
      EXPECT_LE(mesh->GetMesh()->TriangleCount(), 800u) << what;
      EXPECT_NE(obstacle->GetTransform().Find("collisionParticle"), nullptr) << what;

      // The people and the police car react to hits with the four trigger animations.
      if (kind.extra().contains("character") || kind.extra().contains("tag")) {
        auto* animator = obstacle->GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr) << what;
        for (const char* trigger : reactions) {
          // The state is read only after a short step of 0.01 s, in which the trigger takes
          // effect. One more second has to be enough to finish the reaction. That limits its
          // length to about 1.01 s and leaves the animator idle for the next trigger.
          animator->SetTrigger(trigger);
          animator->Step(0.01f);
          EXPECT_EQ(animator->CurrentStateName(), trigger) << what;
          animator->Step(1.f);
          EXPECT_EQ(animator->CurrentStateName(), "Idle") << what << ": back to idle after " << trigger;
        }
      }
    }
}

TEST_F(Content, EnvironmentTreesCarryTheNamedPartsRoadsAndPanels) {
  // Paths start at the root of the tree, with a slash for each level down, so moving a part to
  // another parent breaks its path just as renaming it does.
  const char* parts[] = {"topEnvironment", "rightEnvironment", "bottomEnvironment", "leftEnvironment",
                         "leftBorder", "topEnvironment/topBorder", "rightEnvironment/rightBorder", "bottomBorder",
                         "topRoad/topRoadEndPoint", "rightRoad/rightRoadEndPoint", "bottomRoad/bottomRoadEndPoint",
                         "leftEnvironment/leftOutRoadEndPoint", "bottomParking", "middleParking", "topParking",
                         "coinsGatherTrigger", "startCanvas/titleImage", "startCanvas/tapToPlayText",
                         "winCanvas/perfectText", "winCanvas/coinImage", "winCanvas/coinsText",
                         "winCanvas/GetX3Click/getX3ButtonText",
                         "winCanvas/noThanksText", "Floor"};
  // Collects one parking material per instance across the skins. The test destroys no tree, so a
  // later material cannot get the address of an earlier one and look shared by accident.
  std::set<const engine::Material*> parkingMaterials;
  for (auto* skin : EnvironmentSkins()) {
    SceneObject* env = engine::Instantiate(*skin->SkinTemplate());
    ASSERT_NE(env, nullptr);
    const std::string name = skin->ProductName();
    engine::Transform& root = env->GetTransform();
    for (const char* part : parts) EXPECT_NE(root.Find(part), nullptr) << name << ": " << part;
    // Later lines call through the results of Find without a null check. Stopping here turns a
    // missing part from the list into a readable failure instead of a crash, after the whole list
    // has been tried.
    if (::testing::Test::HasFailure()) return;

    // Every road carries the trigger cars leave through, on the road's own transform.
    for (const char* road : {"topRoad", "rightRoad", "bottomRoad", "leftEnvironment/leftRoad"}) {
      auto* trigger = root.Find(road)->Object().GetComponent<engine::BoxCollider>();
      ASSERT_NE(trigger, nullptr) << name << ": " << road;
      EXPECT_TRUE(trigger->IsTrigger()) << name << ": " << road;
    }
    EXPECT_EQ(root.Find("Floor")->Object().Tag(), "Floor") << name;
    // Find also reaches inactive objects: this one and the two canvases below are expected to be
    // switched off and are found all the same.
    SceneObject& gather = root.Find("coinsGatherTrigger")->Object();
    EXPECT_EQ(gather.Tag(), "CoinsGatherPoint") << name;
    EXPECT_FALSE(gather.ActiveSelf()) << name;

    // The three parkings share this instance's pattern material, and no other instance does.
    const engine::Material* parking = nullptr;
    for (const char* p : {"bottomParking", "middleParking", "topParking"}) {
      auto* renderer = root.Find(p)->Object().GetComponent<engine::MeshRenderer>();
      ASSERT_NE(renderer, nullptr) << name << ": " << p;
      // The first parking supplies the address that the others are compared with.
      if (!parking) parking = renderer->SharedMaterial().get();
      EXPECT_EQ(renderer->SharedMaterial().get(), parking) << name << ": " << p;
    }
    EXPECT_TRUE(parking->HasProperty("_Tiling") && parking->HasProperty("_BlendCoef")) << name;
    // insert reports false for an address already in the set, so a material shared with an earlier
    // skin fails here.
    EXPECT_TRUE(parkingMaterials.insert(parking).second) << name;

    // The button needs both components: the box collider gives a ray cast through the world
    // something to hit, and the Button holds the click listeners.
    SceneObject& button = root.Find("winCanvas/GetX3Click")->Object();
    EXPECT_EQ(button.Tag(), "WorldSpaceButton") << name;
    EXPECT_EQ(button.Layer(), 10) << name;
    EXPECT_NE(button.GetComponent<engine::ui::Button>(), nullptr) << name;
    EXPECT_NE(button.GetComponent<engine::BoxCollider>(), nullptr) << name;
    for (const char* canvas : {"startCanvas", "winCanvas"}) {
      SceneObject& c = root.Find(canvas)->Object();
      EXPECT_FALSE(c.ActiveSelf()) << name << ": " << canvas;
      EXPECT_NE(c.GetComponent<engine::ui::CanvasGroup>(), nullptr) << name << ": " << canvas;
      // Lying on the lot: the canvas's up runs along +z and it faces the camera above.
      const Vec3 up = c.GetTransform().TransformDirection({0, 1, 0});
      EXPECT_NEAR(up.z, 1.f, 1e-4f) << name << ": " << canvas;
    }
  }
  // A second instance of a skin gets its own parking material too.
  SceneObject* again = engine::Instantiate(*EnvironmentSkins().front()->SkinTemplate());
  EXPECT_TRUE(parkingMaterials
                  .insert(again->GetTransform().Find("topParking")->Object().GetComponent<engine::MeshRenderer>()
                              ->SharedMaterial().get())
                  .second);
}

// Every collider of a prop sits on layer 13 with an animator beside it, so a tap ray finds an
// object that can react.
TEST_F(Content, PropsAreTappableOnTheirOwnLayer) {
  int props = 0;
  for (auto* skin : EnvironmentSkins()) {
    SceneObject* env = engine::Instantiate(*skin->SkinTemplate());
    // Walks the whole tree with an explicit stack, starting at the root. The order of visits does
    // not matter, as each object is judged alone.
    std::vector<engine::Transform*> stack{&env->GetTransform()};
    while (!stack.empty()) {
      engine::Transform* t = stack.back();
      stack.pop_back();
      for (engine::Transform* c : t->Children()) stack.push_back(c);
      SceneObject& o = t->Object();
      // Asking for the base type accepts a collider of any shape. Objects without the layer or
      // without a collider are passed over, not failed.
      if (o.Layer() != 13 || !o.GetComponent<engine::Collider>()) continue;
      ++props;
      EXPECT_NE(o.GetComponent<engine::Animator>(), nullptr) << skin->ProductName() << ": " << o.Name();
      if (o.Name() == "TrafficLight") {
        // Only the traffic light is asked for its lamps, by paths that start at the object holding
        // the collider.
        for (const char* lamp : {"pivot/topColoredLight", "pivot/middleGrayLight", "pivot/bottomGrayLight"})
          EXPECT_NE(t->Find(lamp), nullptr) << lamp;
      }
    }
  }
  // Objects on other layers are skipped silently, so a changed layer number could leave the loop
  // with nothing to check. The total over all skins guards against that.
  EXPECT_GE(props, 6);
}

// The overlay shows over a level that is still being played: the pointer goes through it.
TEST_F(Content, ModeCompleteOverlayLetsThePointerThrough) {
  // The screen matches the canvas below, so the tested points mean the same in pixels and in
  // canvas units.
  engine::Screen::SetSize(1080, 1920);
  SceneObject* below = engine::ui::CreateCanvas("GameCanvas", {1080, 1920}, 0.f, 0);
  // The button fills its canvas, so it lies under each tested point and is the top hit unless
  // something in the overlay catches the ray first.
  SceneObject* button = engine::ui::CreateElement("ShopButton", &below->GetTransform(), {1080, 1920});
  button->AddComponent<engine::ui::Image>();
  button->AddComponent<engine::ui::Button>();
  SceneObject* overlay = engine::Instantiate(*engine::Templates::Find(content::kModeCompleteTemplate));
  ASSERT_NE(overlay, nullptr);
  auto& events = engine::ui::EventSystem::Current();
  // The frames come before the refresh, so the raycasts see the overlay as it stands after running
  // and not as it was just built.
  engine::Engine::Get().RunFrames(2);
  events.Refresh();
  // The points lie on the vertical middle line at 80, 50 and about 99 percent of the height.
  for (engine::Vec2 at : {engine::Vec2{540, 1536}, engine::Vec2{540, 960}, engine::Vec2{540, 1900}})
    EXPECT_EQ(events.RaycastTop(at), button) << at.x << "," << at.y;
}

TEST_F(Content, RegisteringTwiceKeepsEveryKey) {
  // Keeps the address and not a copy: registering again has to leave the existing template where
  // it is, because code may hold pointers to templates, as the first test above does.
  const engine::Template* before = engine::Templates::Find(content::CarTemplateKey("taxi", "car_1x2"));
  ASSERT_NE(before, nullptr);
  content::RegisterPuzzleTemplates();
  EXPECT_EQ(engine::Templates::Find(content::CarTemplateKey("taxi", "car_1x2")), before);
  // After a clear, the same call has to fill the registry again, so registration cannot simply
  // remember that it already ran. The pointer taken earlier is not used past this point.
  engine::Templates::Clear();
  content::RegisterPuzzleTemplates();
  EXPECT_NE(engine::Templates::Find(content::EnvironmentTemplateKey("snow")), nullptr);
}

// A tyre whose outer face lies in the plane of the body's side shows through the body in stripes
// above the arch. Every car shape, as drawn near and far, keeps its tyres inside the body's sides.
TEST(CarModel, TyresStayInsideTheBodysSides) {
  using content::CarDetail;
  using content::CarShape;
  // Serves as a marker: body vertices are recognised below by exactly this colour. It therefore
  // has to differ from the other colours passed in, and the builder has to hand it on unchanged.
  const engine::Color body = content::Rgb(0x123456);
  for (CarShape shape : {CarShape::Classic, CarShape::Taxi, CarShape::Police, CarShape::Sports})
    for (CarDetail detail : {CarDetail::Full, CarDetail::Light})
      for (float length : {1.84f, 2.84f}) {
        // Four shapes, two levels of detail and two lengths give 16 models, each from a builder of
        // its own.
        content::MeshBuilder builder;
        content::BuildCarModel(builder, {shape, body, content::Rgb(0x222222), content::Rgb(0xA8DCF5), content::Rgb(0xFFFFFF)},
                               0.82f, length, detail);
        const std::shared_ptr<engine::Mesh> mesh = builder.Finish("car");
        // The largest distances from the car's middle plane seen so far. Zero doubles as "nothing
        // found", which the check after the loop relies on.
        float side = 0, tyre = 0;
        for (size_t i = 0; i < mesh->vertices.size(); ++i) {
          // Colours are stored per vertex in the same order as positions. Body vertices are told
          // by colour alone, tyres by zero alpha, a dark colour and a height below 0.5.
          const engine::Color c = mesh->colors[i];
          const float x = std::fabs(mesh->vertices[i].x);
          if (c.r == body.r && c.g == body.g && c.b == body.b) side = std::max(side, x);
          // Tyres are the dark parts the paint leaves alone.
          if (c.a == 0 && c.r + c.g + c.b < 0.6f && mesh->vertices[i].y < 0.5f) tyre = std::max(tyre, x);
        }
        const std::string what = "shape " + std::to_string(static_cast<int>(shape)) + ", detail " +
                                 std::to_string(static_cast<int>(detail)) + ", length " + std::to_string(length);
        // If no vertex matched the description of a tyre, the comparison below would pass without
        // having measured one.
        ASSERT_GT(tyre, 0.f) << what;
        // If the body reaches 0.41 to each side, half the width of 0.82, the tyres have to end
        // below 0.405. The margin keeps the two faces clearly apart, where a bare less-than would
        // accept a gap the size of a rounding error.
        EXPECT_LT(tyre, side - 0.005f) << what;
      }
}

}  // namespace

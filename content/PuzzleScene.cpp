/*
 * Prepares the puzzle's data and services and assembles the scene's objects in code. Levels and
 * tuning are read once and cached, each falling back to an empty or default object when loading
 * throws, so later steps still have something to work with. Registering the scene hands its
 * builder to the engine; when it runs, it ensures templates, settings and the store, creates the
 * camera, level objects, touch layer and coin rain, then the game controller, and adds the
 * interface last. An owed win can be paid without building any of this.
 */
#include "content/PuzzleScene.h"

#include "content/PuzzleInterface.h"
#include "content/PuzzleTemplates.h"
#include "content/Scenes.h"
#include "content/ShellUi.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "src/common/PrefsSettings.h"
#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/LevelController.h"
#include "src/puzzle/flow/LevelObjectsSpawner.h"
#include "src/puzzle/flow/PuzzleProbe.h"
#include "src/puzzle/play/CoinsRain.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/CameraController.h"
#include "src/store/StoreController.h"
#include "src/store/CarSkinProduct.h"
#include "src/store/EnvironmentSkinProduct.h"
#include "src/store/StoreDatabase.h"

namespace content {

namespace {

// Dynamic initialisation order across source files is not fixed, so the functions that use this
// path must not be called from another file's static initialiser.
const std::string kAssets = LOTWHIRL_ASSETS_DIR;

}  // namespace

// The JSON is parsed on the first call and the same object is returned by reference afterwards. A
// syntax error in the literal throws from parse, and since EnsurePuzzleServices evaluates this as
// an argument, that would happen even when the store file itself is good.
const nlohmann::json& BuiltInStoreCatalogue() {
  // The two default skins with the ids the shipped catalogue gives them, so that a record saved
  // with it still names them; prices as shipped. Nothing else can be bought until it is mended.
  static const nlohmann::json catalogue = nlohmann::json::parse(R"({
    "characterSkinPrice": 150, "environmentSkinPrice": 250, "coinsForAdsAmount": 50,
    "products": [
      {"kind": "CarSkin", "id": 3, "productName": "Classic", "isDefault": true, "page": 0,
       "unlockedIcon": "store/icons/cars_classic", "lockedIcon": "store/icons/cars_locked",
       "previewSprite": "store/preview/cars_classic", "storeBackgroundColor": [0.36, 0.72, 0.96, 1],
       "movableTemplates": ["cars/classic/car_1x2", "cars/classic/car_1x3", "cars/classic/truck_2x3"]},
      {"kind": "EnvironmentSkin", "id": 7, "productName": "Town", "isDefault": true, "page": 0,
       "unlockedIcon": "store/icons/env_town", "lockedIcon": "store/icons/env_locked",
       "previewSprite": "store/preview/env_town", "storeBackgroundColor": [0.45, 0.8, 0.45, 1],
       "skinTemplate": "env/town/environment",
       "obstacleTemplates": ["env/town/cone_1x1", "env/town/barrier_1x2", "env/town/planter_2x2",
                             "env/town/police_car_1x2", "env/town/chick_1x1", "env/town/policeman_1x1",
                             "env/town/disco_dancer_1x1", "env/town/granny_1x1"]}]})");
  return catalogue;
}

// Returns the first gap found, or an empty string when the default skins cover each car and
// obstacle kind in the levels. For example, a default car skin with id 3 and no template at
// shopIndex 2 gives "the default skin 3 has no car template for", then the kind's key and
// "(shopIndex 2)". If the levels list no kinds, the loops find nothing to report, but an
// environment skin must still have its environment template.
std::string MissingSkinTemplates(const Tarnwick::StoreDatabase& store, const Tarnwick::LevelDatabase& levels) {
  for (const auto& product : store.Products()) {
    // Gaps in skins that are not defaults are not reported, so they do not make this check fail.
    if (!product->IsDefault()) continue;
    const std::string name = "the default skin " + std::to_string(product->ID());
    if (const auto* car = dynamic_cast<const Tarnwick::CarSkinProduct*>(product.get())) {
      for (int i = 0; i < levels.MovableObjectsCount(); ++i) {
        const ::MovableObject& kind = *levels.GetMovableObject(i);
        if (!car->GetMovableObject(kind.ShopIndex()))
          return name + " has no car template for " + kind.Key() + " (shopIndex " + std::to_string(kind.ShopIndex()) + ")";
      }
    }
    if (const auto* environment = dynamic_cast<const Tarnwick::EnvironmentSkinProduct*>(product.get())) {
      if (!environment->SkinTemplate()) return name + " has no environment template";
      for (int i = 0; i < levels.ObstaclesCount(); ++i) {
        const ::Obstacle& kind = *levels.GetObstacle(i);
        if (!environment->GetObstacleObject(kind.ShopIndex()))
          return name + " has no obstacle template for " + kind.Key() + " (shopIndex " + std::to_string(kind.ShopIndex()) + ")";
      }
    }
  }
  return {};
}

// Failure has two grades: a single bad level is logged and left out while the rest are kept, but
// an exception from the loader discards the whole file and yields an empty database instead of a
// null pointer. Callers must therefore cope with having no levels.
std::shared_ptr<const Tarnwick::LevelDatabase> LoadPuzzleLevels(const std::filesystem::path& file) {
  try {
    std::vector<std::string> skipped;
    auto levels = Tarnwick::LoadLevelDatabase(file, &skipped);
    for (const std::string& problem : skipped) engine::Log::Error("Puzzle level left out: " + problem);
    return levels;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("The puzzle levels cannot be read: ") + e.what());
    return std::make_shared<const Tarnwick::LevelDatabase>();
  }
}

// The result of the first call is kept for the life of the process, including the empty database
// after a failed read, so changing the file later has no effect until a restart.
std::shared_ptr<const Tarnwick::LevelDatabase> PuzzleLevels() {
  static const std::shared_ptr<const Tarnwick::LevelDatabase> levels = LoadPuzzleLevels(kAssets + "/puzzle/levels.json");
  return levels;
}

// The try block sits inside the initialiser so that a failed load also counts as initialised. Were
// the exception to escape, the static would stay unset and the next call would read the file
// again.
std::shared_ptr<const GameConfigurations> PuzzleConfigurations() {
  static const std::shared_ptr<const GameConfigurations> configurations = [] {
    try {
      return std::shared_ptr<const GameConfigurations>(
          Tarnwick::LoadGameConfigurations(kAssets + "/puzzle/game_configurations.json"));
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("The puzzle tuning cannot be read: ") + e.what());
      return std::make_shared<const GameConfigurations>();
    }
  }();
  return configurations;
}

namespace {

// Nothing is cached here: if loading throws and IsLoaded() stays false, the next call tries again.
void EnsurePuzzleSettings() {
  if (Tarnwick::PrefsSettings::IsLoaded()) return;
  try {
    Tarnwick::PrefsSettings::LoadAsset(kAssets + "/puzzle/settings.json")->Init();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("The puzzle settings cannot be read: ") + e.what());
  }
}

}  // namespace

void PayOwedPuzzleWin() {
  // Leaving early spares the settings and level files from being read when nothing is owed.
  if (!GameController::HasOwedWin()) return;
  EnsurePuzzleSettings();
  GameController::PayOwedWin(*PuzzleLevels());
}

// Runs at each scene build, so every step has to bear repeating. Templates are registered before
// the catalogue is loaded because its skins refer to them by name and the check asks the skins for
// them.
void EnsurePuzzleServices() {
  RegisterPuzzleTemplates();
  EnsurePuzzleSettings();
  // The store object outlives scene loads, so without this test a second visit to the scene would
  // create another one.
  if (!Tarnwick::StoreController::Instance()) {
    auto database = Tarnwick::StoreDatabase::LoadFileOrFallback(
        kAssets + "/store/store.json", BuiltInStoreCatalogue(),
        [levels = PuzzleLevels()](const Tarnwick::StoreDatabase& store) { return MissingSkinTemplates(store, *levels); });
    engine::SceneObject* store = engine::SceneObject::Create("StoreController");
    engine::SceneObject::KeepAcrossLoads(store);
    store->AddComponent<Tarnwick::StoreController>(database);
  }
}

// The store is checked against PuzzleLevels(), not the levels passed in, so a caller with its own
// levels must use kinds that the default skins cover. The returned controller belongs to its scene
// object and must not be deleted by the caller.
GameController* BuildPuzzleObjects(std::shared_ptr<const Tarnwick::LevelDatabase> levels,
                                   std::shared_ptr<const GameConfigurations> configurations) {
  EnsurePuzzleServices();
  PuzzleProbe::Register();
  engine::RenderSettings::SetAmbientColor({0.6f, 0.62f, 0.66f, 1});

  // The camera first: it starts before the game flow frames the first level with it.
  engine::SceneObject* cameraObject = engine::SceneObject::Create("Main Camera");
  cameraObject->SetTag("MainCamera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  static_assert(kPuzzleCameraFov == CameraController::kOpeningFovTo,
                "the framings are computed for the view the opening animation leaves");
  camera->SetFieldOfView(kPuzzleCameraFov);
  camera->SetBackgroundColor({0.47f, 0.78f, 0.45f, 1});
  cameraObject->GetTransform().SetEulerAngles({kPuzzleCameraPitch, 0, 0});
  cameraObject->AddComponent<CameraController>()->urp = shellui::PuzzlePipeline();

  engine::SceneObject::Create("LevelController")->AddComponent<LevelController>();
  engine::SceneObject::Create("LevelObjectsSpawner")->AddComponent<LevelObjectsSpawner>();

  // Swipes and taps: one invisible element over the whole screen, under every other canvas so
  // the interface's buttons take their presses first.
  engine::SceneObject* touchCanvas = engine::ui::CreateCanvas("TouchCanvas", {1080, 1920}, 0.f, -100);
  engine::SceneObject* touch = engine::ui::CreateElement("UITouchHandler", &touchCanvas->GetTransform());
  auto* touchRect = touch->GetComponent<engine::ui::RectTransform>();
  // Anchors at opposite corners with a zero size delta make the element exactly as large as its
  // canvas: at 1080 by 1920 it is 1080 + 0 wide and 1920 + 0 high, and it follows other screen
  // sizes.
  touchRect->SetAnchors({0, 0}, {1, 1});
  touchRect->SetSizeDelta({0, 0});
  touch->AddComponent<engine::ui::Image>()->SetColor(engine::Color::Clear());
  touch->AddComponent<UITouchHandler>();

  {
    // Wired before its creation callback makes the coin pool.
    engine::ConstructionScope wiring;
    auto* rain = engine::SceneObject::Create("CoinsRain")->AddComponent<CoinsRain>();
    // If the coin template is not registered, coinTemplate keeps its default value and the scene
    // is still built.
    if (const engine::Template* coin = engine::Templates::Find(kCoinTemplate)) rain->coinTemplate = *coin;
  }

  auto* game = engine::SceneObject::Create("GameController")->AddComponent<GameController>();
  // Both fields are set after AddComponent returns and outside a ConstructionScope, unlike the
  // coin rain's template, so the controller's creation callback must not rely on them.
  game->levelDatabase = std::move(levels);
  game->gameConfigurations = std::move(configurations);
  return game;
}

void BuildPuzzleScene(engine::Scene&) {
  BuildPuzzleObjects(PuzzleLevels(), PuzzleConfigurations());
  BuildPuzzleInterface();
}

// Only stores the builder under the scene's name, so it must run before that scene is first
// loaded; no files are read until then.
void RegisterPuzzleScene() { engine::Scenes::Register(kPuzzleScene, BuildPuzzleScene); }

}  // namespace content

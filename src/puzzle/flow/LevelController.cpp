/*
 * Builds, ends and replays one level at a time around the shared currentLevel and environment.
 * Init creates the environment, then one of three ways brings a level in: behind the logo with an
 * empty lot, at once with everything placed, or by a transition with a bouncing pop-in. Touch
 * input is off during a pop-in and comes back through a delayed EnableInput. Each finished car is
 * reported to MovableFinished, and the last one wins the level; a loss goes through
 * FinishLevelGameOver. The spawn, hide and delay routines run on the component, so they need an
 * instance in the scene.
 */
#include "src/puzzle/flow/LevelController.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Reset.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "src/puzzle/core/AdvertHandOff.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/LevelObjectsSpawner.h"
#include "src/puzzle/flow/LevelPoolHandler.h"
#include "src/puzzle/play/MovableController.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/CameraController.h"
#include "src/puzzle/presentation/EnvironmentController.h"
#include "src/puzzle/presentation/EnvironmentWinPanel.h"
#include "src/puzzle/presentation/TutorialController.h"
#include "src/puzzle/presentation/UIController.h"
#include "src/store/EnvironmentSkinProduct.h"

engine::Ref<LevelController> LevelController::instance;
engine::Ref<EnvironmentController> LevelController::environment;
// Not owned: the level passed in must stay alive for as long as it is the current one.
const Tarnwick::Level* LevelController::currentLevel = nullptr;

namespace {

const engine::ResetHook kResetHook{LevelController::ResetClassState};

constexpr float kInputDelay = 1.f;
constexpr float kGameOverPanelDelay = 1.f;

// Takes the routine over. With no controller in the scene it is logged and dropped, so the objects
// it would have moved stay as they are.
void StartOnInstance(engine::Routine routine) {
  if (LevelController* lc = LevelController::Instance()) {
    lc->StartRoutine(std::move(routine));
  } else {
    engine::Log::Error("No level controller in the scene to run a level routine");
  }
}

}  // namespace

// Class-wide state survives a scene, so it is cleared here as a whole, including the replay flag
// and the in-memory count of level ends.
void LevelController::ResetClassState() {
  instance.Reset();
  environment.Reset();
  currentLevel = nullptr;
  isReplaying = false;
  replayRoutine = {};
  adServingCounter = 0;
}

const engine::InvokeTable* LevelController::Invokables() const {
  // Invoke finds its method by this string, so it must match the name used in LoadObstaclesAndCars
  // and InitLevelWithTransition.
  static const engine::InvokeTable table = engine::MakeInvokeTable<LevelController>({{"EnableInput", &LevelController::EnableInput}});
  return &table;
}

// Set on creation as well as on start, so that the game flow's start (which may come first in a
// frame) finds the instance to run its routines on.
void LevelController::OnCreate() { instance = this; }
void LevelController::OnStart() { instance = this; }

// Leaving the puzzle mid-replay ends the replay routine with this component; its flag must not
// outlive it, or the next visit's replay button would refuse every press.
void LevelController::OnDestroy() {
  // When another controller has already taken over, the replay flag and routine are its own and
  // are left alone.
  if (instance.Get() && instance.Get() != this) return;
  isReplaying = false;
  replayRoutine = {};
}

// Two coins a car, kept between 14 and 25; at either end the counter's parity decides the last
// coin. 5 cars at counter 3 give 10, raised to 15; 10 cars give 20; 13 cars give 26, lowered to 24
// or 25.
int LevelController::CoinReward(int carCount, int currentLevelId) {
  int amount = 2 * carCount;
  // The remainder keeps the sign of the counter, as the counter's own arithmetic does.
  if (amount <= 14) amount = 14 + currentLevelId % 2;
  if (amount >= 26) amount = 24 + currentLevelId % 2;
  return amount;
}

// Answers null when the skin, its template or the controller on it is missing, so callers must be
// ready to go on without an environment.
EnvironmentController* LevelController::InstantiateEnvironment() {
  const Tarnwick::EnvironmentSkinProduct* skin = GameController::EnvironmentSkinProduct();
  const engine::Template* tpl = skin ? skin->SkinTemplate() : nullptr;
  if (!tpl) {
    engine::Log::Error("The selected environment skin has no environment template");
    return nullptr;
  }
  engine::SceneObject* object = engine::Instantiate(*tpl);
  auto* controller = object ? object->GetComponent<EnvironmentController>() : nullptr;
  if (!controller) {
    engine::Log::Error("Environment template " + tpl->key + " carries no EnvironmentController");
    // An object without the controller could not be reached again through environment, so it is
    // removed at once.
    if (object) engine::SceneObject::Destroy(object);
  }
  return controller;
}

// Must run before a level is brought in, because the Init calls on the environment are skipped
// when there is none.
void LevelController::Init() {
  environment = InstantiateEnvironment();
  LevelPoolHandler::InitPools();
}

// Leaves the lot empty: the cars and obstacles come with LoadObstaclesAndCars after the first tap.
void LevelController::InitLevelWithLogo(const Tarnwick::Level& level) {
  currentLevel = &level;
  if (EnvironmentController* env = Environment()) env->Init(level, true);
  LevelPoolHandler::ReturnObstaclesToPool();
  LevelPoolHandler::ReturnMovablesToPool();
}

void LevelController::InitLevel(const Tarnwick::Level& level) {
  currentLevel = &level;
  if (EnvironmentController* env = Environment()) env->Init(level, false);
  // Everything of the last level goes back to the pools before the spawner places the new one.
  LevelPoolHandler::ReturnObstaclesToPool();
  LevelPoolHandler::ReturnMovablesToPool();
  LevelObjectsSpawner::SpawnObstacles(true);
  LevelObjectsSpawner::SpawnCars(true);
  TutorialController::Init(currentLevel);
}

void LevelController::LoadObstaclesAndCars() {
  // Input stays off until the invoked EnableInput, so no car can be swiped during the pop-in.
  UITouchHandler::SetEnabled(false);
  if (EnvironmentController* env = Environment()) env->FirstTap();
  StartOnInstance(LevelObjectsSpawner::SpawnBounceCars());
  StartOnInstance(LevelObjectsSpawner::SpawnBounceObstacles());
  if (LevelController* lc = Instance()) lc->Invoke("EnableInput", InputDelay());
}

void LevelController::InitLevelWithTransition(const Tarnwick::Level& level) {
  UITouchHandler::SetEnabled(false);
  // Set before the calls below, since OfferSkip and InputDelay both read it.
  currentLevel = &level;
  if (EnvironmentController* env = Environment()) {
    if (EnvironmentWinPanel* panel = env->GetWinPanel()) panel->HideWinCanvas();
    env->NewLevelTransition(level);
  }
  StartOnInstance(LevelObjectsSpawner::SpawnBounceCars());
  StartOnInstance(LevelObjectsSpawner::SpawnBounceObstacles());
  OfferSkip();
  CameraController::ChangeAngleToGamePosition(level);
  if (LevelController* lc = Instance()) lc->Invoke("EnableInput", InputDelay());
}

float LevelController::InputDelay() {
  // On a large lot the pop-in outlasts the usual delay: a car swiped while it still grows would
  // drive off past the road, out of play for good.
  const int cars = currentLevel ? static_cast<int>(currentLevel->MovableObjects().size()) : 0;
  const int obstacles = currentLevel ? currentLevel->ObstaclesCount() : 0;
  // The longest of the three counts: pop-ins of 0.6 and 1.4 seconds give 1.4, while two of 0.5
  // leave the usual 1 second.
  return std::max({kInputDelay, LevelObjectsSpawner::PopInSeconds(cars), LevelObjectsSpawner::PopInSeconds(obstacles)});
}

// A level with a tutorial hides the skip button.
void LevelController::OfferSkip() {
  Tarnwick::UIController::SetSkipButtonVisibility(!TutorialController::HasTutorial(currentLevel));
}

// The tutorial begins together with the input, so it does not ask for a swipe that would be
// ignored.
void LevelController::EnableInput() {
  UITouchHandler::SetEnabled(true);
  TutorialController::Init(currentLevel);
}

void LevelController::MovableFinished(MovableController& movable) {
  // A car that is no longer listed (the level was skipped or lost while it drove away) has
  // nothing left to finish; and a won level is won once.
  const bool wasListed = LevelObjectsSpawner::RemoveCar(movable);
  if (!wasListed || GameController::WinStage()) return;
  if (LevelObjectsSpawner::IsMovablesEmpty()) {
    // The win stage goes up first, so a further car reported from here on is turned away by the
    // test above.
    GameController::FinishLevel();
    FinishLevel();
  }
}

void LevelController::FinishLevel() {
  UITouchHandler::SetEnabled(false);
  StartOnInstance(LevelObjectsSpawner::HideBounceObstacles());
  EnvironmentController* env = Environment();
  if (env) env->BlendToClear();
  if (currentLevel) {
    // Counted from the level's own data, because the spawner's list is already empty after a win.
    const int carCount = static_cast<int>(currentLevel->MovableObjects().size());
    const int coins = CoinReward(carCount, GameController::CurrentLevelId());
    if (env) env->ShowWinPanel(*currentLevel, coins);
    // The same amount the panel shows is saved as owed. It must be stored before the counter moves
    // on, as the debt is matched against the level just won.
    GameController::OweWin(coins);
  }
  Tarnwick::UIController::SetReplayButtonVisibility(false);
  Tarnwick::UIController::SetSkipButtonVisibility(false);
  if (currentLevel) CameraController::ChangeAngleToMenuPosition(*currentLevel);
  CountLevelEndForAdverts();
}

// A loss records no owed win and leaves the win stage down, so a skip can still turn it into a
// win. The cars are hidden here too, as some are still on the lot.
void LevelController::FinishLevelGameOver(LossReason reason) {
  UITouchHandler::movesAmount = 0;
  StartOnInstance(LevelObjectsSpawner::HideBounceCars());
  UITouchHandler::SetEnabled(false);
  StartOnInstance(LevelObjectsSpawner::HideBounceObstacles());
  if (EnvironmentController* env = Environment()) env->BlendToClear();
  Tarnwick::UIController::SetReplayButtonVisibility(false);
  Tarnwick::UIController::SetSkipButtonVisibility(true);
  if (currentLevel) CameraController::ChangeAngleToMenuPosition(*currentLevel);
  StartOnInstance(GameOverDelay(reason));
  CountLevelEndForAdverts();
}

// The reason is taken by value because the routine outlives the call that started it.
engine::Routine LevelController::GameOverDelay(LossReason reason) {
  co_await engine::WaitSeconds(kGameOverPanelDelay);
  Tarnwick::UIController::ShowGameOver(reason);
}

// The count lives in memory and the flag in the preferences. From zero, the first level end counts
// 1, the second counts 2 and sets the flag, and from the third on each end raises the
// level-complete request instead.
void LevelController::CountLevelEndForAdverts() {
  using namespace AdvertHandOff;
  if (engine::Prefs::GetInt(kAdServingStartLotwhirl, 0) == 1) {
    engine::Prefs::SetInt(kLvlCompleteAdCallDB, 1);
    return;
  }
  ++adServingCounter;
  if (adServingCounter == 2) engine::Prefs::SetInt(kAdServingStartLotwhirl, 1);
}

void LevelController::SkipPaidByVideo() {
  using namespace AdvertHandOff;
  // Does nothing until the flag is set, so a skip cannot push back a count that is still running.
  if (engine::Prefs::GetInt(kAdServingStartLotwhirl) != 1) return;
  engine::Prefs::SetInt(kAdServingStartLotwhirl, 0);
  // Starting from 1, the next level end sets the flag again and the one after it raises the
  // request.
  adServingCounter = 1;
}

void LevelController::ReplayLevel() {
  LevelController* lc = Instance();
  if (!lc) return;
  if (replayRoutine && isReplaying) {
    lc->StopRoutine(replayRoutine);
    // A stopped routine does not reach its last line, so the flag is lowered for it.
    isReplaying = false;
  }
  replayRoutine = lc->StartRoutine(ReplayLevelRoutine());
}

// The obstacles stay; only the cars are redone. Each step is awaited, so the old cars are gone
// before the new ones pop in.
engine::Routine LevelController::ReplayLevelRoutine() {
  isReplaying = true;
  co_await LevelObjectsSpawner::HideBounceCars();
  co_await LevelObjectsSpawner::SpawnBounceCars();
  isReplaying = false;
}

// Without an environment the answer is the zero vector, not an error.
Vec3 LevelController::GetFinishPosition(const engine::Transform* road) {
  EnvironmentController* env = Environment();
  return env ? env->GetFinishPosition(road) : Vec3{};
}

// Tells a car whether to wait before it joins the road. Only another car finishing on the same
// road counts, and one that is itself waiting is left out, so two cars cannot hold each other up.
bool LevelController::IsOtherFinishingMovableClose(const MovableController& current) {
  const Vec3 finish = GetFinishPosition(current.Road());
  const Vec3 here = current.Position();
  const float distanceToFinish = engine::Distance(here, finish);
  const int currentLength = current.Data() ? current.Data()->MovableObject().Size().y : 0;
  for (int i = 0; i < LevelObjectsSpawner::MovablesCount(); ++i) {
    const MovableController* other = LevelObjectsSpawner::GetCar(i);
    if (!other || other == &current || !other->IsFinishing() || other->IsWaitingForOtherCarToPass()) continue;
    if (other->Road() != current.Road()) continue;
    const int otherLength = other->Data() ? other->Data()->MovableObject().Size().y : 0;
    const Vec3 there = other->Position();
    // A car well ahead of this one (nearer the finish by more than its own length) is gone by.
    if (distanceToFinish > engine::Distance(there, finish) + static_cast<float>(otherLength)) continue;
    // The sum of the lengths is halved in whole cells.
    const int limit = (otherLength + currentLength) / 2 + 10;
    if (engine::Distance(there, here) < static_cast<float>(limit)) return true;
  }
  return false;
}

void LevelController::ResetEnvironment() {
  EnvironmentController* old = Environment();
  EnvironmentController* fresh = InstantiateEnvironment();
  // If the new environment cannot be built, the old one stays in place and in use.
  if (!fresh) return;
  // On the start screen or the win panel the new environment takes over from the old one; during
  // play it is set up from the level.
  if (old && (GameController::WinStage() || GameController::StartStage())) {
    fresh->Init(*old);
  } else if (currentLevel) {
    fresh->Init(*currentLevel, false);
  }
  // The old one is destroyed only now because Init above may still have read from it.
  if (old) engine::SceneObject::Destroy(&old->GetObject());
  environment = fresh;
}

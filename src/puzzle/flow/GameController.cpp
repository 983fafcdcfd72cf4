/*
 * Two numbers drive the flow: a counter that grows with each level passed, and the actual level,
 * an index into the database. They are equal on the first pass and part once the counter reaches
 * the number of levels, when the actual level is drawn at random. OnStart repairs both, pays a win
 * left owed, and puts the level up behind the start screen; StartGame then brings in the cars. A
 * win is recorded as a debt, and AdvanceProgress clears it while moving both numbers on, after
 * which the next level and its overlays are set up.
 */
#include "src/puzzle/flow/GameController.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Reset.h"
#include "src/common/Counters.h"
#include "src/common/PrefsSettings.h"
#include "src/common/Purse.h"
#include "src/puzzle/flow/FlowSession.h"
#include "src/puzzle/flow/LevelController.h"
#include "src/puzzle/flow/LevelObjectsSpawner.h"
#include "src/puzzle/flow/LevelPoolHandler.h"
#include "src/puzzle/play/CoinsRain.h"
#include "src/puzzle/play/MovableController.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/CameraController.h"
#include "src/puzzle/presentation/GameAudioController.h"
#include "src/puzzle/presentation/UIController.h"
#include "src/store/CarSkinProduct.h"
#include "src/store/EnvironmentSkinProduct.h"
#include "src/store/SkinApplier.h"
#include "src/store/StoreController.h"

using Tarnwick::PrefsSettings;
using Key = Tarnwick::PrefsSettings::Key;

// Set in OnStart, not at creation: until then the asset getters answer null or an empty
// configuration, and PlayingOut answers false.
engine::Ref<GameController> GameController::instance;
// Weak, so a skin chosen here does not keep a store product alive; the getter answers null once
// its owners have let it go.
std::weak_ptr<Tarnwick::CarSkinProduct> GameController::characterSkinProduct;
std::weak_ptr<Tarnwick::EnvironmentSkinProduct> GameController::environmentSkinProduct;
// True from the end of OnStart until StartGame. While it is up the cars are not placed yet, so the
// skin setters leave the lot alone.
bool GameController::startStage = false;
// Raised by FinishLevel and lowered by StartLevelWithTransition or a new OnStart. It is the guard
// that keeps one level from being won twice.
bool GameController::winStage = false;

namespace {

const engine::ResetHook kResetHook{GameController::ResetClassState};
// Play and presentation reach the flow only through the session.
const PuzzleSession::Install kSession{FlowSession()};

struct Budget {
  int level, moves;
};
// Keyed by the actual level, in any order, since the lookup walks the whole table. A level without
// a row has no limit.
constexpr Budget kMoveBudgets[] = {{10, 90}, {15, 100}, {20, 60}, {25, 90}, {31, 120},
                                   {37, 120}, {42, 80}, {49, 120}, {53, 140}};

// The owed win, in the device preference store: the counter and the level of the win, and its coins.
constexpr const char* kOwedWinCounter = "OwedWinLevelCounter";
constexpr const char* kOwedWinLevel = "OwedWinLevelID";
constexpr const char* kOwedWinCoins = "OwedWinCoins";

// Deletes all three keys together, so HasOwedWin, which looks at the coins key alone, cannot find
// half a debt.
void ForgetOwedWin() {
  for (const char* key : {kOwedWinCounter, kOwedWinLevel, kOwedWinCoins}) engine::Prefs::DeleteKey(key);
}

// The product must already be owned by a shared_ptr, or shared_from_this throws. A null product,
// or one of another type than T, gives an empty pointer.
template <class T>
std::weak_ptr<T> SharedAs(Tarnwick::StoreProduct* product) {
  if (!product) return {};
  return std::dynamic_pointer_cast<T>(product->shared_from_this());
}

}  // namespace

void GameController::ResetClassState() {
  instance.Reset();
  characterSkinProduct.reset();
  environmentSkinProduct.reset();
  startStage = false;
  winStage = false;
}

// ---- the move-budget table and the overlay rule ----

int GameController::MoveBudget(int actualLevelId) {
  for (const Budget& b : kMoveBudgets)
    if (b.level == actualLevelId) return b.moves;
  return 0;
}

LevelOverlays GameController::OverlaysFor(int actualLevelId, bool fromNextLevel, bool pastTheLastLevel) {
  LevelOverlays o;
  // Past the last level the panel stays up on every level, move-limited ones too.
  o.modeComplete = fromNextLevel && pastTheLastLevel;
  // The budget is tested first, so a limited level drawn in the random phase keeps its counter.
  // Level 10 reached that way gets 90 moves and the mode-complete panel together.
  if (const int budget = MoveBudget(actualLevelId); budget > 0) {
    o.movesAmount = budget;
    o.movesLeft = true;
    o.inGameTut = o.bossLevelTut = true;
  } else if (o.modeComplete) {
    return o;  // the player has seen every level's hints by now
  } else if (fromNextLevel && actualLevelId == 4) {
    o.inGameTut = o.PoliceCar = true;
  } else if (actualLevelId == 6) {
    o.inGameTut = o.chickTut = true;
  } else if (actualLevelId == 12) {
    o.inGameTut = o.policemanTut = true;
  } else if (actualLevelId == 22) {
    o.inGameTut = o.DiscoManTut = true;
  }
  return o;
}

// Levels are numbered from 0, so with 60 levels the counter 59 is still the first pass and 60 is
// past it. Without a database the answer is false.
bool GameController::PastTheLastLevel() {
  const Tarnwick::LevelDatabase* database = LevelDatabase();
  return database && CurrentLevelId() >= database->LevelsCount();
}

// The move count lives in the touch handler and the rest in the UI; setting both here keeps the
// counter shown and the counter played in step.
void GameController::ApplyOverlays(const LevelOverlays& overlays) {
  UITouchHandler::movesAmount = overlays.movesAmount;
  Tarnwick::UIController::ApplyLevelOverlays(overlays);
}

// ---- progress ----

int GameController::CurrentLevelId() {
  // Clamped on reading as well as on writing, so a damaged save holding -5 reads as 0 even before
  // RepairSavedCounters has run.
  return std::clamp(PrefsSettings::GetIntIfLoaded(Key::CurrentLevelID), 0, kMaxLevelCounter);
}
void GameController::SetCurrentLevelId(int value) {
  PrefsSettings::SetIntIfLoaded(Key::CurrentLevelID, std::clamp(value, 0, kMaxLevelCounter));
}
int GameController::ActualLevelId() { return PrefsSettings::GetIntIfLoaded(Key::ActualLevelID); }
void GameController::SetActualLevelId(int value) { PrefsSettings::SetIntIfLoaded(Key::ActualLevelID, value); }
int GameController::CarsSkinId() { return PrefsSettings::GetIntIfLoaded(Key::CarSkinID); }
void GameController::SetCarsSkinId(int value) { PrefsSettings::SetIntIfLoaded(Key::CarSkinID, value); }
int GameController::EnvironmentSkinId() { return PrefsSettings::GetIntIfLoaded(Key::EnvironmentSkinID); }
void GameController::SetEnvironmentSkinId(int value) { PrefsSettings::SetIntIfLoaded(Key::EnvironmentSkinID, value); }
int GameController::CoinsCount() { return Tarnwick::Purse::Coins(); }
void GameController::SetCoinsCount(int value) { Tarnwick::Purse::SetCoins(value); }

const Tarnwick::LevelDatabase* GameController::LevelDatabase() {
  GameController* gc = instance.Get();
  return gc ? gc->levelDatabase.get() : nullptr;
}

const ::GameConfigurations& GameController::GameConfigurations() {
  // A shared empty configuration, so that the returned reference stays valid when no controller or
  // no asset is there.
  static const ::GameConfigurations kNone;
  GameController* gc = instance.Get();
  return gc && gc->gameConfigurations ? *gc->gameConfigurations : kNone;
}

// The plain pointer does not keep the product alive. Ask again at each use instead of storing it.
Tarnwick::CarSkinProduct* GameController::CharacterSkinProduct() { return characterSkinProduct.lock().get(); }

Tarnwick::EnvironmentSkinProduct* GameController::EnvironmentSkinProduct() {
  return environmentSkinProduct.lock().get();
}

// ---- component ----

void GameController::OnEnable() {
  // The handler keeps an engine reference and tests it before the call, and the token lets
  // OnDisable take off exactly this handler.
  productSelectedToken_ =
      Tarnwick::StoreController::OnProductSelected.Add([self = engine::Ref<GameController>(this)](Tarnwick::StoreProduct& p) {
        if (self) self->OnProductSelected(p);
      });
  // The store reaches the skin setters through these hooks, so they exist only while the
  // controller is enabled.
  Tarnwick::SkinApplier::SetCarSkin = [](Tarnwick::CarSkinProduct& p) { SetCarSkin(p); };
  Tarnwick::SkinApplier::SetEnvironmentSkin = [](Tarnwick::EnvironmentSkinProduct& p) { SetEnvironmentSkin(p); };
}

void GameController::OnDisable() {
  Tarnwick::StoreController::OnProductSelected.Remove(productSelectedToken_);
  productSelectedToken_ = 0;
  Tarnwick::SkinApplier::Clear();
}

void GameController::OnDestroy() {
  // A newer controller may already have registered itself; only the one still registered clears
  // the reference.
  if (instance.Get() == this) instance.Reset();
}

void GameController::OnStart() {
  instance = this;
  using Tarnwick::StoreController;
  using Tarnwick::StoreProductType;
  // The selected skins must be known before LevelController::Init, which builds the environment
  // from the template of the environment skin.
  characterSkinProduct = SharedAs<Tarnwick::CarSkinProduct>(StoreController::GetSelectedProduct(StoreProductType::CharacterSkin));
  environmentSkinProduct =
      SharedAs<Tarnwick::EnvironmentSkinProduct>(StoreController::GetSelectedProduct(StoreProductType::EnvironmentSkin));
  // The counter is repaired first because the repair of the actual level may take its value from
  // it. Both come before the debt is paid, since PayOwedWin compares the debt with them.
  RepairSavedCounters();
  RepairActualLevelId();
  if (levelDatabase) PayOwedWin(*levelDatabase);
  // Read after the debt is paid, so the overlays and the level started below are those of the
  // level moved on to.
  ApplyOverlays(OverlaysFor(ActualLevelId(), false, false));
  LevelController::Init();
  // With the logo the level comes up without cars or obstacles; StartGame spawns them on the first
  // tap.
  StartLevel(ActualLevelId(), true);
  startStage = true;
  winStage = false;
  engine::Screen::SetVSyncCount(1);
}

void GameController::RepairSavedCounters() {
  // The getters already answer within range; writing the answer back puts the file right once.
  for (Key key : {Key::CurrentLevelID, Key::CoinsCountID}) {
    const int saved = PrefsSettings::GetIntIfLoaded(key);
    const int inRange = key == Key::CoinsCountID ? CoinsCount() : CurrentLevelId();
    // Nothing is written for a counter already in range, so a healthy save causes neither a
    // warning nor a write.
    if (saved == inRange) continue;
    engine::Log::Warning(std::string("Saved ") + Tarnwick::PrefsSettings::KeyName(key) + " " + std::to_string(saved) +
                         " is out of range; it is now " + std::to_string(inRange));
    PrefsSettings::SetIntIfLoaded(key, inRange);
  }
}

void GameController::RepairActualLevelId() {
  const Tarnwick::LevelDatabase* database = LevelDatabase();
  const int count = database ? database->LevelsCount() : 0;
  const int actual = ActualLevelId();
  // An empty or missing database gives nothing to choose from, so the saved number is left as it
  // is.
  if (count == 0 || (actual >= 0 && actual < count)) return;
  const int current = CurrentLevelId();
  // Still within the first pass through the database: the counter names the level. Past it,
  // the player is in the random phase anyway.
  const int repaired = current >= 0 && current < count ? current : engine::Random::Range(0, count);
  engine::Log::Warning("Saved level " + std::to_string(actual) + " is not in the database of " + std::to_string(count) +
                       " levels; playing level " + std::to_string(repaired));
  SetActualLevelId(repaired);
}

// ---- flow ----

void GameController::StartGame() {
  // Only the start screen starts play: a second start would place the level's cars once more
  // over the ones already driving.
  if (!startStage) return;
  // Lowered before anything is spawned, so a second tap is turned away by the test above.
  startStage = false;
  LevelController::LoadObstaclesAndCars();
  LevelController::OfferSkip();
  if (const Tarnwick::Level* level = LevelController::CurrentLevel()) CameraController::ChangeAngleToGamePosition(*level);
  // The level keeps its own move budget and hints; only the panel is added.
  if (PastTheLastLevel()) Tarnwick::UIController::ShowModeComplete();
}

void GameController::NextLevel(bool withTransition) {
  CalculateNextLevel(withTransition);
  // The overlays are chosen after the advance, so both the level and the past-the-last test are
  // those of the level just started.
  ApplyOverlays(OverlaysFor(ActualLevelId(), true, PastTheLastLevel()));
}

void GameController::CalculateNextLevel(bool withTransition) {
  AdvanceProgress(LevelDatabase());
  UITouchHandler::SetCanReplay(false);
  if (withTransition) {
    StartLevelWithTransition(ActualLevelId());
  } else {
    // While the start screen is still up the new level keeps its logo and waits for the tap;
    // otherwise its cars are placed at once.
    StartLevel(ActualLevelId(), startStage);
  }
}

// Changes the saved numbers only, which lets PayOwedWin use it at start-up before any level exists
// in the scene. The counter moves first because it decides how the next actual level is found.
void GameController::AdvanceProgress(const Tarnwick::LevelDatabase* levels) {
  ForgetOwedWin();
  const int count = levels ? levels->LevelsCount() : 0;
  // At the top of its range the counter stays put: the sum saturates and the setter clamps it back
  // to kMaxLevelCounter.
  SetCurrentLevelId(SaturatingAdd(CurrentLevelId(), 1));
  // With 60 levels, going from 58 to 59 plays level 59; going from 59 to 60 leaves the first pass
  // and draws at random.
  if (CurrentLevelId() < count) {
    SetActualLevelId(CurrentLevelId());
  } else if (count >= 2) {
    const int previous = ActualLevelId();
    // Drawn again until it differs from the level just played. The loop can end only because there
    // are at least two levels to draw from.
    int next = previous;
    while (next == previous) next = engine::Random::Range(0, count);
    SetActualLevelId(next);
  } else {
    // A single level has no other level to draw: it is played again.
    SetActualLevelId(0);
  }
}

void GameController::OweWin(int coins) {
  // Without loaded settings the counter and level read here would not be those of the save, and
  // the debt would not match at the next start.
  if (!PrefsSettings::IsLoaded()) return;
  engine::Prefs::SetInt(kOwedWinCounter, CurrentLevelId());
  engine::Prefs::SetInt(kOwedWinLevel, ActualLevelId());
  engine::Prefs::SetInt(kOwedWinCoins, std::max(coins, 0));
  // Now, not at the end of the frame: the panel may be the last thing the process does.
  engine::Prefs::Save();
}

bool GameController::HasOwedWin() { return engine::Prefs::HasKey(kOwedWinCoins); }

void GameController::PayOwedWin(const Tarnwick::LevelDatabase& levels) {
  // Without the settings there is nothing to pay into yet: the debt waits for them.
  if (!HasOwedWin() || !PrefsSettings::IsLoaded()) return;
  // The default of -1 cannot equal the counter, which is at least 0, so a debt missing its counter
  // is dropped and not paid.
  const int counter = engine::Prefs::GetInt(kOwedWinCounter, -1);
  const int level = engine::Prefs::GetInt(kOwedWinLevel, -1);
  const int coins = std::max(engine::Prefs::GetInt(kOwedWinCoins), 0);
  // Both numbers must match. The counter alone is not enough, because in the random phase it says
  // nothing about which level was won.
  if (counter != CurrentLevelId() || level != ActualLevelId()) {
    engine::Log::Warning("A win owed for level " + std::to_string(level) + " does not match the saved level " +
                         std::to_string(ActualLevelId()) + "; it is dropped");
    ForgetOwedWin();
    return;
  }
  engine::Log::Info("The win of level " + std::to_string(level) + " left on its panel is paid: " + std::to_string(coins) +
                    " coins");
  // The pay, the advance and the debt forgotten go to the file in one save.
  Tarnwick::Purse::Collect(coins);
  // This also deletes the debt, so a second call finds nothing to pay.
  AdvanceProgress(&levels);
  engine::Prefs::Save();
}

// An unknown level is logged and nothing changes: the level on screen, its camera and its label
// stay.
void GameController::StartLevel(int levelId, bool withLogo) {
  const Tarnwick::LevelDatabase* database = LevelDatabase();
  const Tarnwick::Level* level = database ? database->GetLevel(levelId) : nullptr;
  if (!level) {
    engine::Log::Error("No puzzle level " + std::to_string(levelId) + " to start");
    return;
  }
  if (withLogo) {
    LevelController::InitLevelWithLogo(*level);
  } else {
    LevelController::InitLevel(*level);
  }
  CameraController::Init(*level);
  // The label follows the counter, not the database index, so it keeps rising in the random phase.
  Tarnwick::UIController::SetLevel(CurrentLevelId());
}

void GameController::StartLevelWithTransition(int levelId) {
  const Tarnwick::LevelDatabase* database = LevelDatabase();
  const Tarnwick::Level* level = database ? database->GetLevel(levelId) : nullptr;
  if (!level) {
    engine::Log::Error("No puzzle level " + std::to_string(levelId) + " to start");
    return;
  }
  LevelController::InitLevelWithTransition(*level);
  Tarnwick::UIController::SetLevel(CurrentLevelId());
  // The win stage ends only here, once the next level is coming in, so PlayingOut stays true for
  // as long as the win panel is up.
  winStage = false;
}

// Ties the counter to the actual level again: from counter 75 and level 12 both become 11, which
// leaves the random phase. At level 0 the same level is started again.
void GameController::PreviousLevel() {
  if (ActualLevelId() >= 1) {
    SetActualLevelId(ActualLevelId() - 1);
    SetCurrentLevelId(ActualLevelId());
  }
  StartLevel(ActualLevelId(), startStage);
}

void GameController::FirstLevel() {
  SetActualLevelId(0);
  SetCurrentLevelId(0);
  StartLevel(0, startStage);
}

// The lot is emptied before the numbers change, because this can be called in the middle of play
// with cars still on the road.
void GameController::PrevLevelDev() {
  LevelPoolHandler::ReturnObstaclesToPool();
  LevelPoolHandler::ReturnMovablesToPool();
  LevelObjectsSpawner::DisableMovables();
  PreviousLevel();
}

void GameController::FirstLevelDev() {
  LevelPoolHandler::ReturnObstaclesToPool();
  LevelPoolHandler::ReturnMovablesToPool();
  LevelObjectsSpawner::DisableMovables();
  FirstLevel();
}

void GameController::NextLevelDev() {
  LevelPoolHandler::ReturnObstaclesToPool();
  LevelPoolHandler::ReturnMovablesToPool();
  LevelObjectsSpawner::DisableMovables();
  NextLevel(false);
}

// Inactive cars in the list are passed over, so a pooled object that still carries a moving flag
// does not hold things up.
bool GameController::PlayingOut() {
  if (!instance) return false;
  if (winStage || CoinsRain::CoinsFalling() > 0) return true;
  for (int i = 0; i < LevelObjectsSpawner::MovablesCount(); ++i) {
    const MovableController* car = LevelObjectsSpawner::GetCar(i);
    if (car && car->GetObject().ActiveInHierarchy() && (car->IsMoving() || car->IsFinishing())) return true;
  }
  return false;
}

void GameController::FinishLevel() {
  winStage = true;
  Tarnwick::GameAudioController::VibrateLevelFinish();
}

void GameController::SkipLevel() {
  // A level finishes once: a skip (a rewarded video that lands late) after the last car already
  // won it has nothing left to finish.
  if (winStage) return;
  // A skip leaves cars on the lot, unlike a win by play, so they are hidden here;
  // LevelController::FinishLevel hides the obstacles only.
  if (GameController* gc = instance.Get()) gc->StartRoutine(LevelObjectsSpawner::HideBounceCars());
  LevelController::FinishLevel();
  FinishLevel();
  // A skip can come from the game-over panel, so the panels are swapped back after the win is set
  // up.
  if (Tarnwick::UIController* ui = Tarnwick::UIController::Instance()) {
    if (ui->gameOverPanel) ui->gameOverPanel->SetActive(false);
    if (ui->mainMenuPanel) ui->mainMenuPanel->SetActive(true);
  }
}

void GameController::ReplayLevel() {
  // A press during a running replay does not start another one, but the move budget below is still
  // refilled.
  if (!LevelController::isReplaying) LevelController::ReplayLevel();
  if (const int budget = MoveBudget(ActualLevelId()); budget > 0) UITouchHandler::movesAmount = budget;
}

void GameController::RestartAfterLoss() {
  // Neither progress number changes. The overlays follow because the loss set the move count to 0:
  // on level 20 this brings it back to 60.
  if (const Tarnwick::Level* level = LevelController::CurrentLevel()) LevelController::InitLevelWithTransition(*level);
  ApplyOverlays(OverlaysFor(ActualLevelId(), false, false));
}

void GameController::SetCarSkin(Tarnwick::CarSkinProduct& product) {
  characterSkinProduct = SharedAs<Tarnwick::CarSkinProduct>(&product);
  SetCarsSkinId(product.ID());
  // The pools hold cars of the old skin, so they are rebuilt before any car is spawned again. The
  // product must be recorded by then.
  LevelPoolHandler::DeleteMovablesPools();
  LevelPoolHandler::InitMovablePools();
  // On the start screen, or with no car left, there is nothing to replace; the next spawn takes
  // the new skin from the pools.
  if (!startStage && !LevelObjectsSpawner::IsMovablesEmpty()) LevelObjectsSpawner::SpawnCars(true);
}

void GameController::SetEnvironmentSkin(Tarnwick::EnvironmentSkinProduct& product) {
  environmentSkinProduct = SharedAs<Tarnwick::EnvironmentSkinProduct>(&product);
  SetEnvironmentSkinId(product.ID());
  // Comes after the product is recorded, since the new environment is built from the skin that
  // EnvironmentSkinProduct answers.
  LevelController::ResetEnvironment();
  LevelPoolHandler::DeleteObstaclePools();
  LevelPoolHandler::InitObstaclePools();
  if (!startStage && !LevelObjectsSpawner::IsMovablesEmpty()) LevelObjectsSpawner::SpawnObstacles(true);
}

// Both the type tag and the real class must agree before a skin is applied; other kinds of product
// are ignored.
void GameController::OnProductSelected(Tarnwick::StoreProduct& product) {
  switch (product.Type()) {
    case Tarnwick::StoreProductType::CharacterSkin:
      if (auto* car = dynamic_cast<Tarnwick::CarSkinProduct*>(&product)) SetCarSkin(*car);
      break;
    case Tarnwick::StoreProductType::EnvironmentSkin:
      if (auto* environment = dynamic_cast<Tarnwick::EnvironmentSkinProduct*>(&product)) SetEnvironmentSkin(*environment);
      break;
  }
}

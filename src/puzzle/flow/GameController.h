// The puzzle's game flow: reads the persisted progress on scene start, decides which level of the
// database is played next, asks the level controller to build, rebuild or finish it, switches the
// per-level overlays, keeps the coin balance and applies skin changes coming from the store.
// Almost everything is class-wide; the component holds the two data assets, runs the routines
// and listens to the store's selection event.
#pragma once
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "src/puzzle/core/GameConfigurations.h"
#include "src/puzzle/core/LevelDatabase.h"
#include "src/puzzle/core/LevelOverlays.h"

namespace Tarnwick {
class CarSkinProduct;
class EnvironmentSkinProduct;
class StoreProduct;
}  // namespace Tarnwick

class GameController : public engine::Component {
 public:
  // Set before the scene's first frame.
  std::shared_ptr<const Tarnwick::LevelDatabase> levelDatabase;
  std::shared_ptr<const ::GameConfigurations> gameConfigurations;

  // The overlays a level switches on, by the actual level number. The rule never switches an
  // overlay off except the moves-left counter. `fromNextLevel` adds the two cases only an advance shows: once every level of the database
  // has been played (`pastTheLastLevel`) the mode-complete panel instead of a level's hints, and
  // level 4's hint.
  static LevelOverlays OverlaysFor(int actualLevelId, bool fromNextLevel, bool pastTheLastLevel);

  // The move budget of a limited-moves level; 0 for every other level.
  static int MoveBudget(int actualLevelId);
  static bool HasMoveBudget(int actualLevelId) { return MoveBudget(actualLevelId) > 0; }
  // Every level of the database has been played once: the levels come in random order now.
  static bool PastTheLastLevel();

  static GameController* Instance() { return instance.Get(); }
  static bool StartStage() { return startStage; }
  static bool WinStage() { return winStage; }
  // The player is watching the level play out: the win panel is up, a car of the lot is still
  // moving or driving off, or coins of the win are still falling. Nothing may open over it (the
  // level-end interstitial waits). False while no puzzle scene runs.
  static bool PlayingOut();

  // Progress, straight through the settings store (every write is persisted at once). What a
  // save holds is taken within range: coins 0 and up, the level counter 0..kMaxLevelCounter (its
  // displayed number, one more, still fits); sums saturate instead of wrapping round.
  static constexpr int kMaxLevelCounter = INT_MAX - 1;
  static int CurrentLevelId();
  static void SetCurrentLevelId(int value);
  static int ActualLevelId();
  static void SetActualLevelId(int value);
  static int CarsSkinId();
  static void SetCarsSkinId(int value);
  static int EnvironmentSkinId();
  static void SetEnvironmentSkinId(int value);
  static int CoinsCount();
  static void SetCoinsCount(int value);

  // The running controller's assets; null (and an empty configuration) without a controller.
  static const Tarnwick::LevelDatabase* LevelDatabase();
  static const ::GameConfigurations& GameConfigurations();
  static Tarnwick::CarSkinProduct* CharacterSkinProduct();
  static Tarnwick::EnvironmentSkinProduct* EnvironmentSkinProduct();

  static void StartGame();
  static void NextLevel(bool withTransition);
  static void CalculateNextLevel(bool withTransition);
  static void PreviousLevel();
  static void FirstLevel();
  static void PrevLevelDev();
  static void FirstLevelDev();
  static void NextLevelDev();
  static void StartLevel(int levelId, bool withLogo);
  static void StartLevelWithTransition(int levelId);
  static void FinishLevel();
  // The win just shown is owed until the panel's tap (or Home) pays it and moves on: the level
  // won and its coins are saved now, so that a process killed on the panel still gets them. The
  // advance that follows the tap forgets the debt in the same save as the pay.
  static void OweWin(int coins);
  // Whether a killed process left a win owed in the device preference store.
  static bool HasOwedWin();
  // At start-up, as soon as the saved progress is loaded: a win left owed by a killed process is
  // paid and the level moves on (within `levels`) as the tap would have, in one save. A debt for
  // another level than the one saved is dropped; one found before the settings load is kept.
  static void PayOwedWin(const Tarnwick::LevelDatabase& levels);
  static void SkipLevel();
  static void ReplayLevel();
  // The game-over panel's replay: the same level again, with its move budget and hints.
  static void RestartAfterLoss();
  static void SetCarSkin(Tarnwick::CarSkinProduct& product);
  static void SetEnvironmentSkin(Tarnwick::EnvironmentSkinProduct& product);

  void OnProductSelected(Tarnwick::StoreProduct& product);

  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnDestroy() override;
  const char* TypeName() const override { return "GameController"; }

  static void ResetClassState();

 private:
  static void ApplyOverlays(const LevelOverlays& overlays);
  // The counters moved on past the level being played, the owed win forgotten; nothing started.
  static void AdvanceProgress(const Tarnwick::LevelDatabase* levels);
  // A persisted level number outside the database (one that shrank between versions, or a
  // damaged store) is replaced by a playable one before anything reads it.
  static void RepairActualLevelId();
  // Coins and the level counter saved out of range are written back within it.
  static void RepairSavedCounters();

  int productSelectedToken_ = 0;

  static engine::Ref<GameController> instance;
  static std::weak_ptr<Tarnwick::CarSkinProduct> characterSkinProduct;
  static std::weak_ptr<Tarnwick::EnvironmentSkinProduct> environmentSkinProduct;
  static bool startStage;
  static bool winStage;
};

// The lifecycle of the level on screen: holds the current level and the environment around it,
// builds a level behind the start panel, at once or with a transition from the previous one,
// finishes it as won or lost, replays it, pays the coin reward through the win panel and keeps
// cars that drive to the same finish apart. Every operation is class-wide; the component runs the
// timed routines.
#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "src/common/Types.h"
#include "src/puzzle/core/Level.h"
#include "src/puzzle/session/PuzzleSession.h"

namespace engine {
class Transform;
}
class EnvironmentController;
class MovableController;

class LevelController : public engine::Component {
 public:
  using LossReason = PuzzleSession::LossReason;

  static LevelController* Instance() { return instance.Get(); }
  static EnvironmentController* Environment() { return environment.Get(); }
  static const Tarnwick::Level* CurrentLevel() { return currentLevel; }

  // True while the replay routine runs; the routine runs on the scene's controller and ends with
  // it, and so does this.
  static inline bool isReplaying = false;
  static inline engine::RoutineHandle replayRoutine{};
  // Level ends counted towards the first interstitial advert; 0 when the app starts.
  static inline int adServingCounter = 0;
  // A skip paid by a watched video starts the count again.
  static void SkipPaidByVideo();

  // The coins a won level pays: 2 per car, at least 14 and at most 24, plus one on an odd counter
  // at either bound.
  static int CoinReward(int carCount, int currentLevelId);

  static void Init();
  static void InitLevelWithLogo(const Tarnwick::Level& level);
  static void InitLevel(const Tarnwick::Level& level);
  static void InitLevelWithTransition(const Tarnwick::Level& level);
  static void LoadObstaclesAndCars();
  // Slides the skip button in, except on a tutorial's level (it would slide out again once the
  // tutorial starts).
  static void OfferSkip();
  // Seconds from the pop-in of the current level until input comes back: a second, or until the
  // last car and obstacle has grown to full size.
  static float InputDelay();
  static void MovableFinished(MovableController& movable);
  static void FinishLevel();
  static void FinishLevelGameOver(LossReason reason);
  static engine::Routine GameOverDelay(LossReason reason);
  static void ReplayLevel();
  static engine::Routine ReplayLevelRoutine();
  static Vec3 GetFinishPosition(const engine::Transform* road);
  static bool IsOtherFinishingMovableClose(const MovableController& current);
  static void ResetEnvironment();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  const char* TypeName() const override { return "LevelController"; }
  const engine::InvokeTable* Invokables() const override;

  static void ResetClassState();

 private:
  // Input back on and the tutorial of the level started, one second after a level became playable.
  void EnableInput();
  // Both finish paths end with the advert hand-off.
  static void CountLevelEndForAdverts();
  static EnvironmentController* InstantiateEnvironment();

  static engine::Ref<LevelController> instance;
  static engine::Ref<EnvironmentController> environment;
  static const Tarnwick::Level* currentLevel;
};

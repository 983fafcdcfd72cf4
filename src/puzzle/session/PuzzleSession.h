// The one way play and presentation reach the level being played: what they may ask of it and
// what they tell it happened. They include this and never the conductors in flow/; the flow
// answers every call (flow/FlowSession.cpp) and installs its answers once for the whole process.
//
// Without the flow in the program nothing is being played: no level, no cars, every event lost.
#pragma once
#include <nlohmann/json.hpp>

#include "src/common/Types.h"

namespace engine {
class Transform;
}
namespace Tarnwick {
class Level;
}
class EnvironmentController;
class MovableController;
class GameConfigurations;

class PuzzleSession {
 public:
  // Why a level was lost; the game-over panel tells the player.
  enum class LossReason { OutOfMoves, Granny };

  virtual ~PuzzleSession() = default;

  // The flow's answers, or the empty session while no flow is installed.
  static PuzzleSession& Current();

  // Installs `session` for the rest of the process; one at namespace scope of the flow:
  //   const PuzzleSession::Install kSession{FlowSession()};
  class Install {
   public:
    explicit Install(PuzzleSession& session);
  };

  // ---- the level being played ----
  virtual const Tarnwick::Level* Level() const { return nullptr; }
  // Its number in the level database; also where the random phase took it.
  virtual int LevelNumber() const { return 0; }
  // The moves it allows; 0 when it has no move budget.
  virtual int MoveBudget() const { return 0; }
  virtual EnvironmentController* Environment() const { return nullptr; }
  virtual const GameConfigurations& Configurations() const;
  // The start panel waits for the first tap.
  virtual bool AtStart() const { return false; }
  // The level is won: the win panel waits for its tap.
  virtual bool AtWin() const { return false; }

  // ---- its cars ----
  // The cars on the lot, in spawn order; `index` below CarsCount().
  virtual int CarsCount() const { return 0; }
  virtual MovableController* Car(int /*index*/) const { return nullptr; }
  // The car placed from entry `index` of the level's car list, also once it has left.
  virtual MovableController* CarOfEntry(int /*index*/) const { return nullptr; }
  // Only `car` may be pressed (none, when it is not on the lot); ResetInteractables frees them all.
  virtual void SetInteractables(const MovableController* /*car*/) {}
  virtual void ResetInteractables() {}
  // Where a car leaving along `road` ends up.
  virtual Vec3 FinishPosition(const engine::Transform* /*road*/) const { return {}; }
  // Another car driving off along the same road is close enough ahead that `car` must wait.
  virtual bool OtherCarFinishingClose(const MovableController& /*car*/) const { return false; }
  // The cars and obstacles as they stand, as the state dump lists them.
  virtual nlohmann::json Lot() const { return {}; }

  // ---- what happened ----
  // A car has driven off the lot to its finish.
  virtual void CarFinished(MovableController& /*car*/) {}
  virtual void LevelLost(LossReason /*reason*/) {}
  // The first tap on the start panel.
  virtual void StartTap() {}
  // The win is paid: on to the next level.
  virtual void NextLevel(bool /*withTransition*/) {}
  // The buttons of the level's panels.
  virtual void Replay() {}
  virtual void RestartAfterLoss() {}
  virtual void Skip() {}
  // A watched video pays the skip: the advert count starts again.
  virtual void SkipPaidByVideo() {}
  // The developer panel's level buttons.
  virtual void FirstLevelDev() {}
  virtual void PreviousLevelDev() {}
  virtual void NextLevelDev() {}
};

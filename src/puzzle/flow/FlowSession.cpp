/*
 * Answers holds no state of its own: every override is one static call, so an answer is whatever
 * the conductors hold at that moment. Questions about progress and stage go to GameController,
 * questions about the lot to LevelObjectsSpawner, and the environment and the end of a level to
 * LevelController. Callers see just the PuzzleSession interface, so play and presentation need no
 * include from the flow.
 */
#include "src/puzzle/flow/FlowSession.h"

#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/LevelController.h"
#include "src/puzzle/flow/LevelObjectsSpawner.h"
#include "src/puzzle/flow/PuzzleProbe.h"

namespace {

class Answers final : public PuzzleSession {
 public:
  const Tarnwick::Level* Level() const override { return LevelController::CurrentLevel(); }
  int LevelNumber() const override { return GameController::ActualLevelId(); }
  // The budget is looked up by the actual level, not by the running counter, because in the random
  // phase the two differ.
  int MoveBudget() const override { return GameController::MoveBudget(GameController::ActualLevelId()); }
  EnvironmentController* Environment() const override { return LevelController::Environment(); }
  const GameConfigurations& Configurations() const override { return GameController::GameConfigurations(); }
  bool AtStart() const override { return GameController::StartStage(); }
  bool AtWin() const override { return GameController::WinStage(); }

  int CarsCount() const override { return LevelObjectsSpawner::MovablesCount(); }
  MovableController* Car(int index) const override { return LevelObjectsSpawner::GetCar(index); }
  MovableController* CarOfEntry(int index) const override { return LevelObjectsSpawner::CarOfEntry(index); }
  void SetInteractables(const MovableController* car) override { LevelObjectsSpawner::SetInteractables(car); }
  void ResetInteractables() override { LevelObjectsSpawner::ResetInteractables(); }
  Vec3 FinishPosition(const engine::Transform* road) const override { return LevelController::GetFinishPosition(road); }
  bool OtherCarFinishingClose(const MovableController& car) const override {
    return LevelController::IsOtherFinishingMovableClose(car);
  }
  nlohmann::json Lot() const override { return PuzzleProbe::Lot(); }

  void CarFinished(MovableController& car) override { LevelController::MovableFinished(car); }
  // A loss goes to the level controller alone: the game controller's win stage stays down, which
  // is what lets a later Skip still finish the level.
  void LevelLost(LossReason reason) override { LevelController::FinishLevelGameOver(reason); }
  void StartTap() override { GameController::StartGame(); }
  void NextLevel(bool withTransition) override { GameController::NextLevel(withTransition); }
  void Replay() override { GameController::ReplayLevel(); }
  void RestartAfterLoss() override { GameController::RestartAfterLoss(); }
  void Skip() override { GameController::SkipLevel(); }
  void SkipPaidByVideo() override { LevelController::SkipPaidByVideo(); }
  void FirstLevelDev() override { GameController::FirstLevelDev(); }
  void PreviousLevelDev() override { GameController::PrevLevelDev(); }
  void NextLevelDev() override { GameController::NextLevelDev(); }
};

}  // namespace

PuzzleSession& FlowSession() {
  // Built on first use, since GameController.cpp asks for it during static initialization, when
  // the order between source files is not fixed.
  static Answers answers;
  return answers;
}

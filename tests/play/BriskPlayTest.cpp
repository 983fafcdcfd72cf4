// The shipped boss levels played as a quick player plays them: the solver's shortest sequence,
// swiped through the pointer one swipe after another at a fixed pace, without waiting for the
// cars to settle. The game has to agree with the solver, so every pace clears the lot within
// the level's move budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "content/PuzzleScene.h"
#include "src/common/DataFile.h"
#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/core/LevelSolver.h"
#include "src/puzzle/core/LotInPlay.h"
#include "src/puzzle/core/Placement.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/PuzzleProbe.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "tests/support/PuzzleSceneFixture.h"
#include "tests/support/SolverSwipe.h"

namespace {

struct Pace {
  int level;
  float secondsBetweenSwipes;
};

class BriskPlayer : public puzzle_scene::PuzzleSceneTest {
 protected:
  // Plays `plan` swipe after swipe with `pace` seconds between swipes, then lets the lot settle.
  void PlayBriskly(const std::vector<Tarnwick::SolverMove>& plan, float pace) {
    const int gap = std::max(0, static_cast<int>(pace * 60.f + 0.5f) - 3);
    for (size_t i = 0; i < plan.size(); ++i) {
      const Tarnwick::SolverMove& m = plan[i];
      ASSERT_TRUE(puzzle_scene::SwipeMove(m)) << "swipe " << i << ": car " << m.car << " is no longer on the lot ("
                                          << ActiveCars() << " cars left)";
      Run(gap);
    }
    for (int second = 0; second < 20 && !GameController::WinStage(); ++second) RunSeconds(1.f);
  }
};

class BriskPlay : public BriskPlayer, public ::testing::WithParamInterface<Pace> {};

std::vector<int> BossLevels() {
  std::vector<int> bosses;
  for (int i = 0; i < content::PuzzleLevels()->LevelsCount(); ++i)
    if (GameController::HasMoveBudget(i)) bosses.push_back(i);
  return bosses;
}

std::vector<Pace> Paces() {
  std::vector<Pace> out;
  for (int level : BossLevels())
    for (float s : {0.1f, 0.25f, 0.5f}) out.push_back({level, s});
  return out;
}

// The level document turned over: `mirror` bit 0 flips it left to right, bit 1 top to bottom.
nlohmann::json Mirrored(nlohmann::json doc, int mirror, const Tarnwick::LevelDatabase& kinds) {
  const int w = doc["size"][0].get<int>(), h = doc["size"][1].get<int>();
  auto sorted = [](std::vector<GridCell> cells) {
    std::vector<std::pair<int, int>> out;
    for (GridCell c : cells) out.emplace_back(c.x, c.y);
    std::sort(out.begin(), out.end());
    return out;
  };
  for (const char* list : {"movableObjects", "obstacles"})
    for (auto& e : doc[list]) {
      const std::string kind = e["kind"].get<std::string>();
      const GridCell size = std::string(list) == "obstacles" ? kinds.FindObstacle(kind)->Size() : kinds.FindMovableObject(kind)->Size();
      std::vector<GridCell> cells = Tarnwick::CoveredCells(size, {e["position"][0].get<int>(), e["position"][1].get<int>()}, e["angle"].get<int>());
      for (GridCell& c : cells) c = {mirror & 1 ? w - 1 - c.x : c.x, mirror & 2 ? h - 1 - c.y : c.y};
      const auto want = sorted(cells);
      // The car faces the mirrored way; the placement that covers the mirrored cells.
      int angle = e["angle"].get<int>();
      if (mirror & 1) angle = (360 - angle) % 360;
      if (mirror & 2) angle = (540 - angle) % 360;
      bool found = false;
      for (int turn : {0, 180, 90, 270})
        for (int x = -3; x < w + 3 && !found; ++x)
          for (int y = -3; y < h + 3 && !found; ++y)
            if (!found && sorted(Tarnwick::CoveredCells(size, {x, y}, (angle + turn) % 360)) == want)
              e["position"] = {x, y}, e["angle"] = (angle + turn) % 360, found = true;
    }
  return doc;
}

// Play as a quick player plays: every car that can leave, in random order, and the solver's
// partway swipe where none can. Empty when the lot does not clear that way.
std::vector<Tarnwick::SolverMove> ExitsInRandomOrder(const Tarnwick::Level& level, uint32_t seed) {
  std::mt19937 rng(seed);
  const Tarnwick::LotModel model(level);
  Tarnwick::LotModel::State state = model.Start();
  auto empty = [&] { return std::all_of(state.begin(), state.end(), [](uint8_t v) { return v == Tarnwick::LotModel::kGone; }); };
  std::vector<Tarnwick::SolverMove> swipes;
  while (!empty() && swipes.size() < 1000) {
    std::vector<Tarnwick::SolverMove> exits;
    for (int car : model.FreeCars(state))
      for (auto d : {Tarnwick::SolverDirection::Right, Tarnwick::SolverDirection::Left, Tarnwick::SolverDirection::Up,
                     Tarnwick::SolverDirection::Down})
        if (const auto o = model.Apply(state, {car, d}); model.AlongAxis(car, d) && o.leaves && !o.hitsGranny) exits.push_back({car, d});
    Tarnwick::SolverMove move;
    if (!exits.empty()) {
      move = exits[std::uniform_int_distribution<size_t>(0, exits.size() - 1)(rng)];
    } else {
      const Tarnwick::SolveResult r = Tarnwick::SolveState(model, state);
      if (!r.solved || r.moves.empty()) return {};
      move = r.moves[0];
    }
    swipes.push_back(move);
    state = model.Apply(state, move).next;
  }
  return empty() ? swipes : std::vector<Tarnwick::SolverMove>{};
}

}  // namespace

TEST_P(BriskPlay, TheShortestSequenceClearsTheBossWithinItsBudget) {
  const auto [levelId, pace] = GetParam();
  const auto levels = content::PuzzleLevels();
  const Tarnwick::SolveResult plan = Tarnwick::SolveLevel(*levels->GetLevel(levelId));
  ASSERT_TRUE(plan.solved) << plan.problem;
  const int budget = GameController::MoveBudget(levelId);
  ASSERT_LT(plan.minMoves, budget);

  ASSERT_NO_FATAL_FAILURE(PlayShippedLevel(levelId));
  ASSERT_EQ(UITouchHandler::movesAmount, budget);

  ASSERT_NO_FATAL_FAILURE(PlayBriskly(plan.moves, pace));
  EXPECT_TRUE(GameController::WinStage()) << ActiveCars() << " cars left on the lot, "
                                          << UITouchHandler::movesAmount << " moves left";
  EXPECT_EQ(UITouchHandler::movesAmount, budget - plan.minMoves);
}

// Car 0 lies across row 2 at the right edge and leaves to the left; car 1 stands in column 1 below
// that row and, swiped up, stops under the cone at (1, 1), in row 2. Swiped a tenth of a second
// after car 0, car 1 reaches row 2 first: it must not stop in the way of the car already leaving,
// but hold back until it has gone by, and end where the solver puts it.
TEST_F(BriskPlayer, ACarSwipedAcrossTheWayOfALeavingCarLetsItGoBy) {
  const Tarnwick::Level& level =
      AddLevel({9, 6}, {{"car_1x2", {8, 2}, 90}, {"car_1x2", {1, 4}, 0}}, {{"cone_1x1", {1, 1}}});
  Start();
  Play();
  UITouchHandler::SetEnabled(true);
  const std::vector<Tarnwick::SolverMove> swipes = {{0, Tarnwick::SolverDirection::Left}, {1, Tarnwick::SolverDirection::Up}};
  ASSERT_NO_FATAL_FAILURE(PlayBriskly(swipes, 0.1f));
  RunSeconds(3.f);
  const Tarnwick::LotInPlay game = Tarnwick::LotFromDump(level, PuzzleProbe::Lot());
  const Tarnwick::LotInPlay model = Tarnwick::LotAfterSwipes(level, swipes);
  ASSERT_EQ(model.state[0], Tarnwick::LotModel::kGone);
  EXPECT_EQ(game.state, model.state) << "car 0 at " << int(game.state[0]) << ", car 1 at " << int(game.state[1]);
  // And the lot still clears: car 1 down and out.
  ASSERT_TRUE(puzzle_scene::SwipeMove({1, Tarnwick::SolverDirection::Down}));
  RunSeconds(3.f);
  EXPECT_TRUE(GameController::WinStage());
}

// On a lot of 162 cars the pop-in lasts over two seconds. A car swiped as soon as input is back,
// the last to pop in, leaves by the road; swiped while it still grew, its collider met no road
// and it drove on off the lot for good, so that the level could never be won.
TEST_F(BriskPlayer, TheLastCarToPopInLeavesWhenSwipedAsSoonAsInputIsBack) {
  std::vector<puzzle_scene::Placed> cars;
  for (int x = 0; x < 18; ++x)
    for (int y = 0; y < 18; y += 2) cars.push_back({"car_1x2", {x, y}, 0});
  AddLevel({18, 18}, cars);
  Start();
  RunSeconds(4.f);  // the title is in; the player taps
  GameController::StartGame();
  for (int frame = 0; frame < 600 && !UITouchHandler::Enabled(); ++frame) Run(1);
  ASSERT_TRUE(UITouchHandler::Enabled());
  const int last = static_cast<int>(cars.size()) - 1;  // at the bottom of the last column
  ASSERT_TRUE(puzzle_scene::SwipeMove({last, Tarnwick::SolverDirection::Down}));
  RunSeconds(4.f);
  const nlohmann::json car = PuzzleProbe::Dump()["cars"][static_cast<size_t>(last)];
  EXPECT_FALSE(car["active"].get<bool>()) << car.dump();
}

INSTANTIATE_TEST_SUITE_P(Bosses, BriskPlay, ::testing::ValuesIn(Paces()), [](const auto& info) {
  return "level" + std::to_string(info.param.level) + "_" + std::to_string(static_cast<int>(info.param.secondsBetweenSwipes * 1000)) + "ms";
});

// A designer's check of a folder of level files (LOTWHIRL_BRISK_LOTS, skipped without it), each
// played at LOTWHIRL_BRISK_PACE seconds between swipes (0.1 by default): the solver's shortest
// sequence, or with LOTWHIRL_BRISK_SHUFFLE=SEED the cars that can leave in random order; with
// LOTWHIRL_BRISK_MIRRORS set, each level also flipped three ways. Every lot must be won.
TEST_F(BriskPlayer, LevelFilesOfAFolder) {
  const char* folder = std::getenv("LOTWHIRL_BRISK_LOTS");
  if (!folder) GTEST_SKIP() << "no LOTWHIRL_BRISK_LOTS";
  const float pace = std::getenv("LOTWHIRL_BRISK_PACE") ? std::strtof(std::getenv("LOTWHIRL_BRISK_PACE"), nullptr) : 0.1f;
  const char* shuffle = std::getenv("LOTWHIRL_BRISK_SHUFFLE");
  const int mirrors = std::getenv("LOTWHIRL_BRISK_MIRRORS") ? 4 : 1;
  const auto shipped = content::PuzzleLevels();
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  int won = 0, played = 0;
  for (const auto& file : files)
    for (int mirror = 0; mirror < mirrors; ++mirror) {
      const std::string label = file.filename().string() + (mirror ? " flipped " + std::to_string(mirror) : "");
      // The shipped kinds, in their order (the pools follow it), with this one level.
      std::vector<std::shared_ptr<const ::MovableObject>> cars;
      std::vector<std::shared_ptr<const ::Obstacle>> obstacles;
      for (int i = 0; i < shipped->MovableObjectsCount(); ++i) cars.push_back(shipped->FindMovableObject(shipped->GetMovableObject(i)->Key()));
      for (int i = 0; i < shipped->ObstaclesCount(); ++i) obstacles.push_back(shipped->FindObstacle(shipped->GetObstacle(i)->Key()));
      auto db = std::make_shared<Tarnwick::LevelDatabase>(std::move(cars), std::move(obstacles));
      db->AddLevel(Tarnwick::ReadLevel(Mirrored(Tarnwick::ReadJsonFile(file), mirror, *shipped), label, *shipped));
      const Tarnwick::Level& level = *db->GetLevel(0);
      const std::vector<Tarnwick::SolverMove> swipes =
          shuffle ? ExitsInRandomOrder(level, static_cast<uint32_t>(std::atoi(shuffle) + mirror)) : Tarnwick::SolveLevel(level).moves;
      if (swipes.empty()) {
        std::printf("%s: no sequence to play\n", label.c_str());
        continue;
      }
      engine::Engine::Reset();
      engine::Application::SetPersistentDataPath(folder_);
      content::EnsurePuzzleServices();
      GameController::SetActualLevelId(0);
      GameController::SetCurrentLevelId(0);
      content::BuildPuzzleObjects(db, content::PuzzleConfigurations());
      content::BuildPuzzleInterface();
      Run(1);
      Play();
      for (int frame = 0; frame < 300 && !UITouchHandler::Enabled(); ++frame) Run(1);
      UITouchHandler::SetEnabled(true);
      PlayBriskly(swipes, pace);
      const bool win = GameController::WinStage();
      ++played, won += win;
      EXPECT_TRUE(win) << label << ": " << ActiveCars() << " cars left";
      std::printf("%s: %s, %zu swipes, %d cars left\n", label.c_str(), win ? "won" : "LOST", swipes.size(), ActiveCars());
    }
  std::printf("%d of %d lots won at %.2f s between swipes\n", won, played, pace);
}

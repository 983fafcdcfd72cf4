// The level solver against lots small enough to work out by hand.
#include <gtest/gtest.h>

#include <chrono>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/core/LevelSolver.h"
#include "src/puzzle/core/Placement.h"

using namespace Tarnwick;
using nlohmann::json;

namespace {

std::unique_ptr<LevelDatabase> Catalogue() {
  auto granny = json{{"key", "granny"}, {"tag", "granny"}};
  auto walker = json{{"key", "walker"}, {"movement", json::array({json{{"duration", 1}}})}};
  std::vector<std::shared_ptr<const ::MovableObject>> cars = {
      std::make_shared<const ::MovableObject>("car_1x2", 0, FieldElement("", 0, 0, {1, 2})),
      std::make_shared<const ::MovableObject>("truck_2x3", 1, FieldElement("", 0, 0, {2, 3}))};
  std::vector<std::shared_ptr<const ::Obstacle>> obstacles = {
      std::make_shared<const ::Obstacle>("cone", 0, FieldElement("", 0, 0, {1, 1})),
      std::make_shared<const ::Obstacle>("granny", 1, FieldElement("", 0, 0, {1, 1}), granny),
      std::make_shared<const ::Obstacle>("walker", 2, FieldElement("", 0, 0, {1, 1}), walker)};
  return std::make_unique<LevelDatabase>(std::move(cars), std::move(obstacles));
}

json Place(const char* kind, int x, int y, int angle) { return {{"kind", kind}, {"position", {x, y}}, {"angle", angle}}; }

std::unique_ptr<Level> MakeLevel(const LevelDatabase& db, int w, int h, json cars, json obstacles = json::array()) {
  return ReadLevel(json{{"size", {w, h}}, {"movableObjects", cars}, {"obstacles", obstacles}}, "test", db);
}

// Replays the moves from the start and tells whether they empty the lot without touching a granny.
bool Clears(const Level& level, const std::vector<SolverMove>& moves) {
  LotModel model(level);
  LotModel::State s = model.Start();
  for (const SolverMove& m : moves) {
    LotModel::Outcome o = model.Apply(s, m);
    if (!o.legal || o.hitsGranny) return false;
    s = o.next;
  }
  for (uint8_t v : s)
    if (v != LotModel::kGone) return false;
  return true;
}

}  // namespace

TEST(Solver, SlidesAlongTheCarsOwnAxisOnly) {
  auto db = Catalogue();
  // Car 0 lies across row 2 (cells x 0..1); car 1 stands in column 3, rows 3..4, facing up.
  auto level = MakeLevel(*db, 4, 6, json::array({Place("car_1x2", 1, 2, 90), Place("car_1x2", 3, 3, 0)}));
  LotModel model(*level);
  EXPECT_TRUE(model.AlongAxis(0, SolverDirection::Right));
  EXPECT_FALSE(model.AlongAxis(0, SolverDirection::Up));
  EXPECT_TRUE(model.AlongAxis(1, SolverDirection::Down));
  EXPECT_FALSE(model.AlongAxis(1, SolverDirection::Left));
  EXPECT_FALSE(model.Apply(model.Start(), {1, SolverDirection::Left}).legal);

  // Up lowers the row: car 1 leaves through row 0; down it leaves past row 5.
  for (auto d : {SolverDirection::Up, SolverDirection::Down}) {
    auto o = model.Apply(model.Start(), {1, d});
    EXPECT_TRUE(o.leaves) << SolverDirectionName(d);
  }
  // Against a cone the car stops on the cells just before it.
  auto blocked = MakeLevel(*db, 4, 6, json::array({Place("car_1x2", 1, 2, 90)}), json::array({Place("cone", 3, 2, 0)}));
  LotModel b(*blocked);
  auto right = b.Apply(b.Start(), {0, SolverDirection::Right});
  EXPECT_TRUE(right.legal);
  EXPECT_FALSE(right.leaves);
  EXPECT_EQ(right.next[0], 1);  // covers x 1..2, touching the cone at x 3
  EXPECT_FALSE(b.Apply(right.next, {0, SolverDirection::Right}).legal) << "a car already touching does not move";
}

TEST(Solver, FindsTheFewestMovesAndAPlayableSequence) {
  auto db = Catalogue();
  struct Case {
    const char* what;
    int w, h;
    json cars, obstacles;
    int minMoves;
  };
  const Case cases[] = {
      {"empty lot", 3, 3, json::array(), json::array(), 0},
      {"one free car", 3, 3, json::array({Place("car_1x2", 1, 0, 0)}), json::array(), 1},
      // Car 1 (column 1, rows 3..4) is blocked upwards by car 0 across row 1 and downwards by a
      // cone; car 0 must go first.
      {"order matters", 4, 6, json::array({Place("car_1x2", 1, 1, 90), Place("car_1x2", 1, 3, 0)}),
       json::array({Place("cone", 1, 5, 0)}), 2},
      // A truck (2 columns) held by cones on one side leaves the other way.
      {"truck", 4, 5, json::array({Place("truck_2x3", 1, 1, 0)}), json::array({Place("cone", 2, 0, 0)}), 1},
      // Two cars in one column under a cone: the lower leaves downwards, then the upper follows.
      {"stacked column", 3, 6, json::array({Place("car_1x2", 0, 1, 0), Place("car_1x2", 0, 3, 0)}),
       json::array({Place("cone", 0, 0, 0)}), 2},
  };
  for (const Case& c : cases) {
    auto level = MakeLevel(*db, c.w, c.h, c.cars, c.obstacles);
    SolveResult r = SolveLevel(*level);
    ASSERT_TRUE(r.solved) << c.what << ": " << r.problem;
    EXPECT_TRUE(r.exact) << c.what;
    EXPECT_EQ(r.minMoves, c.minMoves) << c.what;
    EXPECT_EQ(static_cast<int>(r.moves.size()), r.minMoves) << c.what;
    EXPECT_TRUE(Clears(*level, r.moves)) << c.what;
  }
}

TEST(Solver, NeverHitsAGrannyAndTreatsWalkersAsStanding) {
  auto db = Catalogue();
  // The only way out for the car is up, through the granny's cell: no sequence exists.
  auto trapped = MakeLevel(*db, 3, 4, json::array({Place("car_1x2", 1, 1, 0)}),
                           json::array({Place("granny", 1, 0, 0), Place("cone", 1, 3, 0)}));
  SolveResult r = SolveLevel(*trapped);
  EXPECT_FALSE(r.solved);
  EXPECT_FALSE(r.problem.empty());
  LotModel model(*trapped);
  EXPECT_TRUE(model.Apply(model.Start(), {0, SolverDirection::Up}).hitsGranny);

  // A patrolling obstacle blocks like a cone, even though it is sometimes away.
  auto walker = MakeLevel(*db, 3, 4, json::array({Place("car_1x2", 1, 1, 0)}),
                          json::array({Place("walker", 1, 0, 0), Place("cone", 1, 3, 0)}));
  EXPECT_FALSE(SolveLevel(*walker).solved);

  // With the way down open the car leaves downwards, away from the granny.
  auto open = MakeLevel(*db, 3, 4, json::array({Place("car_1x2", 1, 1, 0)}), json::array({Place("granny", 1, 0, 0)}));
  SolveResult o = SolveLevel(*open);
  ASSERT_TRUE(o.solved);
  ASSERT_EQ(o.moves.size(), 1u);
  EXPECT_EQ(o.moves[0].direction, SolverDirection::Down);
}

TEST(Solver, OpeningMovesComeFirstAndBadOnesAreNamed) {
  auto db = Catalogue();
  auto level = MakeLevel(*db, 4, 6, json::array({Place("car_1x2", 1, 2, 90), Place("car_1x2", 3, 3, 0)}));
  SolveOptions options;
  options.opening = {{1, SolverDirection::Down}};
  SolveResult r = SolveLevel(*level, options);
  ASSERT_TRUE(r.solved);
  EXPECT_EQ(r.minMoves, 2);
  EXPECT_EQ(r.moves.front(), (SolverMove{1, SolverDirection::Down}));

  struct Bad {
    SolverMove move;
    const char* says;
  };
  for (const Bad& b : {Bad{{5, SolverDirection::Up}, "no such car"}, Bad{{0, SolverDirection::Up}, "does not drive that way"}}) {
    options.opening = {b.move};
    SolveResult bad = SolveLevel(*level, options);
    EXPECT_FALSE(bad.solved);
    EXPECT_NE(bad.problem.find(b.says), std::string::npos) << bad.problem;
    EXPECT_NE(bad.problem.find("step 0"), std::string::npos) << bad.problem;
  }
}

namespace {

// An independent reading of a swipe, cell by cell: the car's whole footprint shifts one cell at a
// time along its own axis until a shifted cell lies outside the lot (it leaves) or is taken (it
// stops; touching a granny is recorded). Nothing of the solver's lane model is shared.
struct CellLot {
  int w = 0, h = 0;
  std::vector<int> fixed;                  // per cell: 0 free, 1 obstacle, 2 granny
  std::vector<bool> crosswise;             // per car
  std::vector<std::vector<GridCell>> cars; // empty once the car has left

  struct Step {
    bool changed = false, hitsGranny = false;
    std::vector<GridCell> cells;
  };

  Step Swipe(int car, SolverDirection d) const {
    Step out;
    const bool horizontal = d == SolverDirection::Right || d == SolverDirection::Left;
    if (cars[static_cast<size_t>(car)].empty() || horizontal != crosswise[static_cast<size_t>(car)]) return out;
    const GridCell delta = d == SolverDirection::Right ? GridCell{1, 0}
                           : d == SolverDirection::Left ? GridCell{-1, 0}
                           : d == SolverDirection::Up   ? GridCell{0, -1}
                                                        : GridCell{0, 1};
    out.cells = cars[static_cast<size_t>(car)];
    for (;;) {
      std::vector<GridCell> next = out.cells;
      bool outside = false, blocked = false;
      for (GridCell& c : next) {
        c = {c.x + delta.x, c.y + delta.y};
        if (c.x < 0 || c.y < 0 || c.x >= w || c.y >= h) { outside = true; continue; }
        int taken = fixed[static_cast<size_t>(c.y * w + c.x)];
        for (size_t o = 0; o < cars.size(); ++o)
          if (static_cast<int>(o) != car && std::find(cars[o].begin(), cars[o].end(), c) != cars[o].end()) taken = 1;
        if (taken == 2) out.hitsGranny = true;
        if (taken) blocked = true;
      }
      if (outside) { out.cells.clear(); out.changed = true; return out; }
      if (blocked) return out;
      out.cells = std::move(next);
      out.changed = true;
    }
  }
};

// Fewest swipes that clear the lot by breadth-first search over every swipe of every car; -1 if none.
int BruteForceMinMoves(const CellLot& start) {
  auto key = [](const std::vector<std::vector<GridCell>>& cars) {
    std::vector<int> k;
    for (const auto& car : cars) {
      k.push_back(static_cast<int>(car.size()));
      for (GridCell c : car) k.insert(k.end(), {c.x, c.y});
    }
    return k;
  };
  std::map<std::vector<int>, int> seen{{key(start.cars), 0}};
  std::vector<std::vector<std::vector<GridCell>>> frontier{start.cars};
  for (int depth = 0; !frontier.empty(); ++depth) {
    std::vector<std::vector<std::vector<GridCell>>> next;
    for (const auto& cars : frontier) {
      if (std::all_of(cars.begin(), cars.end(), [](const auto& c) { return c.empty(); })) return depth;
      CellLot lot = start;
      lot.cars = cars;
      for (int i = 0; i < static_cast<int>(cars.size()); ++i)
        for (auto d : {SolverDirection::Right, SolverDirection::Left, SolverDirection::Up, SolverDirection::Down}) {
          CellLot::Step s = lot.Swipe(i, d);
          if (!s.changed || s.hitsGranny) continue;
          auto after = cars;
          after[static_cast<size_t>(i)] = s.cells;
          if (seen.emplace(key(after), depth + 1).second) next.push_back(std::move(after));
        }
    }
    frontier = std::move(next);
  }
  return -1;
}

// The same lot, cell by cell.
CellLot CellLotOf(const Level& level) {
  CellLot lot;
  lot.w = level.Size().x, lot.h = level.Size().y;
  lot.fixed.assign(static_cast<size_t>(lot.w * lot.h), 0);
  for (int i = 0; i < level.ObstaclesCount(); ++i) {
    const ObstacleData& o = level.GetObstacle(i);
    for (GridCell c : CoveredCells(o.Obstacle().Size(), o.Position(), o.Angle()))
      lot.fixed[static_cast<size_t>(c.y * lot.w + c.x)] = IsGranny(o.Obstacle()) ? 2 : 1;
  }
  for (const MovableObjectData& m : level.MovableObjects()) {
    // The game picks the axis from the angle: not a multiple of 180 means across the lot.
    lot.crosswise.push_back(m.Angle() % 180 != 0);
    lot.cars.push_back(CoveredCells(m.MovableObject().Size(), m.Position(), m.Angle()));
  }
  return lot;
}

}  // namespace

TEST(Solver, AgreesWithACellByCellSearchOnSmallLots) {
  auto db = Catalogue();
  std::mt19937 rng(20240517);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const char* carKinds[] = {"car_1x2", "truck_2x3"};
  const char* obstacleKinds[] = {"cone", "granny"};
  const int angles[] = {0, 90, 180, 270, -90, -180, -270};
  int compared = 0, unsolvable = 0;
  for (int attempt = 0; attempt < 8000 && compared < 500; ++attempt) {
    const int w = 2 + pick(4), h = 2 + pick(4);
    json cars = json::array(), obstacles = json::array();
    for (int i = 0, n = 1 + pick(5); i < n; ++i) cars.push_back(Place(carKinds[pick(4) == 0], pick(w), pick(h), angles[pick(7)]));
    for (int i = 0, n = pick(4); i < n; ++i) obstacles.push_back(Place(obstacleKinds[pick(2)], pick(w), pick(h), 0));
    auto level = MakeLevel(*db, w, h, cars, obstacles);
    if (!ValidateLevel(*level).empty()) continue;

    const CellLot lot = CellLotOf(*level);
    const int expected = BruteForceMinMoves(lot);
    const SolveResult r = SolveLevel(*level);
    SCOPED_TRACE(::testing::Message() << "lot " << w << "x" << h << " cars " << cars.dump() << " obstacles " << obstacles.dump());
    ASSERT_EQ(r.solved, expected >= 0) << r.problem;
    ++compared;
    if (expected < 0) {
      ++unsolvable;
      continue;
    }
    ASSERT_TRUE(r.exact);
    ASSERT_EQ(r.minMoves, expected);
    // The solver's own sequence, played cell by cell, clears the lot without touching a granny.
    CellLot play = lot;
    for (const SolverMove& m : r.moves) {
      CellLot::Step s = play.Swipe(m.car, m.direction);
      ASSERT_TRUE(s.changed && !s.hitsGranny) << "car " << m.car << " " << SolverDirectionName(m.direction);
      play.cars[static_cast<size_t>(m.car)] = s.cells;
    }
    for (const auto& c : play.cars) ASSERT_TRUE(c.empty());
  }
  EXPECT_EQ(compared, 500);
  EXPECT_GT(unsolvable, 0) << "the sample should hold some unsolvable lots too";
}

namespace {

// Four cars held in a ring, each blocked on one side by a cone and on the other by the next car:
// A across row 1, B down column 4, C across row 4, D down column 1. A slid right frees D's way up,
// after which all four leave: five swipes. Shifted by (dx, dy).
void Pinwheel(json& cars, json& obstacles, int dx, int dy) {
  for (const json& c : {Place("car_1x2", 2, 1, 90), Place("car_1x2", 4, 1, 0), Place("car_1x2", 4, 4, 90), Place("car_1x2", 1, 3, 0)}) {
    json moved = c;
    moved["position"] = {c["position"][0].get<int>() + dx, c["position"][1].get<int>() + dy};
    cars.push_back(moved);
  }
  for (auto [x, y] : {std::pair{0, 1}, {4, 0}, {5, 4}, {1, 5}}) obstacles.push_back(Place("cone", x + dx, y + dy, 0));
}

// Nine cars in a 6x6 lot that need two partway swipes between them (see the bound's test).
json TwoSwipeGroup() {
  return json::array({Place("car_1x2", 2, 1, 90), Place("car_1x2", 3, 4, 270), Place("car_1x2", 1, 4, 180), Place("car_1x2", 3, 1, 0),
                      Place("car_1x2", 4, 3, 90), Place("car_1x2", 5, 2, 0), Place("car_1x2", 5, 1, 180), Place("car_1x2", 2, 4, 180),
                      Place("car_1x2", 4, 1, 0)});
}
json TwoSwipeGroupCones() {
  json cones = json::array();
  for (auto [x, y] : {std::pair{4, 0}, {1, 5}, {2, 5}, {3, 0}, {5, 4}, {0, 1}}) cones.push_back(Place("cone", x, y, 0));
  return cones;
}

}  // namespace

// A group that needs several partway swipes, beside free cars whose lanes cross its own: with
// the group counted as one swipe, every order in which the free cars leave looked as short as
// the answer, and the exact search ran out of states before it could prove the fewest.
TEST(Solver, GroupNeedingSeveralPartwaySwipesIsProvenBesideFreeCars) {
  auto db = Catalogue();
  json cars = TwoSwipeGroup();
  // Twelve cars in the columns right of the group, two to a column: free, and in the way of the
  // group's cars that leave to the right.
  for (int x = 6; x < 12; ++x)
    for (int y : {0, 2}) cars.push_back(Place("car_1x2", x, y, 0));
  auto level = MakeLevel(*db, 12, 12, cars, TwoSwipeGroupCones());
  SolveOptions options;
  options.maxStates = 20000;
  const SolveResult r = SolveLevel(*level, options);
  ASSERT_TRUE(r.solved);
  EXPECT_TRUE(r.exact) << "stopped at " << r.exactStates << " states with " << r.lowerBound << " to " << r.minMoves;
  EXPECT_EQ(r.minMoves, 21 + 2);
}

// The search's lower bound against the true fewest swipes: it must never be above them (or the
// search could miss the shortest sequence), and on lots with locked rings it must count the ring.
TEST(Solver, LowerBoundNeverExceedsTheFewestMoves) {
  auto db = Catalogue();
  struct Case {
    const char* what;
    int w, h;
    json cars, obstacles;
    int bound, minMoves;
  };
  std::vector<Case> cases;
  {
    Case c{"free cars only", 4, 6, json::array({Place("car_1x2", 1, 1, 90), Place("car_1x2", 1, 3, 0)}),
           json::array({Place("cone", 1, 5, 0)}), 2, 2};
    cases.push_back(c);
  }
  {
    Case c{"one ring", 6, 6, json::array(), json::array(), 5, 5};
    Pinwheel(c.cars, c.obstacles, 0, 0);
    cases.push_back(c);
  }
  {
    // Car 4 in column 3 is held by the ring (C below it) and by a cone above: it adds a car but no
    // group, since it cannot be freed before the ring is.
    Case c{"ring holding a car", 6, 6, json::array(), json::array(), 6, 6};
    Pinwheel(c.cars, c.obstacles, 0, 0);
    c.cars.push_back(Place("car_1x2", 3, 2, 0));
    c.obstacles.push_back(Place("cone", 3, 0, 0));
    cases.push_back(c);
  }
  {
    // Two rings in opposite corners: their cars share lanes but never stand in each other's way,
    // so each needs its own partway swipe.
    Case c{"two rings", 13, 13, json::array(), json::array(), 10, 10};
    Pinwheel(c.cars, c.obstacles, 0, 0);
    Pinwheel(c.cars, c.obstacles, 7, 7);
    cases.push_back(c);
  }
  {
    // A ring plus a free car standing in a ring car's way out: the free car leaves first, the
    // ring still costs its swipe.
    Case c{"ring and a free car", 7, 7, json::array(), json::array(), 6, 6};
    Pinwheel(c.cars, c.obstacles, 0, 0);
    c.cars.push_back(Place("car_1x2", 6, 1, 90));
    cases.push_back(c);
  }
  {
    // Nine cars held by each other and by cones, which need two partway swipes between them: the
    // group's bound is what it needs on its own, not one swipe.
    Case c{"a group needing two partway swipes", 6, 6, TwoSwipeGroup(), TwoSwipeGroupCones(), 11, 11};
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    auto level = MakeLevel(*db, c.w, c.h, c.cars, c.obstacles);
    ASSERT_TRUE(ValidateLevel(*level).empty()) << c.what;
    const int truth = BruteForceMinMoves(CellLotOf(*level));
    LotModel model(*level);
    EXPECT_EQ(truth, c.minMoves) << c.what;
    EXPECT_EQ(model.MovesBound(model.Start()), c.bound) << c.what;
    EXPECT_LE(model.MovesBound(model.Start()), truth) << c.what;
    const SolveResult r = SolveLevel(*level);
    EXPECT_TRUE(r.solved && r.exact) << c.what << ": " << r.problem;
    EXPECT_EQ(r.minMoves, truth) << c.what;
  }

  // Random crowded lots, most of them grown around a ring so that locks turn up (random lots alone
  // almost never need a partway swipe). Along a shortest sequence the swipes still needed are
  // known exactly, so every state on it is checked too.
  std::mt19937 rng(7331);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  int compared = 0, locked = 0;
  // One cache of the bound's group answers for every lot, as a generator's run shares one: an
  // answer must never be carried to a lot where the group stands differently or meets other obstacles.
  SolveOptions shared;
  shared.boundCache = std::make_shared<BoundCache>();
  for (int attempt = 0; attempt < 20000 && compared < 300; ++attempt) {
    const int w = 6 + pick(3), h = 6 + pick(3);
    json cars = json::array(), obstacles = json::array();
    if (pick(4)) Pinwheel(cars, obstacles, pick(w - 5), pick(h - 5));
    for (int i = 0, n = pick(4); i < n; ++i) obstacles.push_back(Place("cone", pick(w), pick(h), 0));
    for (int i = 0, n = 1 + pick(4); i < n; ++i) cars.push_back(Place(pick(4) ? "car_1x2" : "truck_2x3", pick(w), pick(h), 90 * pick(4)));
    auto level = MakeLevel(*db, w, h, cars, obstacles);
    if (!ValidateLevel(*level).empty()) continue;
    const int truth = BruteForceMinMoves(CellLotOf(*level));
    if (truth < 0) continue;
    LotModel model(*level);
    ++compared;
    if (truth > model.CarCount()) ++locked;
    SCOPED_TRACE(::testing::Message() << "lot " << w << "x" << h << " cars " << cars.dump() << " obstacles " << obstacles.dump());
    const SolveResult r = SolveLevel(*level);
    ASSERT_TRUE(r.solved && r.exact);
    ASSERT_EQ(r.minMoves, truth);
    const SolveResult again = SolveLevel(*level, shared);
    ASSERT_TRUE(again.solved && again.exact);
    ASSERT_EQ(again.minMoves, truth) << "with the shared cache";
    LotModel::State s = model.Start();
    for (size_t k = 0; k < r.moves.size(); ++k) {
      ASSERT_LE(model.MovesBound(s), truth - static_cast<int>(k)) << "after " << k << " moves";
      s = model.Apply(s, r.moves[k]).next;
    }
  }
  EXPECT_EQ(compared, 300);
  EXPECT_GT(locked, 60) << "the sample should hold lots that need a car moved partway";
}

// A search cut short says so, counts every state both searches stored, and still bounds the
// answer from below; an answer counts as proven only when the exact search has shown that nothing
// is shorter.
TEST(Solver, StateLimitIsReportedHonestly) {
  auto db = Catalogue();
  json cars = json::array(), obstacles = json::array();
  Pinwheel(cars, obstacles, 0, 0);
  Pinwheel(cars, obstacles, 7, 7);
  cars.push_back(Place("car_1x2", 12, 1, 90));  // held by nothing: leaves whenever
  auto level = MakeLevel(*db, 13, 13, cars, obstacles);
  const SolveResult full = SolveLevel(*level);
  ASSERT_TRUE(full.solved && full.exact);
  EXPECT_FALSE(full.limitReached);
  EXPECT_EQ(full.minMoves, 11);
  EXPECT_GT(full.states, full.exactStates) << "the quicker search runs first and is counted";
  EXPECT_EQ(full.lowerBound, 11);

  bool cutShort = false;
  for (size_t limit : {size_t{1}, size_t{2}, size_t{4}, size_t{8}, size_t{16}, size_t{32}, size_t{64}}) {
    SolveOptions options;
    options.maxStates = limit;
    const SolveResult r = SolveLevel(*level, options);
    SCOPED_TRACE(::testing::Message() << "limit " << limit);
    EXPECT_GE(r.states, r.exactStates);
    EXPECT_EQ(r.limitReached, r.exactStates > limit);
    if (!r.solved) {
      cutShort = true;
      EXPECT_TRUE(r.limitReached);
      EXPECT_GT(r.states, limit) << "every state stored is counted, past the limit too";
      EXPECT_NE(r.problem.find("too large"), std::string::npos) << r.problem;
      EXPECT_LE(r.lowerBound, 11);
      EXPECT_GE(r.lowerBound, 9) << "one swipe per car at least";
      continue;
    }
    EXPECT_TRUE(Clears(*level, r.moves));
    EXPECT_LE(r.lowerBound, 11);
    EXPECT_GE(r.minMoves, 11);
    EXPECT_EQ(r.exact, r.minMoves == 11 && r.lowerBound == 11);
  }
  EXPECT_TRUE(cutShort) << "the smallest limits must stop the search";

  // A deadline that has passed stops the searches as the state limit does, and says which.
  SolveOptions late;
  late.deadline = std::chrono::steady_clock::now();
  const SolveResult r = SolveLevel(*level, late);
  EXPECT_FALSE(r.solved);
  EXPECT_TRUE(r.limitReached && r.outOfTime);
  EXPECT_NE(r.problem.find("out of time"), std::string::npos) << r.problem;
  EXPECT_LE(r.lowerBound, 11);
  EXPECT_FALSE(full.outOfTime);
}

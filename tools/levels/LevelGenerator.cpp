#include "LevelGenerator.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <chrono>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>

#include "LevelMeasures.h"
#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/core/LevelSolver.h"
#include "LevelPatrols.h"
#include "src/puzzle/core/Placement.h"

namespace levels_tool {

using nlohmann::json;
using Tarnwick::LotModel;

namespace {

constexpr int kAngles[] = {0, 90, 180, 270};

struct Judged {
  int fewest = 0, cars = 0, partway = 0, depth = 0;
};

// A locked ring: four two-long cars, each held at its outer end by a one-cell obstacle and at its
// inner end by the next car, with one cell of slack for the first. Random play almost never closes
// such a ring, and it is the smallest lock one-wide cars can make. Drawn in a 6x6 box in one of
// its eight turns and mirror images, with its corner at `at`.
struct RingShape {
  std::array<std::array<GridCell, 2>, 4> cars;
  std::array<GridCell, 4> stops;
  GridCell slack;
  std::vector<GridCell> lanes;  // each car's way out, from its front to the lot's edge
  // The same as cells of the lot (at most 15x15), for quick comparison of layouts.
  std::bitset<225> cellBits, laneBits, fixedBits;
  std::vector<GridCell> Cells() const {
    std::vector<GridCell> cells(stops.begin(), stops.end());
    for (const auto& car : cars) cells.insert(cells.end(), car.begin(), car.end());
    cells.push_back(slack);
    return cells;
  }
  // What no other car may ever stand in: the stops and the slack.
  std::vector<GridCell> Fixed() const {
    std::vector<GridCell> cells(stops.begin(), stops.end());
    cells.push_back(slack);
    return cells;
  }
};

RingShape RingAt(int turn, GridCell at, GridCell lot) {
  static constexpr GridCell kCars[4][2] = {{{1, 1}, {2, 1}}, {{4, 1}, {4, 2}}, {{3, 4}, {4, 4}}, {{1, 3}, {1, 4}}};
  static constexpr GridCell kStops[4] = {{0, 1}, {4, 0}, {5, 4}, {1, 5}};
  auto map = [&](GridCell c) {
    int x = c.x, y = c.y;
    if (turn & 1) x = 5 - x;
    if (turn & 2) y = 5 - y;
    if (turn & 4) std::swap(x, y);
    return GridCell{x + at.x, y + at.y};
  };
  RingShape ring;
  ring.slack = map({3, 1});
  for (size_t k = 0; k < 4; ++k) {
    const GridCell a = map(kCars[k][0]), b = map(kCars[k][1]), stop = map(kStops[k]);
    ring.cars[k] = {a, b};
    ring.stops[k] = stop;
    // Away from its own stop.
    const GridCell step = a.y == b.y ? GridCell{stop.x < std::min(a.x, b.x) ? 1 : -1, 0} : GridCell{0, stop.y < std::min(a.y, b.y) ? 1 : -1};
    for (GridCell c = step.x + step.y > 0 ? (a.x + a.y > b.x + b.y ? a : b) : (a.x + a.y < b.x + b.y ? a : b);;) {
      c = {c.x + step.x, c.y + step.y};
      if (c.x < 0 || c.y < 0 || c.x >= lot.x || c.y >= lot.y) break;
      ring.lanes.push_back(c);
    }
  }
  auto bit = [&](GridCell c) { return static_cast<size_t>(c.y * lot.x + c.x); };
  for (GridCell c : ring.Cells()) ring.cellBits.set(bit(c));
  for (GridCell c : ring.lanes) ring.laneBits.set(bit(c));
  for (GridCell c : ring.Fixed()) ring.fixedBits.set(bit(c));
  return ring;
}

bool Meet(const std::vector<GridCell>& a, const std::vector<GridCell>& b) {
  return std::any_of(a.begin(), a.end(), [&](GridCell c) { return std::find(b.begin(), b.end(), c) != b.end(); });
}

}  // namespace

json GenerateLevel(const Tarnwick::LevelDatabase& catalogue, const GeneratorOptions& options, GeneratorReport* report) {
  GridCell size = options.size;
  if (!options.start.is_null()) {
    const std::unique_ptr<Tarnwick::Level> level = Tarnwick::ReadLevel(options.start, "the starting level", catalogue);
    size = level->Size();
    if (!Tarnwick::ValidateLevel(*level).empty()) throw std::runtime_error("the starting level is not valid");
    if (const auto problems = PatrolProblems(*level); !problems.empty())
      throw std::runtime_error("the starting level is not valid: " + problems.front());
  }
  if (size.x < 2 || size.y < 2 || size.x > 15 || size.y > 15)
    throw std::runtime_error("size " + std::to_string(size.x) + "x" + std::to_string(size.y) + ": lots run from 2x2 to 15x15");
  // --seconds covers the whole run: laying out rings and filling as well as the climb.
  const auto startTime = std::chrono::steady_clock::now();
  auto outOfTime = [&] {
    return options.seconds > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count() > options.seconds;
  };
  std::mt19937 rng(options.seed);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

  std::vector<std::string> carKinds = options.carKinds;
  if (carKinds.empty())
    for (int i = 0; i < catalogue.MovableObjectsCount(); ++i) carKinds.push_back(catalogue.GetMovableObject(i)->Key());
  for (const std::string& key : carKinds)
    if (!catalogue.FindMovableObject(key)) throw std::runtime_error("unknown car kind \"" + key + "\"");
  if (carKinds.empty()) throw std::runtime_error("the catalogue has no car kinds");

  std::vector<std::string> obstacleKinds = options.extraObstacles;
  std::vector<std::string> plain;
  for (int i = 0; i < catalogue.ObstaclesCount(); ++i) {
    const ::Obstacle* o = catalogue.GetObstacle(i);
    if (!Tarnwick::IsGranny(*o) && !Tarnwick::Patrols(*o)) plain.push_back(o->Key());
  }
  if (options.obstacles > 0 && plain.empty()) throw std::runtime_error("the catalogue has no plain obstacle kinds");
  for (int i = 0; i < options.obstacles; ++i) obstacleKinds.push_back(plain[static_cast<size_t>(pick(static_cast<int>(plain.size())))]);
  for (const std::string& key : obstacleKinds)
    if (!catalogue.FindObstacle(key)) throw std::runtime_error("unknown obstacle kind \"" + key + "\"");

  json doc = {{"size", {size.x, size.y}}, {"movableObjects", json::array()}, {"obstacles", json::array()}};
  auto fits = [&](const json& candidate) -> std::optional<LotModel> {
    try {
      std::unique_ptr<Tarnwick::Level> level = Tarnwick::ReadLevel(candidate, "generated", catalogue);
      // A patrol keeps to cells that are free when the level starts.
      if (!PatrolProblems(*level).empty()) return std::nullopt;
      return LotModel(*level);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  auto place = [&](const std::string& kind, int x, int y, int angle) {
    return json{{"kind", kind}, {"position", {x, y}}, {"angle", angle}};
  };
  auto cellsOf = [&](const json& o) {
    return Tarnwick::CoveredCells(catalogue.FindObstacle(o["kind"].get<std::string>())->Size(),
                                  {o["position"][0].get<int>(), o["position"][1].get<int>()}, o["angle"].get<int>());
  };
  std::string shortCar, smallObstacle;
  for (const std::string& key : carKinds)
    if (catalogue.FindMovableObject(key)->Size() == GridCell{1, 2}) shortCar = key;
  for (const std::string& key : plain)
    if (catalogue.FindObstacle(key)->Size() == GridCell{1, 1}) smallObstacle = key;
  // A ring's two-long car over cells a and b.
  auto ringCar = [&](GridCell a, GridCell b) {
    return a.y == b.y ? place(shortCar, std::max(a.x, b.x), a.y, 90)  // covers x-1..x
                      : place(shortCar, a.x, std::min(a.y, b.y), 0);  // covers y..y+1
  };
  // The lots tried differ from each other by a car or two, so their locked groups' searches are
  // mostly the same: one cache serves every solve of the run.
  // Every search also stops when --seconds runs out, so no single search can overrun it.
  const auto boundCache = std::make_shared<Tarnwick::BoundCache>();
  auto searches = [&](size_t states) {
    Tarnwick::SolveOptions o;
    o.maxStates = states;
    o.boundCache = boundCache;
    if (options.seconds > 0)
      o.deadline = startTime + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(options.seconds));
    return o;
  };
  auto exactPartway = [&](const json& candidate, size_t states) {
    std::unique_ptr<Tarnwick::Level> level = Tarnwick::ReadLevel(candidate, "generated", catalogue);
    const Tarnwick::SolveResult r = Tarnwick::SolveLevel(*level, searches(states));
    return r.solved && r.exact ? r.minMoves - static_cast<int>(level->MovableObjects().size()) : -1;
  };

  if (!options.start.is_null()) {
    doc = {{"size", {size.x, size.y}}, {"movableObjects", options.start.value("movableObjects", json::array())},
           {"obstacles", options.start.value("obstacles", json::array())}};
    obstacleKinds.clear();
  }
  // Obstacles first, so that cars are only kept where they can still get out past them.
  for (const std::string& key : obstacleKinds) {
    bool placed = false;
    for (int attempt = 0; attempt < options.attempts && !placed; ++attempt) {
      json candidate = doc;
      candidate["obstacles"].push_back(place(key, pick(size.x), pick(size.y), kAngles[pick(4)]));
      if (fits(candidate)) doc = std::move(candidate), placed = true;
    }
    if (!placed) throw std::runtime_error("no room for obstacle \"" + key + "\"");
  }

  // A new lot asked for partway swipes starts from rings laid out first, as many as the target
  // (each costs one) and the lot take, each clear of the others' ways out: every ring sends its
  // cars out on all four sides, so rings planted one at a time into a full lot break each other
  // and the climb stalls at two. The rest of the cars are then added where they cost no partway
  // swipe. Every lot on the way keeps each lock visible to the solver's lower bound: its exact
  // search then proves the fewest swipes at once, where every lock the bound misses multiplies
  // the orders of exits it must rule out (seconds a lot, with thirty cars).
  // Locks the solver's lower bound does not see, of `locks` known to be there.
  auto unseenLocks = [&](const LotModel& model, int locks) {
    return locks - (model.MovesBound(model.Start(), searches(options.searchStates)) - model.CarCount());
  };
  std::vector<GridCell> rings;  // cells the filling keeps off (their ways out stay clear by the bound)
  int laid = 0, unseen = 0;
  // The layout whose every ring the bound sees, to fall back on.
  json allSeenDoc;
  std::vector<GridCell> allSeenRings;
  int allSeenLaid = 0;
  // A designer's level (--from) gets its rings the same way: its cars on a ring's cells or in
  // its ways out give way to the ring, the rest stay, and the filling tops the count up again.
  const bool fromStart = !options.start.is_null();
  if (options.targetPartway > 0 && !shortCar.empty() && !smallObstacle.empty() && size.x >= 6 && size.y >= 6) {
    std::vector<GridCell> obstacleCells;
    for (const auto& o : doc["obstacles"])
      for (GridCell c : cellsOf(o)) obstacleCells.push_back(c);
    const int wanted = std::min(options.targetPartway, options.cars / 4);
    const json bare = doc;
    auto open = [&](const RingShape& shape) { return !Meet(shape.Cells(), obstacleCells) && !Meet(shape.lanes, obstacleCells); };
    // Clear: no ring stands in the other's ways out. Crossing: a way out may cross the other
    // ring's cars (they leave first), never its stops or its slack.
    auto clear = [](const RingShape& a, const RingShape& b) {
      return (a.cellBits & b.cellBits).none() && (a.cellBits & b.laneBits).none() && (a.laneBits & b.cellBits).none();
    };
    auto crossing = [](const RingShape& a, const RingShape& b) {
      return (a.cellBits & b.cellBits).none() && (a.fixedBits & b.laneBits).none() && (a.laneBits & b.fixedBits).none();
    };
    // The lot with these rings; its partway swipes when the solver proves them one a ring.
    auto lay = [&](const std::vector<RingShape>& shapes, bool allSeen) {
      json candidate = bare;
      auto& kept = candidate["movableObjects"];
      for (size_t i = kept.size(); fromStart && i-- > 0;) {
        const std::vector<GridCell> cells =
            Tarnwick::CoveredCells(catalogue.FindMovableObject(kept[i]["kind"].get<std::string>())->Size(),
                                   {kept[i]["position"][0].get<int>(), kept[i]["position"][1].get<int>()}, kept[i]["angle"].get<int>());
        if (std::any_of(shapes.begin(), shapes.end(), [&](const RingShape& r) { return Meet(cells, r.Cells()) || Meet(cells, r.lanes); }))
          kept.erase(i);
      }
      for (const RingShape& shape : shapes) {
        for (const auto& [a, b] : shape.cars) candidate["movableObjects"].push_back(ringCar(a, b));
        for (GridCell c : shape.stops) candidate["obstacles"].push_back(place(smallObstacle, c.x, c.y, 0));
      }
      const int count = static_cast<int>(shapes.size());
      const std::optional<LotModel> model = fits(candidate);
      if (!model || (allSeen && unseenLocks(*model, count) > 0)) return false;
      // Each ring costs its one swipe (a designer's lot may add swipes of its own).
      const int partway = exactPartway(candidate, options.searchStates);
      if (fromStart ? partway < count : partway != count) return false;
      unseen = unseenLocks(*model, count);
      doc = std::move(candidate), laid = count;
      rings.clear();
      for (const RingShape& shape : shapes)
        for (GridCell c : shape.Cells()) rings.push_back(c);
      return true;
    };
    std::vector<RingShape> every;
    for (int turn = 0; turn < 8; ++turn)
      for (int x = 0; x + 6 <= size.x; ++x)
        for (int y = 0; y + 6 <= size.y; ++y)
          if (RingShape shape = RingAt(turn, {x, y}, size); open(shape)) every.push_back(std::move(shape));
    // Rings clear of each other, laid at random: up to four fit a 15x15 lot. Past that, rings
    // whose ways out cross other rings' cars: the bound then misses locks, and the solver alone,
    // searching longer, tells what they cost.
    const size_t n = every.size();
    std::vector<size_t> order(n);
    for (const bool allClear : {true, false}) {
      std::vector<bool> fit(n * n);
      for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
          fit[i * n + j] = allClear ? clear(every[i], every[j]) : crossing(every[i], every[j]) && crossing(every[j], every[i]);
      for (int layout = 0; layout < 20000 && laid < wanted && !outOfTime(); ++layout) {
        for (size_t i = 0; i < n; ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<size_t> chosen;
        for (size_t i : order)
          if (static_cast<int>(chosen.size()) < wanted && std::all_of(chosen.begin(), chosen.end(), [&](size_t j) { return fit[i * n + j]; }))
            chosen.push_back(i);
        if (static_cast<int>(chosen.size()) <= laid) continue;
        std::vector<RingShape> shapes;
        for (size_t i : chosen) shapes.push_back(every[i]);
        lay(shapes, allClear);
      }
      if (allClear) allSeenDoc = doc, allSeenRings = rings, allSeenLaid = laid;
    }
  }

  int cars = static_cast<int>(doc["movableObjects"].size());
  for (int attempt = 0; attempt < options.attempts && cars < options.cars && !outOfTime(); ++attempt) {
    // With locks the bound misses, every car added costs a longer proof, growing with the cars:
    // past half the time (or of the attempts) the layout the bound sees whole takes over.
    if (unseen > 0 && (attempt > options.attempts / 2 ||
                       (options.seconds > 0 &&
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count() > options.seconds / 2))) {
      doc = allSeenDoc, rings = allSeenRings, laid = allSeenLaid, unseen = 0;
      cars = static_cast<int>(doc["movableObjects"].size());
    }
    json candidate = doc;
    candidate["movableObjects"].push_back(
        place(carKinds[static_cast<size_t>(pick(static_cast<int>(carKinds.size())))], pick(size.x), pick(size.y), kAngles[pick(4)]));
    std::optional<LotModel> model = fits(candidate);
    if (!model) continue;
    if (laid > 0) {
      const json& car = candidate["movableObjects"].back();
      if (Meet(Tarnwick::CoveredCells(catalogue.FindMovableObject(car["kind"].get<std::string>())->Size(),
                                      {car["position"][0].get<int>(), car["position"][1].get<int>()}, car["angle"].get<int>()),
               rings) ||
          unseenLocks(*model, laid) > unseen || exactPartway(candidate, options.searchStates) < laid)
        continue;
      doc = std::move(candidate), ++cars;
      continue;
    }
    bool solvable = model->MovesBound(model->Start(), searches(20000)) == model->CarCount();  // clears by leaving alone
    if (!solvable) {
      // Some lots need a car shuffled out of the way first; keep those when a short search shows it.
      std::unique_ptr<Tarnwick::Level> level = Tarnwick::ReadLevel(candidate, "generated", catalogue);
      solvable = Tarnwick::SolveLevel(*level, searches(20000)).solved;
    }
    if (solvable) doc = std::move(candidate), ++cars;
  }
  if (cars < options.cars)
    throw std::runtime_error("placed only " + std::to_string(cars) + " of " + std::to_string(options.cars) + " cars in the " +
                             std::to_string(size.x) + "x" + std::to_string(size.y) + " lot" + (outOfTime() ? " within --seconds" : ""));

  const int target = options.targetMoves;
  const bool reshape = target > 0 || options.targetPartway > 0 || options.targetDepth > 0;
  // A lot with fewer partway swipes than `floor` (counted up to the target) is not kept, and its
  // depth, the dearest of the measures, is not searched for.
  const int partwayCap = options.targetPartway > 0 ? options.targetPartway : std::numeric_limits<int>::max();
  auto judge = [&](const json& candidate, int floor) -> std::optional<Judged> {
    std::optional<LotModel> model = fits(candidate);
    if (!model) return std::nullopt;
    std::unique_ptr<Tarnwick::Level> level = Tarnwick::ReadLevel(candidate, "generated", catalogue);
    const Tarnwick::SolveResult r = Tarnwick::SolveLevel(*level, searches(options.searchStates));
    if (!r.solved || !r.exact) return std::nullopt;
    Judged j;
    j.fewest = r.minMoves, j.cars = model->CarCount(), j.partway = r.minMoves - model->CarCount();
    if (!reshape) return j;
    if (std::min(j.partway, partwayCap) < floor) return std::nullopt;
    j.depth = LevelDepth(*level, searches(options.searchStates));
    if (j.depth < 0) return std::nullopt;
    return j;
  };
  std::optional<Judged> best = judge(doc, 0);
  if (!best && outOfTime())
    throw std::runtime_error("--seconds " + (std::ostringstream() << options.seconds).str() + " ran out before the " +
                             (options.start.is_null() ? "filled" : "starting") + " lot was measured; allow more time");
  if (!best) throw std::runtime_error("the starting lot is too large for the exact search; ask for fewer cars or more --search-states");
  if (report) report->cars = best->cars, report->minMoves = best->fewest, report->partway = best->partway;
  if (!reshape) return doc;
  if (target > 0 && best->fewest >= target && options.start.is_null())
    throw std::runtime_error("the starting lot already needs " + std::to_string(target) + " moves or more; ask for fewer cars");

  // Partway swipes weigh most: they are what makes a lot a puzzle rather than a long list of
  // exits. Depth next; the fewest swipes only where a move target asks for length.
  auto score = [&](const Judged& j) {
    const int partway = options.targetPartway > 0 ? std::min(j.partway, options.targetPartway) : j.partway;
    const int depth = options.targetDepth > 0 ? std::min(j.depth, options.targetDepth) : j.depth;
    // A starting level already over the move target first climbs down to it.
    const int over = target > 0 ? std::max(0, j.fewest - (target - 1)) : 0;
    return 40 * partway + 4 * depth + (target > 0 ? std::min(j.fewest, target - 1) - 400 * over : 0);
  };
  auto done = [&](const Judged& j) {
    return (options.targetPartway <= 0 || j.partway >= options.targetPartway) &&
           (options.targetDepth <= 0 || j.depth >= options.targetDepth) && (target <= 0 || j.fewest == target - 1);
  };
  const int maxCars = options.maxCars > 0 ? std::max(options.maxCars, options.cars) : options.cars + options.cars / 2;
  const int maxObstacles =
      options.maxObstacles >= 0 ? options.maxObstacles : static_cast<int>(doc["obstacles"].size()) + size.x * size.y / 10;

  // New cars are drawn in the starting mix of kinds, and no lot is kept with fewer than half the
  // starting number of any kind: left free, the climb packs the lot with the smallest cars only
  // (and a ring is made of them).
  std::vector<std::string> mix;
  std::map<std::string, int> kindFloor, kindCount;
  for (const auto& car : doc["movableObjects"]) mix.push_back(car["kind"].get<std::string>()), ++kindCount[mix.back()];
  for (const auto& [key, n] : kindCount) kindFloor[key] = (n + 1) / 2;
  auto keepsTheMix = [&](const json& candidate) {
    std::map<std::string, int> count;
    for (const auto& car : candidate["movableObjects"]) ++count[car["kind"].get<std::string>()];
    for (const auto& [key, floor] : kindFloor)
      if (count[key] < floor) return false;
    return true;
  };
  auto randomKind = [&]() { return mix[static_cast<size_t>(pick(static_cast<int>(mix.size())))]; };
  // A few placements per step: in a dense lot most random spots overlap something.
  auto tryAdd = [&](json& candidate, const char* list, const std::string& kind, int x, int y, int angle) {
    json trial = candidate;
    trial[list].push_back(place(kind, x, y, angle));
    if (!fits(trial)) return false;
    candidate = std::move(trial);
    return true;
  };
  auto addCar = [&](json& candidate) {
    for (int tries = 0; tries < 60; ++tries)
      if (tryAdd(candidate, "movableObjects", randomKind(), pick(size.x), pick(size.y), kAngles[pick(4)])) return true;
    return false;
  };
  // A lock planted on purpose: across one car's way out, a little ahead of it, a car or truck
  // turned crosswise or a plain obstacle.
  auto plant = [&](json& candidate) {
    const auto& list = candidate["movableObjects"];
    if (list.empty()) return false;
    const auto& car = list[static_cast<size_t>(pick(static_cast<int>(list.size())))];
    const auto kind = catalogue.FindMovableObject(car["kind"].get<std::string>());
    const int angle = car["angle"].get<int>();
    const std::vector<GridCell> cells =
        Tarnwick::CoveredCells(kind->Size(), {car["position"][0].get<int>(), car["position"][1].get<int>()}, angle);
    const bool crosswise = Tarnwick::CanonicalAngle(angle) % 180 != 0;
    int lo = 1 << 20, hi = -1, cross = 0;
    for (GridCell c : cells) {
      const int a = crosswise ? c.x : c.y;
      lo = std::min(lo, a), hi = std::max(hi, a);
      cross = crosswise ? c.y : c.x;
    }
    const int ahead = 1 + pick(3);
    const int a = pick(2) ? hi + ahead : lo - ahead;
    const int x = crosswise ? a : cross, y = crosswise ? cross : a;
    if (x < 0 || y < 0 || x >= size.x || y >= size.y) return false;
    const bool obstacle = !plain.empty() && static_cast<int>(candidate["obstacles"].size()) < maxObstacles && pick(5) == 0;
    if (obstacle) return tryAdd(candidate, "obstacles", plain[static_cast<size_t>(pick(static_cast<int>(plain.size())))], x, y, 0);
    if (static_cast<int>(list.size()) >= maxCars) return false;
    // Turned across the lane: a lengthwise car's blocker drives along x, and the other way round.
    const int across = crosswise ? (pick(2) ? 0 : 180) : (pick(2) ? 90 : 270);
    for (int tries = 0; tries < 6; ++tries)
      if (tryAdd(candidate, "movableObjects", randomKind(), x, y, across)) return true;
    return false;
  };

  // A locked ring (see RingShape) planted whole; cars under it are removed.
  auto plantRing = [&](json& candidate) {
    if (shortCar.empty() || smallObstacle.empty() || size.x < 6 || size.y < 6) return false;
    const RingShape shape = RingAt(pick(8), {pick(size.x - 5), pick(size.y - 5)}, size);
    const std::vector<GridCell> used = shape.Cells();
    json ring = json::array(), stops = json::array();
    for (const auto& [a, b] : shape.cars) ring.push_back(ringCar(a, b));
    for (GridCell c : shape.stops) stops.push_back(place(smallObstacle, c.x, c.y, 0));
    json trial = candidate;
    auto& list = trial["movableObjects"];
    for (size_t i = list.size(); i-- > 0;) {
      const auto kind = catalogue.FindMovableObject(list[i]["kind"].get<std::string>());
      for (GridCell c : Tarnwick::CoveredCells(kind->Size(), {list[i]["position"][0].get<int>(), list[i]["position"][1].get<int>()},
                                               list[i]["angle"].get<int>()))
        if (std::find(used.begin(), used.end(), c) != used.end()) {
          list.erase(i);
          break;
        }
    }
    // Each ring car's way out must stay open: plain obstacles there give way, any other obstacle
    // there rules the ring out.
    const std::vector<GridCell>& lanes = shape.lanes;
    auto& obstacles = trial["obstacles"];
    for (size_t i = obstacles.size(); i-- > 0;) {
      bool inLane = false;
      for (GridCell c : cellsOf(obstacles[i])) inLane = inLane || std::find(lanes.begin(), lanes.end(), c) != lanes.end();
      if (!inLane) continue;
      if (std::find(plain.begin(), plain.end(), obstacles[i]["kind"].get<std::string>()) == plain.end()) return false;
      obstacles.erase(i);
    }
    for (auto& stop : stops) obstacles.push_back(stop);
    if (static_cast<int>(obstacles.size()) > maxObstacles) return false;
    // Cars that obstacles now shut in for good on both sides go.
    std::vector<bool> wall(static_cast<size_t>(size.x * size.y), false);
    for (const auto& o : obstacles)
      for (GridCell c : cellsOf(o))
        if (c.x >= 0 && c.y >= 0 && c.x < size.x && c.y < size.y) wall[static_cast<size_t>(c.y * size.x + c.x)] = true;
    auto openSides = [&](const json& car) {
      const auto kind = catalogue.FindMovableObject(car["kind"].get<std::string>());
      const std::vector<GridCell> cells =
          Tarnwick::CoveredCells(kind->Size(), {car["position"][0].get<int>(), car["position"][1].get<int>()}, car["angle"].get<int>());
      const bool crosswise = Tarnwick::CanonicalAngle(car["angle"].get<int>()) % 180 != 0;
      int sides = 0;
      for (int dir : {-1, 1}) {
        bool open = true;
        for (GridCell c : cells)
          for (GridCell at{c.x + (crosswise ? dir : 0), c.y + (crosswise ? 0 : dir)};
               open && at.x >= 0 && at.y >= 0 && at.x < size.x && at.y < size.y;
               at = {at.x + (crosswise ? dir : 0), at.y + (crosswise ? 0 : dir)})
            if (wall[static_cast<size_t>(at.y * size.x + at.x)]) open = false;
        sides += open;
      }
      return sides;
    };
    for (size_t i = list.size(); i-- > 0;)
      if (openSides(list[i]) == 0) list.erase(i);
    // Room for the ring within the car count: other cars give way, at random.
    while (!list.empty() && static_cast<int>(list.size() + ring.size()) > maxCars) list.erase(static_cast<size_t>(pick(static_cast<int>(list.size()))));
    for (auto& car : ring) list.push_back(car);
    if (!fits(trial)) return false;
    // Refill to the smallest car count asked for.
    for (int tries = 0; static_cast<int>(trial["movableObjects"].size()) < options.cars && tries < 200; ++tries)
      tryAdd(trial, "movableObjects", randomKind(), pick(size.x), pick(size.y), kAngles[pick(4)]);
    if (static_cast<int>(trial["movableObjects"].size()) < options.cars) return false;
    candidate = std::move(trial);
    return true;
  };

  int round = 0;
  for (; round < options.rounds && !done(*best); ++round) {
    if (outOfTime())
      break;
    json candidate = doc;
    auto& list = candidate["movableObjects"];
    const int count = static_cast<int>(list.size());
    const int step = pick(7);
    bool changed = false;
    if (step == 0 && count < maxCars) {
      changed = addCar(candidate);
    } else if (step == 1 && count > 0) {
      // Nudge one car: a step along either grid axis, or a quarter turn.
      auto& car = list[static_cast<size_t>(pick(count))];
      if (pick(3) == 0) {
        car["angle"] = kAngles[pick(4)];
      } else {
        auto& pos = car["position"];
        const int axis = pick(2);
        pos[axis] = std::clamp(pos[axis].get<int>() + (pick(2) ? 1 : -1), 0, (axis ? size.y : size.x) - 1);
      }
      changed = true;
    } else if (step == 2 && count > options.cars) {
      const size_t victim = static_cast<size_t>(pick(count));
      const std::string key = list[victim]["kind"].get<std::string>();
      if (kindCount[key] <= kindFloor[key]) continue;
      list.erase(victim);
      changed = pick(2) == 0 || addCar(candidate);
    } else if (step == 3 || step == 4) {
      changed = plant(candidate);
    } else if (step == 6) {
      changed = plantRing(candidate);
    } else if (step == 5 && !candidate["obstacles"].empty()) {
      // Move a plain obstacle one cell; the special ones stay where they were put.
      auto& obstacles = candidate["obstacles"];
      auto& o = obstacles[static_cast<size_t>(pick(static_cast<int>(obstacles.size())))];
      if (std::find(plain.begin(), plain.end(), o["kind"].get<std::string>()) == plain.end()) continue;
      auto& pos = o["position"];
      const int axis = pick(2);
      pos[axis] = std::clamp(pos[axis].get<int>() + (pick(2) ? 1 : -1), 0, (axis ? size.y : size.x) - 1);
      changed = true;
    }
    if (!changed || !keepsTheMix(candidate)) continue;
    // Over the move target, any lot nearer to it may do.
    const bool over = target > 0 && best->fewest >= target;
    const std::optional<Judged> judged = judge(candidate, over ? 0 : std::min(best->partway, partwayCap));
    if (!judged || (target > 0 && judged->fewest >= target && judged->fewest >= best->fewest)) continue;
    // Equal scores are taken too, so the lot drifts across plateaus instead of sticking.
    if (score(*judged) >= score(*best)) {
      doc = std::move(candidate), best = judged;
      kindCount.clear();
      for (const auto& car : doc["movableObjects"]) ++kindCount[car["kind"].get<std::string>()];
    }
  }
  if (report) {
    report->cars = best->cars, report->minMoves = best->fewest, report->partway = best->partway;
    report->depth = best->depth, report->rounds = round;
    report->outOfTime = !done(*best) && outOfTime();
  }
  return doc;
}

}  // namespace levels_tool

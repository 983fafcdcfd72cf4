#include "LevelComposer.h"

#include <algorithm>
#include <map>
#include <optional>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "LevelPatrols.h"
#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/core/LevelSolver.h"
#include "src/puzzle/core/Placement.h"

namespace levels_tool {

using nlohmann::json;
using Tarnwick::LotModel;
using Tarnwick::SolverDirection;
using Tarnwick::SolverMove;

namespace {

constexpr size_t kSearchStates = 200'000;  // per proof of a lot with a piece added
constexpr size_t kFillStates = 20'000;     // per proof of a lot with a car filled in: one that takes more is passed over
constexpr int kPieceProofs = 120;            // places a piece is proven at before it gives up

// A piece's drawing turned `turn` quarter turns clockwise after mirroring it left to right.
std::vector<std::string> Turned(std::vector<std::string> rows, int turn, bool mirror) {
  if (mirror)
    for (std::string& r : rows) r.assign(r.rbegin(), r.rend());
  for (int t = 0; t < turn; ++t) {
    const size_t h = rows.size(), w = rows.empty() ? 0 : rows[0].size();
    std::vector<std::string> next(w, std::string(h, ' '));
    for (size_t y = 0; y < h; ++y)
      for (size_t x = 0; x < w; ++x) next[x][h - 1 - y] = rows[y][x];
    rows = std::move(next);
  }
  return rows;
}

// A swipe's direction after the same turn and mirror.
SolverDirection TurnedDirection(SolverDirection d, int turn, bool mirror) {
  int dx = d == SolverDirection::Right ? 1 : d == SolverDirection::Left ? -1 : 0;
  int dy = d == SolverDirection::Down ? 1 : d == SolverDirection::Up ? -1 : 0;
  if (mirror) dx = -dx;
  for (int t = 0; t < turn; ++t) {
    const int x = -dy;
    dy = dx, dx = x;
  }
  return dx > 0 ? SolverDirection::Right : dx < 0 ? SolverDirection::Left : dy < 0 ? SolverDirection::Up : SolverDirection::Down;
}

// A car or truck of `length` cells along its axis and `width` across, standing on the cells from
// (x0, y0) along x (crosswise) or y, as an entry of the level format.
json CarEntry(const std::string& kind, bool crosswise, int x0, int y0, int length) {
  // Angle 0 covers (X + i, Y + j); angle 90 covers (X - j, Y + i): its anchor is the far column.
  if (!crosswise) return {{"angle", 0}, {"kind", kind}, {"position", {x0, y0}}};
  return {{"angle", 90}, {"kind", kind}, {"position", {x0 + length - 1, y0}}};
}

struct PieceCar {
  char letter;
  json entry;  // position relative to the piece's corner
  std::vector<GridCell> cells;
};

struct Drawn {
  int width = 0, height = 0;
  std::vector<PieceCar> cars;
  std::vector<GridCell> cones, room;  // room: cells that must stay empty
};

std::string CarKind(const Tarnwick::LevelDatabase& catalogue, int width, int length, const std::string& where) {
  for (int i = 0; i < catalogue.MovableObjectsCount(); ++i) {
    const ::MovableObject* m = catalogue.GetMovableObject(i);
    if (m->Size().x == width && m->Size().y == length) return m->Key();
  }
  throw std::runtime_error(where + ": no car kind is " + std::to_string(width) + "x" + std::to_string(length));
}

Drawn Draw(const Tarnwick::LevelDatabase& catalogue, const std::vector<std::string>& rows, const std::string& where) {
  Drawn d;
  d.height = static_cast<int>(rows.size());
  d.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  std::map<char, std::vector<GridCell>> letters;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      if (c == 'o') d.cones.push_back({x, y});
      else if (c == '.') d.room.push_back({x, y});
      else if (std::isalpha(static_cast<unsigned char>(c))) letters[c].push_back({x, y});
      else if (c != ' ') throw std::runtime_error(where + ": unknown mark '" + std::string(1, c) + "'");
    }
  }
  for (const auto& [letter, cells] : letters) {
    int x0 = cells[0].x, y0 = cells[0].y, x1 = x0, y1 = y0;
    for (GridCell c : cells) x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
    const int across = x1 - x0 + 1, down = y1 - y0 + 1;
    const bool truck = std::isupper(static_cast<unsigned char>(letter)) != 0;
    const int width = truck ? 2 : 1;
    const bool crosswise = across > down;
    const int length = crosswise ? across : down;
    if ((crosswise ? down : across) != width || static_cast<int>(cells.size()) != across * down || length < 2)
      throw std::runtime_error(where + ": car '" + std::string(1, letter) + "' is not a " + (truck ? "2-wide truck" : "line of cells"));
    d.cars.push_back({letter, CarEntry(CarKind(catalogue, width, length, where), crosswise, x0, y0, length), cells});
  }
  return d;
}

class Composer {
 public:
  Composer(const Tarnwick::LevelDatabase& catalogue, const json& recipe, const json& library)
      : catalogue_(catalogue), recipe_(recipe), library_(library), rng_(recipe.value("seed", 1u)) {
    const json& size = recipe.at("size");
    width_ = size.at(0).get<int>(), height_ = size.at(1).get<int>();
    if (width_ < 2 || height_ < 2 || width_ > 30 || height_ > 30) throw std::runtime_error("size: " + size.dump() + " is not a lot size");
    cells_.assign(static_cast<size_t>(width_ * height_), kFree);
    doc_ = {{"name", recipe.value("name", std::string("composed"))}, {"size", size}, {"movableObjects", json::array()},
            {"obstacles", json::array()}};
  }

  json Compose(ComposeReport* report) {
    PlaceObstacles();
    const json pieces = recipe_.value("pieces", json::array());
    for (size_t i = 0; i < pieces.size(); ++i) PlacePiece(pieces[i], "pieces[" + std::to_string(i) + "]");
    Fill();
    if (report) *report = {static_cast<int>(doc_["movableObjects"].size()), fewest_, partway_};
    return doc_;
  }

 private:
  enum Cell : uint8_t { kFree, kTaken, kCone, kRoom };  // kCone: a piece's cone, which another piece may share

  Cell& At(GridCell c) { return cells_[static_cast<size_t>(c.y * width_ + c.x)]; }
  bool Inside(GridCell c) const { return c.x >= 0 && c.y >= 0 && c.x < width_ && c.y < height_; }
  bool Open(GridCell c) { return Inside(c) && At(c) == kFree; }
  uint32_t Pick(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(rng_() % n); }

  void PlaceObstacles() {
    const json obstacles = recipe_.value("obstacles", json::array());
    for (const json& o : obstacles) doc_["obstacles"].push_back(o);
    auto level = Tarnwick::ReadLevel(doc_, "obstacles", catalogue_);
    for (int i = 0; i < level->ObstaclesCount(); ++i) {
      const Tarnwick::ObstacleData& o = level->GetObstacle(i);
      for (GridCell c : Tarnwick::CoveredCells(o.Obstacle().Size(), o.Position(), o.Angle())) At(c) = kTaken;
      for (GridCell c : PatrolCells(*level, i))
        if (Inside(c)) At(c) = kRoom;
    }
  }

  // The fewest swipes of the lot as it would be, when the exact search proves them; -1 otherwise.
  int Prove(const json& doc, const std::vector<SolverMove>& opening = {}, size_t states = kSearchStates) const {
    auto level = Tarnwick::ReadLevel(doc, "composed", catalogue_);
    Tarnwick::SolveOptions options;
    options.maxStates = states;
    options.opening = opening;
    const Tarnwick::SolveResult r = Tarnwick::SolveLevel(*level, options);
    return r.solved && r.exact ? r.minMoves : -1;
  }

  // Whether the solver's lower bound at the start leaves room for `fewest` swipes: a cheap way to
  // pass over a car that would add a lock.
  bool WithinBound(const json& doc, int fewest) const {
    auto level = Tarnwick::ReadLevel(doc, "composed", catalogue_);
    const LotModel model(*level);
    return model.MovesBound(model.Start()) <= fewest;
  }

  // Every first swipe the pieces name still costs two swipes or more: proven, or past the
  // search's lower bound (a lot the swipe leaves unclearable does not count).
  bool WrongSwipesHold(const json& doc, int fewest) const {
    auto level = Tarnwick::ReadLevel(doc, "composed", catalogue_);
    for (const SolverMove& m : wrong_) {
      Tarnwick::SolveOptions options;
      options.maxStates = kFillStates;
      options.opening = {m};
      const Tarnwick::SolveResult r = Tarnwick::SolveLevel(*level, options);
      const bool dear = r.solved ? (r.exact ? r.minMoves : r.lowerBound) - fewest >= 2 : r.limitReached && r.lowerBound - fewest >= 2;
      if (!dear) return false;
    }
    return true;
  }

  // The partway swipes a piece needs on a lot of its own size.
  int OwnPartway(const Drawn& d, const std::string& where) const {
    json alone = {{"size", {d.width, d.height}}, {"movableObjects", json::array()}, {"obstacles", json::array()}};
    for (const PieceCar& c : d.cars) alone["movableObjects"].push_back(c.entry);
    for (GridCell c : d.cones) alone["obstacles"].push_back({{"angle", 0}, {"kind", "cone_1x1"}, {"position", {c.x, c.y}}});
    const int fewest = Prove(alone);
    if (fewest < 0) throw std::runtime_error(where + ": the piece on its own cannot be proven solvable");
    return fewest - static_cast<int>(d.cars.size());
  }

  void PlacePiece(const json& entry, const std::string& where) {
    const std::string name = entry.is_string() ? entry.get<std::string>() : entry.at("piece").get<std::string>();
    const auto found = library_.find(name);
    if (found == library_.end()) throw std::runtime_error(where + ": no piece \"" + name + "\" in the library");
    const std::vector<std::string> rows = found->at("rows").get<std::vector<std::string>>();
    for (const std::string& r : rows)
      if (r.size() != rows[0].size()) throw std::runtime_error(where + " (" + name + "): rows of different lengths");
    const bool fixed = entry.is_object() && entry.contains("at");
    const json* wrong = found->contains("wrong") ? &found->at("wrong") : nullptr;
    if (fixed) {
      const int turn = entry.value("turn", 0);
      const bool mirror = entry.value("mirror", false);
      const Drawn d = Draw(catalogue_, Turned(rows, turn, mirror), where + " (" + name + ")");
      const GridCell at{entry.at("at").at(0).get<int>(), entry.at("at").at(1).get<int>()};
      if (!TryPiece(d, at, wrong, turn, mirror, PartwayOf(name, d, where)))
        throw std::runtime_error(where + ": " + name + " at " + entry.at("at").dump() + " does not fit or does not keep its cost");
      boxes_.push_back({at.x, at.y, d.width, d.height});
      return;
    }
    // Every turn and place, in an order the seed shuffles, those that share the fewest rows and
    // columns with the pieces placed before first, so that pieces keep out of each other's ways out.
    struct Try {
      int turn;
      bool mirror;
      GridCell at;
      int shared;
      uint32_t order;
    };
    std::vector<Try> tries;
    std::vector<Drawn> drawn;
    for (int k = 0; k < 8; ++k) {
      drawn.push_back(Draw(catalogue_, Turned(rows, k / 2, k % 2 == 1), where + " (" + name + ")"));
      const Drawn& d = drawn.back();
      for (int y = 0; y + d.height <= height_; ++y)
        for (int x = 0; x + d.width <= width_; ++x) tries.push_back({k / 2, k % 2 == 1, {x, y}, SharedLanes({x, y}, d), static_cast<uint32_t>(rng_())});
    }
    std::sort(tries.begin(), tries.end(), [](const Try& a, const Try& b) { return a.shared != b.shared ? a.shared < b.shared : a.order < b.order; });
    int proofs = 0;
    for (const Try& t : tries) {
      const Drawn& d = drawn[static_cast<size_t>(t.turn * 2 + (t.mirror ? 1 : 0))];
      if (!Fits(d, t.at)) continue;
      if (++proofs > kPieceProofs) break;
      if (TryPiece(d, t.at, wrong, t.turn, t.mirror, PartwayOf(name, d, where))) {
        boxes_.push_back({t.at.x, t.at.y, d.width, d.height});
        return;
      }
    }
    throw std::runtime_error(where + ": found no place for " + name + " that keeps its cost");
  }

  int PartwayOf(const std::string& name, const Drawn& d, const std::string& where) {
    if (!partwayOf_.count(name)) partwayOf_[name] = OwnPartway(d, where + " (" + name + ")");
    return partwayOf_[name];
  }

  struct Box {
    int x, y, width, height;
  };
  // Rows and columns the piece at `at` would share with those placed.
  int SharedLanes(GridCell at, const Drawn& d) const {
    int shared = 0;
    for (const Box& b : boxes_)
      shared += std::max(0, std::min(at.x + d.width, b.x + b.width) - std::max(at.x, b.x)) +
                std::max(0, std::min(at.y + d.height, b.y + b.height) - std::max(at.y, b.y));
    return shared;
  }

  // The piece's cars on free cells, its cones on free cells or other pieces' cones, its room on
  // free cells or other room.
  bool Fits(const Drawn& d, GridCell at) {
    auto shifted = [&](GridCell c) { return GridCell{c.x + at.x, c.y + at.y}; };
    for (const PieceCar& c : d.cars)
      for (GridCell cell : c.cells)
        if (!Open(shifted(cell))) return false;
    for (GridCell cell : d.cones) {
      const GridCell s = shifted(cell);
      if (!Inside(s) || (At(s) != kFree && At(s) != kCone)) return false;
    }
    for (GridCell cell : d.room) {
      const GridCell s = shifted(cell);
      if (!Inside(s) || (At(s) != kFree && At(s) != kRoom)) return false;
    }
    return true;
  }

  bool TryPiece(const Drawn& d, GridCell at, const json* wrongSwipe, int turn, bool mirror, int ownPartway) {
    if (!Fits(d, at)) return false;
    auto shifted = [&](GridCell c) { return GridCell{c.x + at.x, c.y + at.y}; };
    json doc = doc_;
    const int first = static_cast<int>(doc["movableObjects"].size());
    for (const PieceCar& c : d.cars) {
      json e = c.entry;
      e["position"] = {e["position"][0].get<int>() + at.x, e["position"][1].get<int>() + at.y};
      doc["movableObjects"].push_back(e);
    }
    for (GridCell cell : d.cones) {
      const GridCell s = shifted(cell);
      if (At(s) == kCone) continue;  // another piece's cone stands there already
      doc["obstacles"].push_back({{"angle", 0}, {"kind", "cone_1x1"}, {"position", {s.x, s.y}}});
    }
    std::vector<SolverMove> wrong = wrong_;
    if (wrongSwipe) {
      const std::string letter = wrongSwipe->at(0).get<std::string>();
      const auto dir = Tarnwick::ParseSolverDirection(wrongSwipe->at(1).get<std::string>());
      int car = -1;
      for (size_t k = 0; k < d.cars.size(); ++k)
        if (letter.size() == 1 && d.cars[k].letter == letter[0]) car = first + static_cast<int>(k);
      if (car < 0 || !dir) throw std::runtime_error("the wrong swipe " + wrongSwipe->dump() + " names no car and direction of its piece");
      wrong.push_back({car, TurnedDirection(*dir, turn, mirror)});
    }
    const int expected = fewest_ + static_cast<int>(d.cars.size()) + ownPartway;
    if (Prove(doc) != expected) return false;
    std::swap(wrong_, wrong);
    if (!WrongSwipesHold(doc, expected)) {
      std::swap(wrong_, wrong);
      return false;
    }
    doc_ = std::move(doc);
    fewest_ = expected;
    partway_ += ownPartway;
    for (const PieceCar& c : d.cars)
      for (GridCell cell : c.cells) At(shifted(cell)) = kTaken;
    for (GridCell cell : d.cones) At(shifted(cell)) = kCone;
    for (GridCell cell : d.room) At(shifted(cell)) = kRoom;
    return true;
  }

  // Whether car `car` of `doc` is left behind by exit-only play at the start.
  bool HeldAtStart(const json& doc, int car) const {
    auto level = Tarnwick::ReadLevel(doc, "composed", catalogue_);
    const LotModel model(*level);
    LotModel::State state = model.Start();
    for (bool changed = true; changed;) {
      changed = false;
      for (int c : model.FreeCars(state))
        for (SolverDirection d : {SolverDirection::Right, SolverDirection::Left, SolverDirection::Up, SolverDirection::Down}) {
          if (!model.AlongAxis(c, d)) continue;
          const LotModel::Outcome o = model.Apply(state, {c, d});
          if (o.leaves && !o.hitsGranny) {
            state = o.next;
            changed = true;
            break;
          }
        }
    }
    return state[static_cast<size_t>(car)] != LotModel::kGone;
  }

  // Cars around the pieces, each costing one swipe: first the held ones, then free ones.
  void Fill() {
    const int target = recipe_.value("cars", static_cast<int>(doc_["movableObjects"].size()));
    int held = recipe_.value("held", 0);
    std::vector<std::pair<std::string, int>> kinds;
    int weights = 0;
    const json kindWeights = recipe_.value("kinds", json{{"car_1x2", 1}});
    for (const auto& [kind, weight] : kindWeights.items()) {
      const auto m = catalogue_.FindMovableObject(kind);
      if (!m) throw std::runtime_error("kinds: no car kind \"" + kind + "\"");
      kinds.emplace_back(kind, weight.get<int>());
      weights += weight.get<int>();
    }
    if (weights <= 0) throw std::runtime_error("kinds: no weight above 0");
    const int attempts = 400 * std::max(1, target);
    for (int t = 0; t < attempts && static_cast<int>(doc_["movableObjects"].size()) < target; ++t) {
      int roll = static_cast<int>(Pick(static_cast<uint32_t>(weights)));
      size_t k = 0;
      while (roll >= kinds[k].second) roll -= kinds[k++].second;
      const GridCell size = catalogue_.FindMovableObject(kinds[k].first)->Size();
      const bool crosswise = Pick(2) == 1;
      const int across = crosswise ? size.y : size.x, down = crosswise ? size.x : size.y;
      const GridCell at{static_cast<int>(Pick(static_cast<uint32_t>(std::max(1, width_ - across + 1)))),
                        static_cast<int>(Pick(static_cast<uint32_t>(std::max(1, height_ - down + 1))))};
      bool open = true;
      for (int dy = 0; dy < down && open; ++dy)
        for (int dx = 0; dx < across && open; ++dx) open = Open({at.x + dx, at.y + dy});
      if (!open) continue;
      json doc = doc_;
      doc["movableObjects"].push_back(CarEntry(kinds[k].first, crosswise, at.x, at.y, size.y));
      const int car = static_cast<int>(doc["movableObjects"].size()) - 1;
      // A car to be held that is not may bring a cone to close one end of its lane.
      std::optional<GridCell> cone;
      if (held > 0 && !HeldAtStart(doc, car)) {
        const bool before = Pick(2) == 1;
        const GridCell end = crosswise ? GridCell{before ? at.x - 1 : at.x + across, at.y} : GridCell{at.x, before ? at.y - 1 : at.y + down};
        if (!Open(end)) continue;
        doc["obstacles"].push_back({{"angle", 0}, {"kind", "cone_1x1"}, {"position", {end.x, end.y}}});
        if (!HeldAtStart(doc, car)) continue;
        cone = end;
      }
      if (!WithinBound(doc, fewest_ + 1) || Prove(doc, {}, kFillStates) != fewest_ + 1 || !WrongSwipesHold(doc, fewest_ + 1)) continue;
      doc_ = std::move(doc);
      ++fewest_;
      held = std::max(0, held - 1);
      for (int dy = 0; dy < down; ++dy)
        for (int dx = 0; dx < across; ++dx) At({at.x + dx, at.y + dy}) = kTaken;
      if (cone) At(*cone) = kCone;
    }
    const int cars = static_cast<int>(doc_["movableObjects"].size());
    if (cars < target || held > 0)
      throw std::runtime_error("filled " + std::to_string(cars) + " of " + std::to_string(target) + " cars" +
                               (held > 0 ? ", " + std::to_string(held) + " of them still to be held" : std::string()));
  }

  const Tarnwick::LevelDatabase& catalogue_;
  const json& recipe_;
  const json& library_;
  std::mt19937 rng_;
  int width_ = 0, height_ = 0;
  std::vector<Cell> cells_;
  json doc_;
  int fewest_ = 0, partway_ = 0;
  std::vector<SolverMove> wrong_;  // first swipes that must keep costing two or more
  std::map<std::string, int> partwayOf_;
  std::vector<Box> boxes_;  // the pieces placed
};

}  // namespace

json ComposeLevel(const Tarnwick::LevelDatabase& catalogue, const json& recipe, const json& library, ComposeReport* report) {
  try {
    return Composer(catalogue, recipe, library).Compose(report);
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("the recipe or piece library is not as expected: ") + e.what());
  } catch (const std::invalid_argument& e) {
    throw std::runtime_error(std::string("a composed lot cannot be read: ") + e.what());
  }
}

}  // namespace levels_tool

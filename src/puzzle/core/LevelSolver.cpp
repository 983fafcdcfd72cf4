#include "src/puzzle/core/LevelSolver.h"

#include <algorithm>
#include <stdexcept>

#include "src/puzzle/core/Placement.h"

namespace Tarnwick {

namespace {

constexpr int16_t kFree = -1;
constexpr int16_t kObstacle = -2;
constexpr int16_t kGranny = -3;

}  // namespace

const char* SolverDirectionName(SolverDirection direction) {
  switch (direction) {
    case SolverDirection::Right: return "right";
    case SolverDirection::Left: return "left";
    case SolverDirection::Up: return "up";
    case SolverDirection::Down: return "down";
  }
  return "right";
}

std::optional<SolverDirection> ParseSolverDirection(std::string_view name) {
  for (auto d : {SolverDirection::Right, SolverDirection::Left, SolverDirection::Up, SolverDirection::Down})
    if (name == SolverDirectionName(d)) return d;
  return std::nullopt;
}

bool IsGranny(const ::Obstacle& kind) {
  const auto& extra = kind.extra();
  auto it = extra.find("tag");
  return it != extra.end() && it->is_string() && it->get<std::string>() == "granny";
}

bool Patrols(const ::Obstacle& kind) {
  const auto& extra = kind.extra();
  auto it = extra.find("movement");
  return it != extra.end() && it->is_array() && !it->empty();
}

// ---------------------------------------------------------------------------------------------
// LotModel

LotModel::LotModel(const Level& level) : width_(level.Size().x), height_(level.Size().y) {
  if (width_ <= 0 || height_ <= 0 || width_ > 250 || height_ > 250)
    throw std::invalid_argument("size " + std::to_string(width_) + "x" + std::to_string(height_) +
                                " is not a lot the solver can model");
  fixed_.assign(static_cast<size_t>(width_ * height_), kFree);
  std::vector<int16_t> occupied = fixed_;

  auto cover = [&](const std::string& where, GridCell size, GridCell position, int angle, int16_t mark) {
    if (CanonicalAngle(angle) < 0) throw std::invalid_argument(where + ": angle " + std::to_string(angle) + " is not a right angle");
    std::vector<GridCell> cells = CoveredCells(size, position, angle);
    for (GridCell c : cells) {
      if (c.x < 0 || c.y < 0 || c.x >= width_ || c.y >= height_)
        throw std::invalid_argument(where + ": covers cell " + CellText(c) + " outside the lot");
      int16_t& slot = occupied[static_cast<size_t>(CellIndex(c.x, c.y))];
      if (slot != kFree) throw std::invalid_argument(where + ": cell " + CellText(c) + " is taken twice");
      slot = mark;
    }
    return cells;
  };

  for (int i = 0; i < level.ObstaclesCount(); ++i) {
    const ObstacleData& o = level.GetObstacle(i);
    const int16_t mark = IsGranny(o.Obstacle()) ? kGranny : kObstacle;
    for (GridCell c : cover("obstacles[" + std::to_string(i) + "]", o.Obstacle().Size(), o.Position(), o.Angle(), mark))
      fixed_[static_cast<size_t>(CellIndex(c.x, c.y))] = mark;
  }

  const auto& placed = level.MovableObjects();
  if (placed.size() > 4000) throw std::invalid_argument("too many cars for the solver");
  for (size_t i = 0; i < placed.size(); ++i) {
    const MovableObjectData& m = placed[i];
    std::vector<GridCell> cells = cover("movableObjects[" + std::to_string(i) + "]", m.MovableObject().Size(), m.Position(),
                                        m.Angle(), static_cast<int16_t>(i));
    int minX = width_, minY = height_, maxX = -1, maxY = -1;
    for (GridCell c : cells) {
      minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
      minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    Car car;
    // The game picks the axis from the placement angle alone.
    car.crosswise = CanonicalAngle(m.Angle()) % 180 != 0;
    if (car.crosswise) {
      car.length = maxX - minX + 1, car.crossFirst = minY, car.crossCount = maxY - minY + 1;
      start_.push_back(static_cast<uint8_t>(minX));
    } else {
      car.length = maxY - minY + 1, car.crossFirst = minX, car.crossCount = maxX - minX + 1;
      start_.push_back(static_cast<uint8_t>(minY));
    }
    cars_.push_back(car);
  }

  // How far each car could ever get: obstacles never move, so they bound its lane.
  struct Reach { int lo, hi; };
  std::vector<Reach> reach;
  for (size_t i = 0; i < cars_.size(); ++i) {
    const Car& car = cars_[i];
    const int axisSize = car.crosswise ? width_ : height_;
    auto blockedAt = [&](int a) {
      for (int k = 0; k < car.crossCount; ++k) {
        const int x = car.crosswise ? a : car.crossFirst + k, y = car.crosswise ? car.crossFirst + k : a;
        if (fixed_[static_cast<size_t>(CellIndex(x, y))] != kFree) return true;
      }
      return false;
    };
    int lo = start_[i], hi = start_[i] + car.length - 1;
    while (lo > 0 && !blockedAt(lo - 1)) --lo;
    while (hi < axisSize - 1 && !blockedAt(hi + 1)) ++hi;
    reach.push_back({lo, hi});
  }
  lanesMeet_.assign(cars_.size(), std::vector<bool>(cars_.size(), false));
  for (size_t i = 0; i < cars_.size(); ++i) {
    for (size_t j = 0; j < cars_.size(); ++j) {
      if (i == j) continue;
      const Car &a = cars_[i], &b = cars_[j];
      // Cell rectangles of both reaches, in (x, y).
      auto rect = [&](const Car& c, Reach r, int& x0, int& x1, int& y0, int& y1) {
        if (c.crosswise) x0 = r.lo, x1 = r.hi, y0 = c.crossFirst, y1 = c.crossFirst + c.crossCount - 1;
        else y0 = r.lo, y1 = r.hi, x0 = c.crossFirst, x1 = c.crossFirst + c.crossCount - 1;
      };
      int ax0, ax1, ay0, ay1, bx0, bx1, by0, by1;
      rect(a, reach[i], ax0, ax1, ay0, ay1);
      rect(b, reach[j], bx0, bx1, by0, by1);
      lanesMeet_[i][j] = ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
    }
  }
}

bool LotModel::AlongAxis(int car, SolverDirection direction) const {
  const bool horizontal = direction == SolverDirection::Right || direction == SolverDirection::Left;
  return car >= 0 && car < CarCount() && cars_[static_cast<size_t>(car)].crosswise == horizontal;
}

void LotModel::Occupancy(const State& state, std::vector<int16_t>& occupancy) const {
  occupancy = fixed_;
  for (size_t i = 0; i < cars_.size(); ++i) {
    if (state[i] == kGone) continue;
    const Car& car = cars_[i];
    for (int a = state[i]; a < state[i] + car.length; ++a)
      for (int k = 0; k < car.crossCount; ++k) {
        const int x = car.crosswise ? a : car.crossFirst + k, y = car.crosswise ? car.crossFirst + k : a;
        occupancy[static_cast<size_t>(CellIndex(x, y))] = static_cast<int16_t>(i);
      }
  }
}

LotModel::Outcome LotModel::Slide(const State& state, const std::vector<int16_t>& occupancy, int index, int step) const {
  Outcome out;
  const Car& car = cars_[static_cast<size_t>(index)];
  const int axisSize = car.crosswise ? width_ : height_;
  const int from = state[static_cast<size_t>(index)];
  int moved = 0;
  for (;;) {
    const int a = step > 0 ? from + car.length + moved : from - moved - 1;  // the next cell row ahead
    if (a < 0 || a >= axisSize) {
      out.leaves = true;
      break;
    }
    bool blocked = false;
    for (int k = 0; k < car.crossCount; ++k) {
      const int x = car.crosswise ? a : car.crossFirst + k, y = car.crosswise ? car.crossFirst + k : a;
      const int16_t v = occupancy[static_cast<size_t>(CellIndex(x, y))];
      if (v == kGranny) out.hitsGranny = true;
      if (v != kFree) blocked = true;
    }
    if (blocked) break;
    ++moved;
  }
  out.legal = out.leaves || moved > 0;
  out.next = state;
  out.next[static_cast<size_t>(index)] = out.leaves ? kGone : static_cast<uint8_t>(from + step * moved);
  return out;
}

LotModel::Outcome LotModel::Apply(const State& state, SolverMove move) const {
  if (!AlongAxis(move.car, move.direction) || state[static_cast<size_t>(move.car)] == kGone) return {};
  std::vector<int16_t> occupancy;
  Occupancy(state, occupancy);
  // Up is towards row 0, so it lowers the grid coordinate, as does left.
  const int step = move.direction == SolverDirection::Right || move.direction == SolverDirection::Down ? 1 : -1;
  return Slide(state, occupancy, move.car, step);
}

// The lower bound of the search, explained with it below.
int LotModel::MovesBound(const State& state) const { return MovesBound(state, SolveOptions{}); }

int LotModel::MovesBound(const State& state, const SolveOptions& searches) const {
  BoundScratch scratch;
  BoundCache own;
  UseCache(scratch, searches.boundCache ? *searches.boundCache : own);
  scratch.deadline = searches.deadline;
  return MovesBound(state, scratch);
}

uint32_t BoundCache::GridId(int width, int height, const std::vector<int16_t>& fixed) {
  std::string key(reinterpret_cast<const char*>(&width), sizeof width);
  key.append(reinterpret_cast<const char*>(&height), sizeof height);
  key.append(reinterpret_cast<const char*>(fixed.data()), fixed.size() * sizeof(int16_t));
  // Numbers are never given twice, so answers kept under a number forgotten here stay true.
  if (grids_.size() > 4096) grids_.clear();
  const auto [it, fresh] = grids_.try_emplace(std::move(key), gridsMade_);
  if (fresh) ++gridsMade_;
  return it->second;
}

void LotModel::UseCache(BoundScratch& scratch, BoundCache& cache) const {
  scratch.cache = &cache;
  scratch.gridId = cache.GridId(width_, height_, fixed_);
}

std::vector<int> LotModel::FreeCars(const State& state) const {
  std::vector<int16_t> occupancy;
  Occupancy(state, occupancy);
  std::vector<int> free;
  for (int i = 0; i < CarCount(); ++i)
    if (state[static_cast<size_t>(i)] != kGone && CanLeave(state, occupancy, i)) free.push_back(i);
  return free;
}

LotModel::State LotModel::StateOf(const std::vector<std::optional<std::vector<GridCell>>>& carCells) const {
  if (carCells.size() != cars_.size())
    throw std::invalid_argument("the lot has " + std::to_string(cars_.size()) + " cars, not " + std::to_string(carCells.size()));
  State state(cars_.size(), kGone);
  std::vector<int16_t> taken = fixed_;
  for (size_t i = 0; i < cars_.size(); ++i) {
    if (!carCells[i]) continue;
    const std::string where = "car " + std::to_string(i);
    const std::vector<GridCell>& cells = *carCells[i];
    const Car& car = cars_[i];
    if (cells.size() != static_cast<size_t>(car.length * car.crossCount))
      throw std::invalid_argument(where + ": covers " + std::to_string(cells.size()) + " cells, not " +
                                  std::to_string(car.length * car.crossCount));
    int alongFirst = car.crosswise ? width_ : height_, crossFirst = car.crosswise ? height_ : width_;
    for (GridCell c : cells) {
      alongFirst = std::min(alongFirst, car.crosswise ? c.x : c.y);
      crossFirst = std::min(crossFirst, car.crosswise ? c.y : c.x);
    }
    if (crossFirst != car.crossFirst) throw std::invalid_argument(where + ": stands off its lane");
    for (GridCell c : cells) {
      const int along = (car.crosswise ? c.x : c.y) - alongFirst, cross = (car.crosswise ? c.y : c.x) - crossFirst;
      if (along < 0 || along >= car.length || cross < 0 || cross >= car.crossCount || c.x < 0 || c.y < 0 || c.x >= width_ ||
          c.y >= height_)
        throw std::invalid_argument(where + ": cell " + CellText(c) + " is not on its footprint in the lot");
      int16_t& slot = taken[static_cast<size_t>(CellIndex(c.x, c.y))];
      if (slot != kFree) throw std::invalid_argument(where + ": cell " + CellText(c) + " is taken twice");
      slot = static_cast<int16_t>(i);
    }
    state[i] = static_cast<uint8_t>(alongFirst);
  }
  return state;
}

void LotModel::BlockCells(const std::vector<GridCell>& cells, bool granny) {
  for (GridCell c : cells) {
    if (c.x < 0 || c.y < 0 || c.x >= width_ || c.y >= height_) continue;
    int16_t& slot = fixed_[static_cast<size_t>(CellIndex(c.x, c.y))];
    if (slot == kFree || (granny && slot == kObstacle)) slot = granny ? kGranny : kObstacle;
  }
}

int LotModel::MovesBound(const State& state, BoundScratch& scratch) const {
  std::vector<int16_t>& occupancy = scratch.occupancy;
  std::vector<int>& locked = scratch.locked;
  Occupancy(state, occupancy);
  locked.clear();
  for (int i = 0; i < CarCount(); ++i)
    if (state[static_cast<size_t>(i)] != kGone) locked.push_back(i);
  const int present = static_cast<int>(locked.size());
  // Exit-only play: take out every car that can leave until none can.
  for (bool changed = true; changed && !locked.empty();) {
    changed = false;
    for (size_t k = 0; k < locked.size();) {
      if (CanLeave(state, occupancy, locked[k])) {
        Clear(state, occupancy, locked[k]);
        locked[k] = locked.back();
        locked.pop_back();
        changed = true;
      } else {
        ++k;
      }
    }
  }
  if (locked.empty()) return present;
  // Who holds whom: an edge from a locked car to every locked car in its way out, on each side
  // whose way out no obstacle closes for good.
  std::vector<int>& slot = scratch.slot;
  slot.assign(static_cast<size_t>(CarCount()), -1);
  for (size_t k = 0; k < locked.size(); ++k) slot[static_cast<size_t>(locked[k])] = static_cast<int>(k);
  std::vector<std::vector<int>>& holders = scratch.holders;
  holders.resize(locked.size());
  for (size_t k = 0; k < locked.size(); ++k) {
    holders[k].clear();
    const Car& car = cars_[static_cast<size_t>(locked[k])];
    const int axisSize = car.crosswise ? width_ : height_;
    const int from = state[static_cast<size_t>(locked[k])];
    for (int side = 0; side < 2; ++side) {
      const size_t mark = holders[k].size();
      bool closed = false;
      const int a0 = side == 0 ? 0 : from + car.length, a1 = side == 0 ? from : axisSize;
      for (int a = a0; a < a1 && !closed; ++a)
        for (int c = 0; c < car.crossCount; ++c) {
          const int x = car.crosswise ? a : car.crossFirst + c, y = car.crosswise ? car.crossFirst + c : a;
          const int16_t v = occupancy[static_cast<size_t>(CellIndex(x, y))];
          if (v < 0 && v != kFree) closed = true;
          else if (v >= 0) holders[k].push_back(slot[static_cast<size_t>(v)]);
        }
      if (closed) holders[k].resize(mark);
    }
  }
  // Every set of locked cars that holds all of its own holders needs a swipe of its own; the
  // strongly connected groups that hold nobody outside them are such sets, and disjoint. Each
  // needs as many such swipes as it needs on its own with nothing else in the lot.
  const int components = Components(holders, scratch);
  int partway = 0;
  std::vector<int> group;
  for (int c = 0; c < components; ++c) {
    if (!scratch.sink[static_cast<size_t>(c)]) continue;
    group.clear();
    for (size_t k = 0; k < locked.size(); ++k)
      if (scratch.component[k] == c) group.push_back(locked[k]);
    // In car order, so that the group has one key however exit-only play left `locked`.
    std::sort(group.begin(), group.end());
    partway += GroupPartway(state, group, scratch);
  }
  return present + partway;
}

int LotModel::GroupPartway(const State& state, const std::vector<int>& group, BoundScratch& scratch) const {
  // The answer depends only on the lot's fixed cells and on where and how the group's cars stand.
  std::string& key = scratch.groupKey;
  key.assign(reinterpret_cast<const char*>(&scratch.gridId), sizeof scratch.gridId);
  for (int car : group) {
    const Car& c = cars_[static_cast<size_t>(car)];
    const char cells[] = {static_cast<char>(c.crosswise), static_cast<char>(c.length), static_cast<char>(c.crossFirst),
                          static_cast<char>(c.crossCount), static_cast<char>(state[static_cast<size_t>(car)])};
    key.append(cells, sizeof cells);
  }
  std::unordered_map<std::string, int>& answers = scratch.cache->answers_;
  if (auto it = answers.find(key); it != answers.end()) return it->second;
  // Breadth-first by partway swipes: after each, every car of the group that can leave does
  // (with stops anywhere nothing is ever worth keeping as a stopper, and leaving only frees
  // cells). Past kStates the group is given the one swipe that holding itself proves.
  //
  // A state is the group's positions, one byte a car in group order, kept in one pool in the
  // order found (so each layer is a range of it) and interned by an open-addressing table. The
  // grid holds the obstacles and the state being expanded; a trial swipe changes only the cars
  // it moves or takes out, and puts them back after.
  constexpr size_t kStates = 4000;
  const size_t n = group.size();
  std::vector<int16_t>& grid = scratch.groupOccupancy;
  grid = fixed_;
  std::vector<uint8_t>& pool = scratch.groupStates;
  std::vector<uint32_t>& table = scratch.groupTable;  // pool index + 1; 0 for an empty slot
  pool.clear();
  table.assign(1024, 0);
  size_t count = 0;
  auto hashOf = [n](const uint8_t* p) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h ^ (h >> 29);
  };
  auto place = [&](uint64_t h, uint32_t entry) {
    const size_t mask = table.size() - 1;
    size_t i = static_cast<size_t>(h) & mask;
    while (table[i] != 0) i = (i + 1) & mask;
    table[i] = entry;
  };
  // Adds the state unless it is there already; true when it was new. `p` must not point into the pool.
  auto intern = [&](const uint8_t* p) {
    const uint64_t h = hashOf(p);
    const size_t mask = table.size() - 1;
    for (size_t i = static_cast<size_t>(h) & mask; table[i] != 0; i = (i + 1) & mask)
      if (std::equal(p, p + n, pool.data() + (table[i] - 1) * n)) return false;
    pool.insert(pool.end(), p, p + n);
    ++count;
    if (count * 2 > table.size()) {
      table.assign(table.size() * 2, 0);
      for (size_t k = 0; k < count; ++k) place(hashOf(pool.data() + k * n), static_cast<uint32_t>(k + 1));
    } else {
      place(h, static_cast<uint32_t>(count));
    }
    return true;
  };
  auto stamp = [&](int car, int from, int16_t value) {
    const Car& c = cars_[static_cast<size_t>(car)];
    for (int a = from; a < from + c.length; ++a)
      for (int k = 0; k < c.crossCount; ++k) {
        const int x = c.crosswise ? a : c.crossFirst + k, y = c.crosswise ? c.crossFirst + k : a;
        grid[static_cast<size_t>(CellIndex(x, y))] = value;
      }
  };
  // Every state found has let out each car that can leave, so after a trial swipe only the cars
  // whose lanes meet the moved car's can have been freed, and so on along the cars that leave.
  std::vector<uint32_t>& meets = scratch.groupMeets;
  std::vector<uint32_t>& meetsAt = scratch.groupMeetsAt;
  meets.clear();
  meetsAt.assign(1, 0);
  for (size_t j = 0; j < n; ++j) {
    meets.push_back(static_cast<uint32_t>(j));
    for (size_t k = 0; k < n; ++k)
      if (k != j && lanesMeet_[static_cast<size_t>(group[j])][static_cast<size_t>(group[k])]) meets.push_back(static_cast<uint32_t>(k));
    meetsAt.push_back(static_cast<uint32_t>(meets.size()));
  }
  std::vector<uint8_t>& queued = scratch.groupQueued;
  std::vector<size_t>& work = scratch.groupWork;
  queued.assign(n, 0);
  std::vector<uint8_t>& here = scratch.groupHere;
  std::vector<uint8_t>& next = scratch.groupNext;
  auto enqueue = [&](size_t j) {
    for (uint32_t i = meetsAt[j]; i < meetsAt[j + 1]; ++i)
      if (const uint32_t k = meets[i]; !queued[k] && next[k] != kGone) queued[k] = 1, work.push_back(k);
  };
  std::vector<std::pair<size_t, uint8_t>>& left = scratch.groupLeft;
  here.resize(n);
  next.resize(n);
  for (size_t j = 0; j < n; ++j) here[j] = state[static_cast<size_t>(group[j])];
  intern(here.data());
  size_t layerBegin = 0, layerEnd = 1;
  int answer = 1;
  for (int swipes = 1; layerBegin < layerEnd; ++swipes) {
    bool done = false;
    for (size_t s = layerBegin; s < layerEnd && !done; ++s) {
      // Past the search's deadline the group gets the one swipe it is sure to need (not kept:
      // it is not the answer).
      if (scratch.deadline && s % 16 == 0 && std::chrono::steady_clock::now() > *scratch.deadline) return 1;
      std::copy(pool.begin() + static_cast<std::ptrdiff_t>(s * n), pool.begin() + static_cast<std::ptrdiff_t>((s + 1) * n), here.begin());
      for (size_t j = 0; j < n; ++j)
        if (here[j] != kGone) stamp(group[j], here[j], static_cast<int16_t>(group[j]));
      for (size_t j = 0; j < n && !done; ++j) {
        if (here[j] == kGone) continue;
        const int car = group[j];
        const Car& c = cars_[static_cast<size_t>(car)];
        const int axisSize = c.crosswise ? width_ : height_;
        const int from = here[j];
        for (int step : {-1, 1}) {
          for (int moved = 1;; ++moved) {
            const int lead = step > 0 ? from + c.length - 1 + moved : from - moved;
            if (lead < 0 || lead >= axisSize) break;  // the way out: the group's own exits cost nothing here
            bool open = true;
            for (int k = 0; k < c.crossCount && open; ++k) {
              const int x = c.crosswise ? lead : c.crossFirst + k, y = c.crosswise ? c.crossFirst + k : lead;
              open = grid[static_cast<size_t>(CellIndex(x, y))] == kFree;
            }
            if (!open) break;
            const int to = from + step * moved;
            next = here;
            next[j] = static_cast<uint8_t>(to);
            stamp(car, from, kFree);
            stamp(car, to, static_cast<int16_t>(car));
            // The cars this swipe may have let out, and after each that leaves, the cars it
            // stood in the way of.
            left.clear();
            work.clear();
            enqueue(j);
            while (!work.empty()) {
              const size_t k = work.back();
              work.pop_back();
              queued[k] = 0;
              if (next[k] == kGone || !Leaves(group[k], next[k], grid)) continue;
              stamp(group[k], next[k], kFree);
              left.emplace_back(k, next[k]);
              next[k] = kGone;
              enqueue(k);
            }
            if (left.size() == n - static_cast<size_t>(std::count(here.begin(), here.end(), kGone))) {
              done = true;
              break;
            }
            intern(next.data());
            for (const auto& [k, at] : left) stamp(group[k], at, static_cast<int16_t>(group[k]));
            stamp(car, to, kFree);
            stamp(car, from, static_cast<int16_t>(car));
          }
          if (done) break;
        }
      }
      if (!done)
        for (size_t j = 0; j < n; ++j)
          if (here[j] != kGone) stamp(group[j], here[j], kFree);
    }
    if (done) {
      answer = swipes;
      break;
    }
    if (count > kStates) break;
    layerBegin = layerEnd;
    layerEnd = count;
  }
  if (answers.size() > 200'000) answers.clear();
  answers.emplace(key, answer);
  return answer;
}

int LotModel::Components(const std::vector<std::vector<int>>& edges, BoundScratch& scratch) {
  // Tarjan's strongly connected components, without recursion.
  const int n = static_cast<int>(edges.size());
  std::vector<int>& index = scratch.index;
  std::vector<int>& low = scratch.low;
  std::vector<int>& component = scratch.component;
  std::vector<int>& stack = scratch.stack;
  std::vector<std::pair<int, size_t>>& calls = scratch.calls;
  index.assign(static_cast<size_t>(n), -1), low.assign(static_cast<size_t>(n), 0), component.assign(static_cast<size_t>(n), -1);
  stack.clear();
  int counter = 0, components = 0;
  for (int root = 0; root < n; ++root) {
    if (index[static_cast<size_t>(root)] >= 0) continue;
    calls.assign(1, {root, 0});
    index[static_cast<size_t>(root)] = low[static_cast<size_t>(root)] = counter++;
    stack.push_back(root);
    while (!calls.empty()) {
      auto& [v, next] = calls.back();
      const auto& out = edges[static_cast<size_t>(v)];
      if (next < out.size()) {
        const int w = out[next++];
        if (index[static_cast<size_t>(w)] < 0) {
          index[static_cast<size_t>(w)] = low[static_cast<size_t>(w)] = counter++;
          stack.push_back(w);
          calls.push_back({w, 0});
        } else if (component[static_cast<size_t>(w)] < 0) {
          low[static_cast<size_t>(v)] = std::min(low[static_cast<size_t>(v)], index[static_cast<size_t>(w)]);
        }
        continue;
      }
      const int done = v;
      calls.pop_back();
      if (!calls.empty()) low[static_cast<size_t>(calls.back().first)] = std::min(low[static_cast<size_t>(calls.back().first)], low[static_cast<size_t>(done)]);
      if (low[static_cast<size_t>(done)] == index[static_cast<size_t>(done)]) {
        for (int w = -1; w != done;) {
          w = stack.back();
          stack.pop_back();
          component[static_cast<size_t>(w)] = components;
        }
        ++components;
      }
    }
  }
  scratch.sink.assign(static_cast<size_t>(components), true);
  for (int v = 0; v < n; ++v)
    for (int w : edges[static_cast<size_t>(v)])
      if (component[static_cast<size_t>(w)] != component[static_cast<size_t>(v)]) scratch.sink[static_cast<size_t>(component[static_cast<size_t>(v)])] = false;
  return components;
}

// Whether the car drives out of the lot one way or the other with nothing in its path.
bool LotModel::CanLeave(const State& state, const std::vector<int16_t>& occupancy, int index) const {
  return Leaves(index, state[static_cast<size_t>(index)], occupancy);
}

bool LotModel::Leaves(int index, int from, const std::vector<int16_t>& occupancy) const {
  const Car& car = cars_[static_cast<size_t>(index)];
  const int axisSize = car.crosswise ? width_ : height_;
  auto clear = [&](int a0, int a1) {
    for (int a = a0; a < a1; ++a)
      for (int k = 0; k < car.crossCount; ++k) {
        const int x = car.crosswise ? a : car.crossFirst + k, y = car.crosswise ? car.crossFirst + k : a;
        if (occupancy[static_cast<size_t>(CellIndex(x, y))] != kFree) return false;
      }
    return true;
  };
  return clear(0, from) || clear(from + car.length, axisSize);
}

void LotModel::Clear(const State& state, std::vector<int16_t>& occupancy, int index) const {
  const Car& car = cars_[static_cast<size_t>(index)];
  const int from = state[static_cast<size_t>(index)];
  for (int a = from; a < from + car.length; ++a)
    for (int k = 0; k < car.crossCount; ++k) {
      const int x = car.crosswise ? a : car.crossFirst + k, y = car.crosswise ? car.crossFirst + k : a;
      occupancy[static_cast<size_t>(CellIndex(x, y))] = kFree;
    }
}

// ---------------------------------------------------------------------------------------------
// Search: best-first over lot states, costing one per swipe, guided by a lower bound on the
// swipes still needed (so the first empty lot taken from the queue is reached in the fewest
// swipes). The bound: every car still in the lot needs one swipe that takes it out, and every
// group of cars still locked after exit-only play needs one more swipe of its own.
//
// Exit-only play removes, over and over, every car that can leave as it stands. Leaving only ever
// frees cells, so what remains does not depend on the order. A car that remains is held on both
// sides along its axis, by obstacles or by other remaining cars. Take a set of remaining cars
// that holds every car holding one of its members (on a side no obstacle closes). Other cars can
// only ever add to what stands in the way, so while none of the set has moved, none of it can be
// the first of the set to leave: the set costs at least one swipe, by one of its members, that
// does not take a car out. The strongly connected groups of the holding relation that hold no
// car outside themselves are such sets and do not overlap. Each adds the partway swipes it needs
// in a lot emptied of every other car, where a slide may stop on any cell it reaches: a real
// sequence cut down to the group's own swipes is a sequence there (a car stopped by another car
// could stop on that cell anyway, and a car driven past is no more in the way), so no group
// needs fewer, and the groups' swipes are distinct. States are packed a few bits per car and
// interned in an open-addressing table.

class LotSearch {
 public:
  // With a ceiling, only states that could still lead to a sequence shorter than it are kept in
  // the queue: a search that runs dry has then shown that none is shorter.
  LotSearch(const LotModel& model, BoundCache& cache, bool leaveAtOnce, size_t maxStates, int ceiling = 1 << 30)
      : model_(model), leaveAtOnce_(leaveAtOnce), maxStates_(maxStates), ceiling_(ceiling), n_(model.CarCount()) {
    model_.UseCache(scratch_, cache);
    const int longest = std::max(model.Width(), model.Height());
    while ((1 << bits_) - 1 < longest) ++bits_;
    perWord_ = 64 / bits_;
    words_ = std::max(1, (n_ + perWord_ - 1) / perWord_);
    table_.assign(1024, 0);
  }

  enum class Status { Running, Found, Exhausted, TooLarge };

  // The moves after `start` (reached with `g0` moves) to an empty lot; false when the search is
  // exhausted or too large (`tooLarge` tells which).
  bool Run(const LotModel::State& start, int g0, std::vector<SolverMove>& path, bool& tooLarge) {
    Begin(start, g0);
    const Status status = Continue(SIZE_MAX, path);
    tooLarge = status == Status::TooLarge;
    return status == Status::Found;
  }

  // A search run a slice at a time: Begin, then Continue until it stops running.
  void Begin(const LotModel::State& start, int g0) {
    key_.assign(static_cast<size_t>(words_), 0);
    Pack(start, key_.data());
    bool fresh = false;
    root_ = Intern(key_.data(), fresh);
    g_.push_back(static_cast<uint16_t>(g0));
    h_.push_back(static_cast<uint16_t>(model_.MovesBound(start, scratch_)));
    parent_.push_back(root_);
    how_.push_back(0);
    if (g0 + h_[root_] < ceiling_) Push(g0 + h_[root_], root_);
  }

  // Past this the search stops as it stops at its state limit.
  void SetDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) { scratch_.deadline = deadline_ = deadline; }
  bool OutOfTime() const { return outOfTime_; }

  // Takes at most `expansions` more states from the queue; `path` is set when Found.
  Status Continue(size_t expansions, std::vector<SolverMove>& path) {
    bool fresh = false;
    for (size_t done = 0; done < expansions; ++done) {
      if (deadline_ && std::chrono::steady_clock::now() > *deadline_) {
        outOfTime_ = true;
        lowerBound_ = OpenLowest();
        return Status::TooLarge;
      }
      if (!Pop(bucket_, current_)) return Status::Exhausted;
      if (g_[current_] + h_[current_] != bucket_) continue;  // a shorter way here was found later
      Unpack(current_, state_);
      if (h_[current_] == 0) {
        Trace(root_, current_, path);
        return Status::Found;
      }
      Successors(state_, occupancy_, successors_);
      for (auto& [move, after] : successors_) {
        Pack(after, key_.data());
        const uint32_t idx = Intern(key_.data(), fresh);
        const int g = g_[current_] + 1;
        if (fresh) {
          g_.push_back(static_cast<uint16_t>(g));
          h_.push_back(static_cast<uint16_t>(model_.MovesBound(after, scratch_)));
          parent_.push_back(current_);
          how_.push_back(static_cast<uint16_t>(move.car * 4 + static_cast<int>(move.direction)));
        } else if (g < g_[idx]) {
          g_[idx] = static_cast<uint16_t>(g), parent_[idx] = current_;
          how_[idx] = static_cast<uint16_t>(move.car * 4 + static_cast<int>(move.direction));
        } else {
          continue;
        }
        if (g + h_[idx] < ceiling_) Push(g + h_[idx], idx);
      }
      if (g_.size() > maxStates_) {
        lowerBound_ = OpenLowest();
        return Status::TooLarge;
      }
    }
    return Status::Running;
  }

  size_t States() const { return g_.size(); }
  // When the search stopped at its limit: no sequence from the start is shorter than this.
  int LowerBound() const { return lowerBound_; }

 private:
  int OpenLowest() const {
    for (size_t f = static_cast<size_t>(lowest_); f < buckets_.size(); ++f)
      if (!buckets_[f].empty()) return static_cast<int>(f);
    return bucket_;
  }

  void Successors(const LotModel::State& state, std::vector<int16_t>& occupancy,
                  std::vector<std::pair<SolverMove, LotModel::State>>& out) const {
    out.clear();
    model_.Occupancy(state, occupancy);
    for (int i = 0; i < n_; ++i) {
      if (state[static_cast<size_t>(i)] == LotModel::kGone) continue;
      const bool crosswise = model_.cars_[static_cast<size_t>(i)].crosswise;
      for (int step : {-1, 1}) {
        LotModel::Outcome o = model_.Slide(state, occupancy, i, step);
        if (!o.legal || o.hitsGranny) continue;
        const SolverDirection d = crosswise ? (step > 0 ? SolverDirection::Right : SolverDirection::Left)
                                            : (step > 0 ? SolverDirection::Down : SolverDirection::Up);
        // A car that can leave and that nothing else can ever touch loses nothing by leaving now;
        // in the quicker search every car that can leave does so at once.
        if (o.leaves && (leaveAtOnce_ || Untouchable(state, i))) {
          out.clear();
          out.emplace_back(SolverMove{i, d}, std::move(o.next));
          return;
        }
        out.emplace_back(SolverMove{i, d}, std::move(o.next));
      }
    }
  }

  bool Untouchable(const LotModel::State& state, int car) const {
    for (int j = 0; j < n_; ++j)
      if (j != car && state[static_cast<size_t>(j)] != LotModel::kGone && model_.lanesMeet_[static_cast<size_t>(car)][static_cast<size_t>(j)])
        return false;
    return true;
  }

  void Pack(const LotModel::State& s, uint64_t* out) const {
    std::fill(out, out + words_, 0);
    const uint64_t gone = (uint64_t{1} << bits_) - 1;
    for (int i = 0; i < n_; ++i) {
      const uint64_t v = s[static_cast<size_t>(i)] == LotModel::kGone ? gone : s[static_cast<size_t>(i)];
      out[i / perWord_] |= v << ((i % perWord_) * bits_);
    }
  }

  void Unpack(uint32_t idx, LotModel::State& s) const {
    const uint64_t* in = &store_[static_cast<size_t>(idx) * static_cast<size_t>(words_)];
    const uint64_t mask = (uint64_t{1} << bits_) - 1;
    s.resize(static_cast<size_t>(n_));
    for (int i = 0; i < n_; ++i) {
      const uint64_t v = (in[i / perWord_] >> ((i % perWord_) * bits_)) & mask;
      s[static_cast<size_t>(i)] = v == mask ? LotModel::kGone : static_cast<uint8_t>(v);
    }
  }

  uint64_t Hash(const uint64_t* key) const {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int w = 0; w < words_; ++w) {
      h ^= key[w] + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
      h *= 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
    return h;
  }

  uint32_t Intern(const uint64_t* key, bool& fresh) {
    if ((count_ + 1) * 2 > table_.size()) Grow();
    const size_t mask = table_.size() - 1;
    for (size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
      const uint32_t entry = table_[slot];
      if (entry == 0) {
        const uint32_t idx = static_cast<uint32_t>(count_++);
        store_.insert(store_.end(), key, key + words_);
        table_[slot] = idx + 1;
        fresh = true;
        return idx;
      }
      if (std::equal(key, key + words_, &store_[static_cast<size_t>(entry - 1) * static_cast<size_t>(words_)])) {
        fresh = false;
        return entry - 1;
      }
    }
  }

  void Grow() {
    std::vector<uint32_t> bigger(table_.size() * 2, 0);
    const size_t mask = bigger.size() - 1;
    for (uint32_t entry : table_) {
      if (entry == 0) continue;
      size_t slot = Hash(&store_[static_cast<size_t>(entry - 1) * static_cast<size_t>(words_)]) & mask;
      while (bigger[slot] != 0) slot = (slot + 1) & mask;
      bigger[slot] = entry;
    }
    table_.swap(bigger);
  }

  void Push(int f, uint32_t idx) {
    if (static_cast<size_t>(f) >= buckets_.size()) buckets_.resize(static_cast<size_t>(f) + 1);
    buckets_[static_cast<size_t>(f)].push_back(idx);
    lowest_ = std::min(lowest_, f);
  }

  // Lowest f first; within one f the newest first, which dives towards deeper states.
  bool Pop(int& f, uint32_t& idx) {
    while (static_cast<size_t>(lowest_) < buckets_.size() && buckets_[static_cast<size_t>(lowest_)].empty()) ++lowest_;
    if (static_cast<size_t>(lowest_) >= buckets_.size()) return false;
    f = lowest_;
    idx = buckets_[static_cast<size_t>(lowest_)].back();
    buckets_[static_cast<size_t>(lowest_)].pop_back();
    return true;
  }

  void Trace(uint32_t root, uint32_t goal, std::vector<SolverMove>& path) const {
    path.clear();
    for (uint32_t at = goal; at != root; at = parent_[at])
      path.push_back({how_[at] / 4, static_cast<SolverDirection>(how_[at] % 4)});
    std::reverse(path.begin(), path.end());
  }

  const LotModel& model_;
  bool leaveAtOnce_;
  size_t maxStates_;
  int ceiling_;
  int n_;
  int bits_ = 1, perWord_ = 64, words_ = 1;
  std::vector<uint64_t> store_;
  std::vector<uint32_t> table_;
  size_t count_ = 0;
  std::vector<uint16_t> g_, h_;
  std::vector<uint32_t> parent_;
  std::vector<uint16_t> how_;
  std::vector<std::vector<uint32_t>> buckets_;
  int lowest_ = 0;
  int bucket_ = 0;
  uint32_t current_ = 0;
  int lowerBound_ = 0;
  LotModel::BoundScratch scratch_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool outOfTime_ = false;
  // What Continue keeps between slices.
  uint32_t root_ = 0;
  std::vector<uint64_t> key_;
  LotModel::State state_;
  std::vector<int16_t> occupancy_;
  std::vector<std::pair<SolverMove, LotModel::State>> successors_;
};

SolveResult SolveLevel(const Level& level, const SolveOptions& options) {
  SolveResult result;
  std::optional<LotModel> model;
  try {
    model.emplace(level);
  } catch (const std::invalid_argument& e) {
    result.problem = e.what();
    return result;
  }

  LotModel::State state = model->Start();
  for (size_t i = 0; i < options.opening.size(); ++i) {
    const SolverMove& m = options.opening[i];
    const std::string step = "step " + std::to_string(i) + " (car " + std::to_string(m.car) + " " + SolverDirectionName(m.direction) + ")";
    if (m.car < 0 || m.car >= model->CarCount()) {
      result.problem = step + ": the level has no such car";
      return result;
    }
    if (!model->AlongAxis(m.car, m.direction)) {
      result.problem = step + ": the car does not drive that way";
      return result;
    }
    LotModel::Outcome o = model->Apply(state, m);
    if (o.hitsGranny) {
      result.problem = step + ": the car runs into a granny";
      return result;
    }
    if (!o.legal) {
      result.problem = step + ": the car cannot move that way";
      return result;
    }
    state = std::move(o.next);
  }
  SolveOptions rest = options;
  rest.opening.clear();
  result = SolveState(*model, state, rest);
  if (result.solved) result.moves.insert(result.moves.begin(), options.opening.begin(), options.opening.end());
  result.minMoves = static_cast<int>(result.moves.size());
  if (result.exact) result.lowerBound = result.minMoves;
  else result.lowerBound += static_cast<int>(options.opening.size());
  return result;
}

namespace {
// Costs are kept in 16 bits: the moves made plus the bound (at most two per car) must fit.
bool TooManyMoves(const LotModel& model) { return model.CarCount() > 30000; }
}  // namespace

SolveResult SolveState(const LotModel& model, const LotModel::State& state, const SolveOptions& options) {
  SolveResult result;
  if (TooManyMoves(model)) {
    result.problem = "too many moves for the solver";
    return result;
  }

  // The quicker search first (every car that can leave does so at once): its answer, when it
  // finds one, is a ceiling for the exact search, which then only has to show that nothing
  // shorter exists. On a lot with many equally good orders that ends the search long before it
  // would have walked to the end of one of them.
  const std::shared_ptr<BoundCache> cache = options.boundCache ? options.boundCache : std::make_shared<BoundCache>();
  LotSearch quick(model, *cache, true, options.maxStates);
  quick.SetDeadline(options.deadline);
  std::vector<SolverMove> quickMoves;
  bool quickTooLarge = false;
  const bool quickFound = quick.Run(state, 0, quickMoves, quickTooLarge);
  result.states = quick.States();
  const int ceiling = quickFound ? static_cast<int>(quickMoves.size()) : 1 << 30;

  LotSearch exact(model, *cache, false, options.maxStates, ceiling);
  exact.SetDeadline(options.deadline);
  std::vector<SolverMove> exactMoves;
  bool tooLarge = false;
  const bool found = exact.Run(state, 0, exactMoves, tooLarge);
  result.exactStates = exact.States();
  result.states += exact.States();
  result.outOfTime = quick.OutOfTime() || exact.OutOfTime();
  result.limitReached = tooLarge;
  auto answer = [&](const std::vector<SolverMove>& rest, bool proven, int lowerBound) {
    result.solved = true;
    result.moves = rest;
    result.minMoves = static_cast<int>(result.moves.size());
    result.exact = proven || lowerBound >= result.minMoves;
    result.lowerBound = result.exact ? result.minMoves : lowerBound;
    return result;
  };
  if (found) return answer(exactMoves, true, 0);
  if (quickFound) return answer(quickMoves, !tooLarge, tooLarge ? exact.LowerBound() : ceiling);
  if (!tooLarge) {
    // The exact search ran dry without a ceiling: there is no sequence at all.
    result.problem = "no sequence of swipes clears the lot";
    return result;
  }
  result.lowerBound = exact.LowerBound();
  result.problem = exact.OutOfTime() ? "the search ran out of time without clearing the lot"
                                     : "the search grew too large without clearing the lot";
  return result;
}

// ---------------------------------------------------------------------------------------------
// NextSwipeSearch: SolveState cut into slices. With a move limit both searches keep only plans
// shorter than the moves left, so a search that runs dry proves the dead end.

NextSwipeSearch::NextSwipeSearch(const LotModel& model, LotModel::State state, int movesLeft, size_t maxStates)
    : model_(model), state_(std::move(state)), ceiling_(movesLeft > 0 ? movesLeft : 1 << 30), maxStates_(maxStates) {
  if (TooManyMoves(model_)) {
    Settle(nullptr, false);
    return;
  }
  quick_ = std::make_unique<LotSearch>(model_, cache_, true, maxStates_, ceiling_);
  quick_->Begin(state_, 0);
}

NextSwipeSearch::~NextSwipeSearch() = default;

bool NextSwipeSearch::Advance(size_t expansions) {
  if (done_) return true;
  if (!exact_) {
    switch (quick_->Continue(expansions, quickPlan_)) {
      case LotSearch::Status::Running: return false;
      case LotSearch::Status::Found: quickFound_ = true; break;
      case LotSearch::Status::Exhausted:
      case LotSearch::Status::TooLarge: break;
    }
    quick_.reset();
    exact_ = std::make_unique<LotSearch>(model_, cache_, false, maxStates_,
                                         quickFound_ ? static_cast<int>(quickPlan_.size()) : ceiling_);
    exact_->Begin(state_, 0);
    return false;
  }
  switch (exact_->Continue(expansions, plan_)) {
    case LotSearch::Status::Running: return false;
    case LotSearch::Status::Found: Settle(&plan_, true); break;
    // Nothing shorter than the quicker plan, or nothing within the limit at all.
    case LotSearch::Status::Exhausted: Settle(quickFound_ ? &quickPlan_ : nullptr, true); break;
    case LotSearch::Status::TooLarge: Settle(nullptr, false); break;
  }
  exact_.reset();
  return true;
}

void NextSwipeSearch::GiveUp() {
  if (done_) return;
  quick_.reset();
  exact_.reset();
  Settle(nullptr, false);
}

void NextSwipeSearch::Settle(const std::vector<SolverMove>* plan, bool proven) {
  done_ = true;
  answer_ = {};
  if (plan && !plan->empty()) {
    answer_.kind = NextSwipe::Kind::Swipe;
    answer_.move = plan->front();
    answer_.shortest = true;
    answer_.fewest = static_cast<int>(plan->size());
    return;
  }
  if (proven) {
    answer_.kind = NextSwipe::Kind::DeadEnd;
    return;
  }
  // Unproven: a swipe that takes a car out now and hits no granny, said to be no more than that.
  for (int car : model_.FreeCars(state_)) {
    const bool crosswise = model_.AlongAxis(car, SolverDirection::Right);
    for (int side = 0; side < 2; ++side) {
      const SolverDirection d = crosswise ? (side ? SolverDirection::Right : SolverDirection::Left)
                                          : (side ? SolverDirection::Down : SolverDirection::Up);
      const LotModel::Outcome o = model_.Apply(state_, {car, d});
      if (o.leaves && !o.hitsGranny) {
        answer_.kind = NextSwipe::Kind::Swipe;
        answer_.move = {car, d};
        return;
      }
    }
  }
}

NextSwipe NextSwipeSearch::Find(const LotModel& model, const LotModel::State& state, int movesLeft, size_t maxStates) {
  NextSwipeSearch search(model, state, movesLeft, maxStates);
  while (!search.Advance(SIZE_MAX)) {
  }
  return search.Answer();
}

}  // namespace Tarnwick

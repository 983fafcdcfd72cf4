// lotwhirl-levels: the designers' tool for puzzle levels.
//   validate [FILES]        check the database (default) or level files: placements, kinds, patrols, solvability
//   solve LEVEL [--json]    the fewest swipes that clear a level and one such sequence
//   solve LEVEL --swiped "I DIR, ..." | solve --dump FILE   the next swipe from a lot in play
//   render LEVEL -o FILE    a picture of the level
//   analyse [LEVELS]        how hard each level is: partway swipes, depth, free cars, wrong swipes
//   generate --size WxH --cars N [--seed S] [--target-partway P] [--target-moves N]   a new level
//   compose RECIPE [-o FILE]  a level from a recipe of lock pieces
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "LevelComposer.h"
#include "LevelCurve.h"
#include "LevelGenerator.h"
#include "LevelMeasures.h"
#include "LevelPatrols.h"
#include "LevelPicture.h"
#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/core/LevelSolver.h"
#include "src/puzzle/core/LotInPlay.h"
#include "src/puzzle/presentation/TutorialDatabase.h"

namespace fs = std::filesystem;
using namespace Tarnwick;

namespace {

// The shipped database of the source tree the tool was built from. (Not found through __FILE__: a
// compiler cache may rewrite it relative to the build folder.)
fs::path DefaultDatabase() { return fs::path(LOTWHIRL_ASSETS_DIR) / "puzzle" / "levels.json"; }

// Levels that limit the number of moves, with their budgets, as the game flow applies them. The
// swipe that spends the last move loses the level even if it clears the lot, so a budget must
// exceed the fewest moves. 0 on levels without a limit, as the game stores it.
int MoveBudget(int levelId) {
  // Keyed by position in the database's level list, so inserting or reordering levels there moves
  // these limits onto other levels.
  static const std::map<int, int> kBudgets = {{10, 90}, {15, 100}, {20, 60}, {25, 90}, {31, 120},
                                              {37, 120}, {42, 80}, {49, 120}, {53, 140}};
  auto it = kBudgets.find(levelId);
  return it == kBudgets.end() ? 0 : it->second;
}

// The tutorial data says Top where the solver says Up. The return after the switch is reached only
// by a value outside the four directions.
SolverDirection FromSwipe(TutorialInfo::SwipeDirection d) {
  switch (d) {
    case TutorialInfo::SwipeDirection::Left: return SolverDirection::Left;
    case TutorialInfo::SwipeDirection::Top: return SolverDirection::Up;
    case TutorialInfo::SwipeDirection::Right: return SolverDirection::Right;
    case TutorialInfo::SwipeDirection::Down: return SolverDirection::Down;
  }
  return SolverDirection::Right;
}

// The tutorials are loaded against this database and looked up by Level pointer, so the two belong
// together. Members are destroyed in reverse order, which lets the tutorials go before the
// database; moving a Shipped moves the owning pointers, not the levels they lead to.
struct Shipped {
  std::unique_ptr<LevelDatabase> database;
  std::unique_ptr<TutorialDatabase> tutorials;  // null when the folder has no tutorials.json
  std::vector<std::string> paths;               // level files as the database lists them
};

// Reads the file twice: once into catalogues and levels, once as plain JSON for the level paths.
// The code relies on paths[i] naming the level that GetLevel(i) returns.
Shipped LoadShipped(const fs::path& file) {
  Shipped s;
  s.database = LoadLevelDatabase(file);
  const nlohmann::json doc = ReadJsonFile(file);
  for (const auto& p : doc.at("levels")) s.paths.push_back(p.get<std::string>());
  const fs::path tutorials = file.parent_path() / "tutorials.json";
  // A missing tutorials.json is allowed and leaves the pointer null; one that exists has to load.
  if (fs::exists(tutorials)) s.tutorials = LoadTutorialDatabase(tutorials, *s.database);
  return s;
}

// The tutorial's steps as solver moves, in order, for SolveOptions::opening. Empty without
// tutorials or when this level has none, which leaves the solver free from the first swipe.
std::vector<SolverMove> Opening(const Shipped& s, const Level* level) {
  std::vector<SolverMove> moves;
  if (!s.tutorials) return moves;
  if (const TutorialInfo* t = s.tutorials->GetTutorial(level))
    for (int i = 0; i < t->StepsCount(); ++i) moves.push_back({t->GetStep(i).CarId(), FromSwipe(t->GetStep(i).Direction())});
  return moves;
}

// Decides between the two kinds of file by the "levels" key alone. An unreadable file counts as no
// database, so the caller goes on to read it as a level and the error surfaces there.
bool LooksLikeDatabase(const fs::path& file) {
  try {
    const nlohmann::json doc = ReadJsonFile(file);
    return doc.is_object() && doc.contains("levels");
  } catch (const DataFileError&) {
    return false;
  }
}

// Catalogue rules the loader does not know: a car drives along its footprint's y side, so that
// side must be the long one, and each footprint has one car kind.
std::vector<std::string> CatalogueProblems(const LevelDatabase& db) {
  // Collects the problems instead of stopping at the first, so one run shows a designer all of
  // them.
  std::vector<std::string> problems;
  std::map<std::pair<int, int>, std::string> footprints;
  for (int i = 0; i < db.MovableObjectsCount(); ++i) {
    const ::MovableObject& k = *db.GetMovableObject(i);
    const std::string where = "movableObjects[" + std::to_string(i) + "] (" + k.Key() + ")";
    // A square footprint passes; only one wider than long is refused.
    if (k.Size().x > k.Size().y)
      problems.push_back(where + ": footprint " + std::to_string(k.Size().x) + "x" + std::to_string(k.Size().y) +
                         " is wider than long; a car drives along its y side");
    // emplace keeps the first kind seen with a footprint, so each later one is reported against
    // that first holder. Width and length are an ordered pair: 1x2 and 2x1 do not clash here.
    auto [it, fresh] = footprints.emplace(std::pair{k.Size().x, k.Size().y}, k.Key());
    if (!fresh) problems.push_back(where + ": footprint already taken by car kind " + it->second);
  }
  for (int i = 0; i < db.ObstaclesCount(); ++i) {
    const ::Obstacle& k = *db.GetObstacle(i);
    auto it = k.extra().find("movement");
    // An obstacle without a movement list stands still and has nothing more to check.
    if (it == k.extra().end()) continue;
    const std::string where = "obstacles[" + std::to_string(i) + "] (" + k.Key() + ").movement";
    if (!it->is_array() || it->empty()) {
      problems.push_back(where + ": expected a list of patrol steps");
      continue;
    }
    for (size_t s = 0; s < it->size(); ++s) {
      const auto& step = (*it)[s];
      // Each contains and type test stands before the access that needs it, and && stops at the
      // first failure. Reordering them could index a missing key or convert a value of the wrong
      // type.
      const bool ok = step.is_object() && step.contains("easeFunction") && step["easeFunction"].is_number_integer() &&
                      step.contains("duration") && step["duration"].is_number() && step["duration"].get<double>() > 0 &&
                      step.contains("position") && step["position"].is_array() && step["position"].size() == 3 &&
                      step["position"][0].is_number() && step["position"][1].is_number() && step["position"][2].is_number() &&
                      step.contains("isInteractable") && step["isInteractable"].is_boolean();
      if (!ok)
        problems.push_back(where + "[" + std::to_string(s) +
                           "]: expected {\"easeFunction\": int, \"duration\": seconds > 0, \"position\": [x, y, z], \"isInteractable\": bool}");
    }
  }
  return problems;
}

std::string Summary(const Level& level) {
  std::ostringstream o;
  o << level.Size().x << "x" << level.Size().y << ", " << level.MovableObjects().size() << " cars, " << level.ObstaclesCount()
    << " obstacles";
  return o.str();
}

// One line for one level; returns false when the level fails.
// How a result that is not proven reads: the bounds and why.
std::string Unproven(const SolveResult& r, size_t maxStates) {
  // minMoves is the length of a sequence that was found, hence an upper bound; lowerBound is what
  // the search could still rule out.
  return "at most " + std::to_string(r.minMoves) + " and at least " + std::to_string(r.lowerBound) +
         " moves (the exact search stopped at its limit of " + std::to_string(maxStates) + " states)";
}

// Checks in stages and stops at the first that fails: placements, patrols, solvability, then the
// budget. Each stage assumes that the earlier ones passed. The result goes to standard output, and
// false means that at least one FAIL line was printed.
bool ReportLevel(const std::string& label, const Level& level, const std::vector<SolverMove>& opening, int budget,
                 size_t maxStates) {
  std::vector<std::string> problems = ValidateLevel(level);
  // A patrol is judged on a level whose placements hold together.
  if (problems.empty()) problems = levels_tool::PatrolProblems(level);
  if (!problems.empty()) {
    for (const auto& p : problems) std::cout << label << ": FAIL " << p << "\n";
    return false;
  }
  SolveOptions options;
  // With a tutorial the level must be solvable after those opening moves, not merely from the
  // start, so a tutorial that leads into a dead end fails the level.
  options.opening = opening;
  options.maxStates = maxStates;
  const SolveResult r = SolveLevel(level, options);
  if (!r.solved) {
    std::cout << label << ": FAIL " << (opening.empty() ? "" : "with its tutorial: ") << r.problem;
    // When the search ran into its limit, the failure does not show that the level is unsolvable;
    // the counts tell the reader to try a larger --max-states.
    if (r.limitReached)
      std::cout << " (searched " << r.states << " states; the limit is " << maxStates << "; at least " << r.lowerBound << " moves)";
    std::cout << "\n";
    return false;
  }
  std::cout << label << ": ok, " << Summary(level) << ", ";
  if (r.exact) std::cout << r.minMoves << " moves";
  else std::cout << Unproven(r, maxStates);
  if (!opening.empty()) std::cout << " (tutorial " << opening.size() << ")";
  bool ok = true;
  // Equality fails too: with 60 moves needed, a budget of 60 has margin 0 and fails, while 61
  // passes with margin 1. If the search was not exact, minMoves is the length of the sequence
  // found, and the budget is judged against that.
  if (budget > 0) {
    std::cout << ", budget " << budget << " margin " << (budget - r.minMoves);
    if (budget <= r.minMoves) {
      std::cout << "\n" << label << ": FAIL budget " << budget << " is not above the " << r.minMoves << " moves it needs";
      ok = false;
    }
  }
  std::cout << "\n";
  return ok;
}

// With no files named, the database itself is the single target. Returns 0 when all targets pass
// and 1 otherwise, for use in scripts.
int Validate(const std::vector<std::string>& files, const fs::path& databaseFile, size_t maxStates) {
  std::vector<std::string> targets = files;
  if (targets.empty()) targets.push_back(databaseFile.string());
  bool ok = true;
  std::optional<Shipped> catalogue;  // for level files given alone
  for (const std::string& target : targets) {
    // The try sits inside the loop, so a target that cannot be read is reported as a failure and
    // the remaining ones are still checked.
    try {
      if (LooksLikeDatabase(target)) {
        Shipped s = LoadShipped(target);
        for (const auto& p : CatalogueProblems(*s.database)) {
          std::cout << target << ": FAIL " << p << "\n";
          ok = false;
        }
        for (int i = 0; i < s.database->LevelsCount(); ++i) {
          const Level* level = s.database->GetLevel(i);
          const std::string label = "level " + std::to_string(i) + " (" + s.paths[static_cast<size_t>(i)] + ")";
          // ReportLevel stands to the left of && so that it runs for each level; the other way
          // round, the first failure would silence the rest.
          ok = ReportLevel(label, *level, Opening(s, level), MoveBudget(i), maxStates) && ok;
        }
      } else {
        // Loaded at most once, and not at all when the targets are all databases, which bring
        // their own catalogues.
        if (!catalogue) catalogue = LoadShipped(databaseFile);
        std::unique_ptr<Level> level = ReadLevelFile(target, *catalogue->database);
        // A level file on its own has no index, so neither a tutorial nor a move budget applies to
        // it.
        ok = ReportLevel(target, *level, {}, 0, maxStates) && ok;
      }
    } catch (const std::exception& e) {
      std::cout << target << ": FAIL " << e.what() << "\n";
      ok = false;
    }
  }
  return ok ? 0 : 1;
}

// The measures, one row per level: aligned text, or a Markdown table for docs/levels.
int Analyse(const std::vector<std::string>& which, const fs::path& databaseFile, size_t maxStates, bool markdown, bool firstSwipes,
            const std::string& plot) {
  // Rows for database levels borrow their Level pointers from s, so it has to live as long as the
  // rows do.
  Shipped s = LoadShipped(databaseFile);
  // level is the one that gets measured; own is set only for a level read from a file and keeps it
  // alive. Moving a Row when the vector grows moves the pointer, not the Level, so level stays
  // valid.
  struct Row {
    std::string label;
    const Level* level;
    std::unique_ptr<Level> own;
    int budget = 0;
  };
  std::vector<Row> rows;
  if (which.empty()) {
    for (int i = 0; i < s.database->LevelsCount(); ++i) rows.push_back({std::to_string(i), s.database->GetLevel(i), nullptr, MoveBudget(i)});
  } else {
    for (const std::string& w : which) {
      // Fewer than nine digits keeps std::stoi within int, the largest being 99999999. A longer
      // run of digits is taken as a file name.
      const bool numeric = !w.empty() && w.size() < 9 && w.find_first_not_of("0123456789") == std::string::npos;
      if (numeric) {
        const Level* level = s.database->GetLevel(std::stoi(w));
        if (!level) throw std::runtime_error("no level " + w + " (the database holds " + std::to_string(s.database->LevelsCount()) + ")");
        rows.push_back({w, level, nullptr, MoveBudget(std::stoi(w))});
      } else {
        std::unique_ptr<Level> own = LoadLevelFile(w, *s.database);
        // The plain pointer is taken before own is moved into the row and becomes null.
        const Level* level = own.get();
        rows.push_back({w, level, std::move(own), 0});
      }
    }
  }
  levels_tool::MeasureOptions options;
  options.maxStates = maxStates;
  // Pricing the first swipes costs one search each, so turning it off makes the run much shorter;
  // the four columns that depend on it are then left blank or dashed.
  options.firstSwipes = firstSwipes;
  // Twenty columns. The Markdown row and the printf formats below list their values in this same
  // order, so a new column has to be added in all of them.
  const char* header[] = {"Level", "Size", "Cars", "Fewest", "Partway", "Depth", "Free", "Idle", "Wrong first", "Extra", "Worst", "Dead ends", "Budget", "Margin",
                          "Ring", "Truck", "Obstacle", "Chain", "Stoppers", "Twice"};
  if (markdown) {
    std::cout << "|";
    for (const char* h : header) std::cout << " " << h << " |";
    std::cout << "\n|";
    for (size_t i = 0; i < std::size(header); ++i) std::cout << "---|";
    std::cout << "\n";
  } else {
    // printf and std::cout take turns on the same output here. Their order holds because the
    // standard streams are synchronised with stdio by default; switching that off would mix up the
    // lines.
    std::printf("%-8s %-6s %4s %6s %7s %5s %4s %5s %11s %5s %5s %9s %6s %6s %4s %5s %8s %5s %8s %5s\n", header[0], header[1], header[2],
                header[3], header[4], header[5], header[6], header[7], header[8], header[9], header[10], header[11], header[12], header[13],
                header[14], header[15], header[16], header[17], header[18], header[19]);
  }
  bool ok = true;
  levels_tool::LockMotifs total;
  // These lists grow together, one entry per solved level, so the same index means the same level
  // in each of them.
  std::vector<levels_tool::CurvePoint> curve;
  std::vector<std::string> curveLabels;
  std::vector<levels_tool::LevelMeasures> measured;
  std::vector<int> budgets;
  for (const Row& row : rows) {
    const levels_tool::LevelMeasures m = levels_tool::MeasureLevel(*row.level, options);
    // An unsolved level gets a FAIL line in place of its row and stays out of the totals and the
    // curve. Clearing ok also skips the comparison with the targets.
    if (!m.solved) {
      std::cout << row.label << ": FAIL " << m.problem << "\n";
      ok = false;
      continue;
    }
    // budget and margin start as empty strings, which is what a level without a limit prints in
    // those columns.
    char size[32], idle[16], extra[16], wrong[32], budget[16] = "", margin[16] = "";
    std::snprintf(size, sizeof size, "%dx%d", row.level->Size().x, row.level->Size().y);
    std::snprintf(idle, sizeof idle, "%.2f", m.idleShare);
    std::snprintf(extra, sizeof extra, "%s%.2f", m.firstSwipesExact ? "" : "~", m.meanWrongCost);
    std::snprintf(wrong, sizeof wrong, "%d/%d", m.wrongFirst, m.firstSwipes);
    if (row.budget > 0) {
      std::snprintf(budget, sizeof budget, "%d", row.budget);
      // The margin is a share of the budget, not of the moves needed: a budget of 90 with 72 moves
      // leaves 18, which is 20%.
      std::snprintf(margin, sizeof margin, "%d%%", static_cast<int>(std::lround(100.0 * (row.budget - m.fewest) / row.budget)));
    }
    // The ~ marks a count that the search could not prove; fewest and depth carry it independently
    // of each other.
    const std::string fewest = (m.exact ? "" : "~") + std::to_string(m.fewest);
    const std::string depth = (m.depthExact ? "" : "~") + std::to_string(m.depth);
    if (markdown) {
      std::cout << "| " << row.label << " | " << size << " | " << m.cars << " | " << fewest << " | " << m.partway << " | " << depth
                << " | " << m.freeAtStart << " | " << idle << " | " << (firstSwipes ? wrong : "") << " | " << (firstSwipes ? extra : "")
                << " | " << (firstSwipes ? std::to_string(m.worstWrongCost) : "") << " | "
                << (firstSwipes ? std::to_string(m.deadEnds) : "") << " | " << budget << " | " << margin << " | " << m.motifs.ring << " | "
                << m.motifs.truckWall << " | " << m.motifs.obstacleTurn << " | " << m.motifs.chain << " | "
                << m.motifs.stoppers << " | " << m.motifs.twice << " |\n";
    } else {
      // The strings made by std::to_string are temporaries that last until the end of this
      // statement, so their c_str() pointers are valid for the call but must not be kept beyond
      // it.
      std::printf("%-8s %-6s %4d %6s %7d %5s %4d %5s %11s %5s %5s %9s %6s %6s %4d %5d %8d %5d %8d %5d\n", row.label.c_str(), size, m.cars,
                  fewest.c_str(), m.partway, depth.c_str(), m.freeAtStart, idle, firstSwipes ? wrong : "-", firstSwipes ? extra : "-",
                  firstSwipes ? std::to_string(m.worstWrongCost).c_str() : "-", firstSwipes ? std::to_string(m.deadEnds).c_str() : "-",
                  budget, margin, m.motifs.ring, m.motifs.truckWall, m.motifs.obstacleTurn, m.motifs.chain,
                  m.motifs.stoppers, m.motifs.twice);
    }
    total += m.motifs;
    curve.push_back({m.fewest, m.partway, m.depth, row.budget});
    curveLabels.push_back(row.label);
    measured.push_back(m);
    budgets.push_back(row.budget);
  }
  // The set as a whole: how the locks split into kinds (stoppers and cars moved partway twice
  // counted beside the locked cars), and the curve along the levels.
  const std::vector<levels_tool::MotifShare> tally = levels_tool::MotifTally(total);
  // The sum is the base for the percentages, and the max with 1 avoids dividing by zero when no
  // lock was found. Each share is rounded by itself, so they need not add up to 100.
  int motifs = 0;
  for (const auto& kind : tally) motifs += kind.count;
  std::cout << (markdown ? "\n" : "") << "locks " << motifs << ":";
  for (size_t k = 0; k < tally.size(); ++k)
    std::cout << (k ? ", " : " ") << tally[k].kind << " " << tally[k].count << " ("
              << static_cast<int>(std::lround(100.0 * tally[k].count / std::max(1, motifs))) << "%)";
  std::cout << "\n";
  if (!curve.empty()) {
    std::cout << (markdown ? "\n" : "") << "curve (level: fewest/partway/depth):";
    // A new line begins before entries 0, 8, 16 and so on, which puts eight levels on a line.
    for (size_t i = 0; i < curve.size(); ++i)
      std::cout << (i % 8 ? " " : (markdown ? "\n" : "\n  ")) << curveLabels[i] << ": " << curve[i].fewest << "/" << curve[i].partway << "/"
                << curve[i].depth;
    std::cout << "\n";
  }
  // The whole shipped list against the shape it is held to.
  if (which.empty() && ok && firstSwipes) {
    // Reached only for the full list with each level solved and its first swipes priced, so entry
    // i of both lists is level i. Missed targets are printed but leave the exit code alone.
    const std::vector<std::string> misses = levels_tool::CurveMisses(measured, budgets);
    std::cout << (markdown ? "\n" : "") << "targets: " << (misses.empty() ? "all met" : std::to_string(misses.size()) + " missed") << "\n";
    for (const std::string& line : misses) std::cout << (markdown ? "- " : "  ") << line << "\n";
  }
  // If no level could be solved the curve is empty, and the picture writer refuses it with its own
  // message.
  if (!plot.empty()) {
    std::string error;
    if (!levels_tool::WriteCurvePicture(curve, plot, &error)) {
      std::cerr << plot << ": " << error << "\n";
      ok = false;
    }
  }
  return ok ? 0 : 1;
}

// A level named by index into the shipped database or by file.
struct Chosen {
  // Declared first and so destroyed last, after own.
  Shipped shipped;
  std::unique_ptr<Level> own;  // set when the level came from a file
  const Level* level = nullptr;
  std::string name;
  // Set only for a level named by number. Callers use it to decide whether the tutorial and the
  // move budget apply.
  std::optional<int> index;
};

// Level files take their kinds from the database, so it is loaded in both cases. An index outside
// the database throws, and main prints the message.
Chosen Choose(const std::string& which, const fs::path& databaseFile) {
  Chosen c;
  c.shipped = LoadShipped(databaseFile);
  const bool numeric = !which.empty() && which.find_first_not_of("0123456789") == std::string::npos;
  // The length limit keeps std::stoi in range; longer digit strings fall through and are read as
  // file names.
  if (numeric && which.size() < 9) {
    const int i = std::stoi(which);
    c.level = c.shipped.database->GetLevel(i);
    if (!c.level)
      throw std::runtime_error("no level " + which + " (the database holds " + std::to_string(c.shipped.database->LevelsCount()) + ")");
    c.index = i;
    // This is the path as the database lists it, relative to the database's folder, not a path
    // from the working directory. Generating from a level depends on that when it joins the two.
    c.name = c.shipped.paths[static_cast<size_t>(i)];
  } else {
    c.own = LoadLevelFile(which, *c.shipped.database);
    c.level = c.own.get();
    c.name = which;
  }
  return c;
}

// Prints the plan as text or as one JSON object and returns 0, even when the plan is not proven
// shortest; a level without a solution goes to standard error and returns 1.
int Solve(const std::string& which, const fs::path& databaseFile, bool json, size_t maxStates) {
  Chosen c = Choose(which, databaseFile);
  SolveOptions options;
  options.maxStates = maxStates;
  // The plan of a database level begins with its tutorial, as a player would have to play it; a
  // level file is solved freely.
  if (c.index) options.opening = Opening(c.shipped, c.level);
  // Times the search alone, without loading the database.
  const auto begin = std::chrono::steady_clock::now();
  const SolveResult r = SolveLevel(*c.level, options);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  if (!r.solved) {
    std::cerr << c.name << ": " << r.problem;
    if (r.limitReached)
      std::cerr << " (searched " << r.states << " states; the limit is " << maxStates << "; at least " << r.lowerBound << " moves)";
    std::cerr << "\n";
    return 1;
  }
  const int budget = c.index ? MoveBudget(*c.index) : 0;
  if (json) {
    // Keys in the documented order; a file name that is not UTF-8 is printed with replacement
    // characters rather than failing a solve that succeeded.
    nlohmann::ordered_json out;
    // A number for a database level and a string for a file, so a reader of the output has to
    // accept both.
    out["level"] = c.index ? nlohmann::ordered_json(*c.index) : nlohmann::ordered_json(c.name);
    out["minMoves"] = r.minMoves;
    out["exact"] = r.exact;
    // Present only when the result is not proven, so its absence goes with exact being true.
    if (!r.exact) out["lowerBound"] = r.lowerBound;
    out["moves"] = nlohmann::ordered_json::array();
    for (const SolverMove& m : r.moves) out["moves"].push_back({{"car", m.car}, {"dir", SolverDirectionName(m.direction)}});
    if (budget > 0) out["budget"] = budget, out["margin"] = budget - r.minMoves;
    out["states"] = r.states;
    std::cout << out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return 0;
  }
  std::cout << c.name << ": " << Summary(*c.level) << "\n";
  if (r.exact) std::cout << "fewest moves: " << r.minMoves << "\n";
  else std::cout << "moves: " << Unproven(r, maxStates) << "\n";
  if (!options.opening.empty()) std::cout << "the first " << options.opening.size() << " are the tutorial's\n";
  if (budget > 0) std::cout << "budget " << budget << ", margin " << (budget - r.minMoves) << "\n";
  for (size_t i = 0; i < r.moves.size(); ++i)
    std::cout << "  " << (i + 1) << ". car " << r.moves[i].car << " " << SolverDirectionName(r.moves[i].direction) << "\n";
  std::cout << "searched " << r.states << " lot states in " << ms << " ms";
  // r.states counts both searches together, so the quicker one's part is what remains after taking
  // off exactStates.
  if (r.limitReached)
    std::cout << " (" << r.exactStates << " in the exact search, which stopped at its limit, " << (r.states - r.exactStates)
              << " in the quicker one)";
  std::cout << "\n";
  return 0;
}

// "3 left, 5 up" (as the runner's `car I DIR`) as moves.
std::vector<SolverMove> ParseSwipes(const std::string& text) {
  // Splits at the commas and then reads each piece as words, so spaces around them do not matter.
  // Empty text gives no swipes, which stands for the lot at its start. Whether the car exists is
  // not checked here, since the level is not known.
  std::vector<SolverMove> swipes;
  std::istringstream list(text);
  for (std::string item; std::getline(list, item, ',');) {
    std::istringstream in(item);
    int car = -1;
    std::string dir, extra;
    // Reading a further word must fail: "3 left now" is refused because extra receives "now". An
    // empty piece between two commas fails at the car number.
    if (!(in >> car) || !(in >> dir) || (in >> extra) || !ParseSolverDirection(dir))
      throw std::runtime_error("--swiped: expected \"CAR DIR, ...\" with DIR left, right, up or down; got \"" + item + "\"");
    swipes.push_back({car, *ParseSolverDirection(dir)});
  }
  return swipes;
}

// The puzzle section of the last state dump in a file (runner output: one JSON line per dump, or
// the section alone).
nlohmann::json PuzzleOfDump(const fs::path& file) {
  // Goes through the whole file and keeps overwriting found, so the last matching dump wins.
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + ": cannot read");
  nlohmann::json found;
  for (std::string line; std::getline(in, line);) {
    // Parsing without exceptions turns a line that is not JSON into a discarded value, which is
    // not an object, so log text between the dumps is skipped.
    nlohmann::json doc = nlohmann::json::parse(line, nullptr, false);
    if (!doc.is_object()) continue;
    // A full dump carries the section under "puzzle"; an object with "cars" at its top level is
    // taken to be the section itself.
    if (doc.contains("puzzle") && doc["puzzle"].is_object()) found = std::move(doc["puzzle"]);
    else if (doc.contains("cars")) found = std::move(doc);
  }
  if (found.is_null()) throw std::runtime_error(file.string() + ": no dump with a puzzle section");
  return found;
}

// The next swipe of a shortest plan from a lot in play, as the game's hint shows it.
int SolveInPlay(std::string which, const std::string& dumpFile, const std::string& swiped, const fs::path& databaseFile,
                bool json, size_t maxStates) {
  // The lot comes either from a dump or from replaying swipes on the starting level. Both ways end
  // in a LotInPlay and a count of moves left, and the search below no longer cares which it was.
  nlohmann::json puzzle;
  if (!dumpFile.empty()) {
    puzzle = PuzzleOfDump(dumpFile);
    // A LEVEL given on the command line takes precedence over the one recorded in the dump.
    if (which.empty()) {
      const auto it = puzzle.find("currentLevel");
      if (it == puzzle.end() || !it->is_number_integer()) throw std::runtime_error(dumpFile + ": no currentLevel; name the LEVEL");
      which = std::to_string(it->get<int>());
    }
  }
  if (which.empty()) throw std::runtime_error("solve: name a LEVEL (or give --dump)");
  Chosen c = Choose(which, databaseFile);
  const int budget = c.index ? MoveBudget(*c.index) : 0;
  // Stays 0 on a level without a budget. That 0 means no limit, which is why the test for a lost
  // level looks at budget first.
  int movesLeft = 0;
  // Optional because it is filled in by one of two branches, whose construction may throw.
  std::optional<LotInPlay> lot;
  try {
    if (!dumpFile.empty()) {
      lot.emplace(LotFromDump(*c.level, puzzle));
      if (budget > 0) {
        const auto it = puzzle.find("movesAmount");
        // A dump without a move count is treated as if the whole budget were left.
        movesLeft = it != puzzle.end() && it->is_number_integer() ? it->get<int>() : budget;
      }
    } else {
      const std::vector<SolverMove> swipes = ParseSwipes(swiped);
      lot.emplace(LotAfterSwipes(*c.level, swipes));
      // Each swipe listed costs a move, the tutorial's included: a budget of 60 after 4 swipes
      // leaves 56.
      if (budget > 0) movesLeft = budget - static_cast<int>(swipes.size());
    }
  } catch (const std::invalid_argument& e) {
    // Rethrown with the level's name in front, since the original message is about cars and swipes
    // only.
    throw std::runtime_error(c.name + ": " + e.what());
  }
  // Tested before the lot is checked for being clear, because the swipe that spends the last move
  // loses even if it empties the lot.
  if (budget > 0 && movesLeft <= 0) throw std::runtime_error(c.name + ": no moves left; the level is lost");
  const bool clear = LotModel::Cleared(lot->state);
  // A clear lot needs no search, so next keeps its defaults and the outputs below look at clear
  // first.
  const NextSwipe next = clear ? NextSwipe{} : NextSwipeSearch::Find(lot->model, lot->state, movesLeft, maxStates);
  if (json) {
    nlohmann::ordered_json out;
    out["level"] = c.index ? nlohmann::ordered_json(*c.index) : nlohmann::ordered_json(c.name);
    out["hint"] = clear ? nlohmann::json{{"clear", true}} : NextSwipeJson(next);
    out["shortest"] = next.shortest;
    if (next.shortest) out["fewest"] = next.fewest;
    if (budget > 0) out["movesLeft"] = movesLeft;
    std::cout << out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return 0;
  }
  std::cout << c.name << ": " << Summary(*c.level) << ", "
            << std::count(lot->state.begin(), lot->state.end(), LotModel::kGone) << " gone\n";
  if (budget > 0) std::cout << movesLeft << " moves left\n";
  if (clear) {
    std::cout << "the lot is clear: the level is won\n";
    return 0;
  }
  // All three outcomes are answers and end with exit code 0. A swipe may be one that merely takes
  // a car out when the search stopped early, and on a level with a budget a dead end means no way
  // out within the moves left, not that none exists at all.
  switch (next.kind) {
    case NextSwipe::Kind::Swipe:
      std::cout << "next swipe: car " << next.move.car << " " << SolverDirectionName(next.move.direction);
      if (next.shortest) std::cout << " (fewest swipes from here: " << next.fewest << ")\n";
      else std::cout << " (takes a car out; the search stopped at " << maxStates << " states before it found the shortest)\n";
      break;
    case NextSwipe::Kind::DeadEnd:
      std::cout << (budget > 0 ? "no way out in " + std::to_string(movesLeft) + " moves" : std::string("no way out")) << "\n";
      break;
    case NextSwipe::Kind::None:
      std::cout << "no hint: the search stopped at " << maxStates << " states and no car can leave now\n";
      break;
  }
  return 0;
}

int Render(const std::string& which, const fs::path& databaseFile, const std::string& output, int cellSize) {
  Chosen c = Choose(which, databaseFile);
  std::string error;
  int used = 0;
  if (!levels_tool::WriteLevelPicture(*c.level, output, cellSize, &error, &used)) {
    // The writer's message decides which name goes in front: a failure that starts with "cannot
    // write" concerns the output file, anything else the level. Rewording that message in
    // LevelPicture.cpp would change the prefix chosen here.
    std::cerr << (error.rfind("cannot write", 0) == 0 ? output : c.name) << ": " << error << "\n";
    return 1;
  }
  // Not an error: a lot 100 cells long asked for at 48 is drawn at 40, and the note goes to
  // standard error.
  if (used < cellSize)
    std::cerr << c.name << ": drawn with " << used << "-pixel cells to stay within " << levels_tool::kMaxPictureSide
              << " pixels a side\n";
  return 0;
}

// A level document as a level file: cars and obstacles one per line, so a designer can edit it by hand.
std::string LevelText(const std::string& name, const nlohmann::json& doc) {
  // The outer layout is written by hand because a plain dump would give either one long line or
  // one line per number. Names and values still go through dump, which does the quoting and
  // escaping.
  std::ostringstream text;
  text << "{\n  \"name\": " << nlohmann::json(name).dump() << ",\n"
       << "  \"size\": " << doc["size"].dump() << ",\n";
  // The obstacles must stay last: the test on the list's name below leaves out the comma after
  // them, and a key added behind them would need it.
  for (const char* list : {"movableObjects", "obstacles"}) {
    text << "  \"" << list << "\": [";
    const auto& items = doc[list];
    for (size_t i = 0; i < items.size(); ++i) text << (i ? ",\n    " : "\n    ") << items[i].dump();
    text << (items.empty() ? "]" : "\n  ]") << (std::string(list) == "obstacles" ? "\n" : ",\n");
  }
  text << "}\n";
  return text.str();
}

// To the file, or standard output for "" and "-".
void WriteText(const std::string& text, const std::string& output) {
  if (output.empty() || output == "-") {
    std::cout << text;
    return;
  }
  std::ofstream out(output);
  out << text;
  // A failed open leaves the stream in a failed state, so this one test covers opening as well as
  // writing.
  if (!out) throw std::runtime_error(output + ": cannot write");
}

// Returns 0 with the level written, or 2 when a lot was made but missed a target. Errors are
// thrown and become 1 in main, so a script can tell the two apart.
int Generate(const fs::path& databaseFile, levels_tool::GeneratorOptions options, const std::string& output) {
  Shipped s = LoadShipped(databaseFile);
  levels_tool::GeneratorReport report;
  nlohmann::json doc = levels_tool::GenerateLevel(*s.database, options, &report);
  // The generator proved the fewest swipes of the lot it returns (within --seconds).
  std::unique_ptr<Level> level = ReadLevel(doc, "generated", *s.database);
  // A reshaped level keeps the name of the one it started from; a fresh one is named after its
  // size and seed, so it can be made again.
  const std::string name = options.start.is_object() && options.start.contains("name") && options.start["name"].is_string()
                               ? options.start["name"].get<std::string>()
                               : "generated " + std::to_string(options.size.x) + "x" + std::to_string(options.size.y) + " seed " +
                                     std::to_string(options.seed);
  const std::string text = LevelText(name, doc);
  // Progress goes to standard error because standard output may be carrying the level file itself.
  std::cerr << "generated: " << Summary(*level) << ", " << report.minMoves << " moves";
  if (report.rounds > 0) std::cerr << ", " << report.partway << " partway, depth " << report.depth << " after " << report.rounds << " reshaping steps";
  std::cerr << "\n";
  // A lot that missed what was asked is no answer: say which target, and leave no file behind
  // that a script could take for one.
  std::vector<std::string> missed;
  // A target of 0 was not asked for and is not checked. Partway and depth are minimums, so
  // exceeding them is fine.
  if (options.targetPartway > 0 && report.partway < options.targetPartway)
    missed.push_back("--target-partway " + std::to_string(options.targetPartway) + " (reached " + std::to_string(report.partway) + ")");
  if (options.targetDepth > 0 && report.depth < options.targetDepth)
    missed.push_back("--target-depth " + std::to_string(options.targetDepth) + " (reached " + std::to_string(report.depth) + ")");
  // N is the move budget, so the fewest swipes have to be exactly N - 1: with --target-moves 60
  // only 59 will do, and 58 misses as much as 60.
  if (options.targetMoves > 0 && report.minMoves != options.targetMoves - 1)
    missed.push_back("--target-moves " + std::to_string(options.targetMoves) + " (fewest " + std::to_string(report.minMoves) + ", not " +
                     std::to_string(options.targetMoves - 1) + ")");
  if (!missed.empty()) {
    for (const std::string& m : missed)
      std::cerr << "generate: missed " << m << (report.outOfTime ? " within --seconds " + (std::ostringstream() << options.seconds).str() : "") << "\n";
    return 2;
  }
  WriteText(text, output);
  return 0;
}

// A level from a recipe of lock pieces (see LevelComposer.h); the piece library defaults to
// pieces.json beside the recipe.
int Compose(const fs::path& databaseFile, const fs::path& recipeFile, std::string library, const std::string& output) {
  Shipped s = LoadShipped(databaseFile);
  // Resolved against the recipe's own folder, not the working directory, so a recipe works from
  // anywhere.
  if (library.empty()) library = (recipeFile.parent_path() / "pieces.json").string();
  const nlohmann::json recipe = ReadJsonFile(recipeFile);
  levels_tool::ComposeReport report;
  nlohmann::json doc;
  // Reading the piece library falls inside the try, so a runtime_error from it also gets the
  // recipe's path in front. The recipe was read before, outside of it.
  try {
    doc = levels_tool::ComposeLevel(*s.database, recipe, ReadJsonFile(library), &report);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(recipeFile.string() + ": " + e.what());
  }
  std::cerr << "composed: " << report.cars << " cars, " << report.fewest << " swipes, " << report.partway << " partway\n";
  WriteText(LevelText(doc["name"].get<std::string>(), doc), output);
  return 0;
}

}  // namespace

// The options are bound to local variables that parsing fills in, and the chosen subcommand is
// then run with them. Exit codes are 0 for success, 1 for a failed check or an error, and 2 from
// generate for a missed target.
int main(int argc, char** argv) {
  CLI::App app{"Puzzle level tool: validate, solve, render and generate parking-lot levels.\n"
               "A swiped car slides along its own axis until it touches a car or an obstacle, or leaves the lot.\n"
               "Obstacles tagged \"granny\" must never be hit: the solver never makes a swipe that ends against one.\n"
               "Patrolling obstacles (a \"movement\" list) are treated as blocking their cells at all times: every\n"
               "sequence found can be played by waiting until the walker stands in the lot; shorter ones that time\n"
               "a drive through its cells while it is away are not sought."};
  app.require_subcommand(1);
  std::string database = DefaultDatabase().string();
  app.add_option("--database", database, "level database (catalogues and level list)")->capture_default_str();

  auto* validate = app.add_subcommand("validate", "check placements, kinds, patrols, tutorials, budgets and solvability; one line per level");
  std::vector<std::string> files;
  validate->add_option("FILES", files, "level files or databases (default: the shipped database)");

  // One variable serves validate, solve and analyse, which works because a run normally carries
  // out a single subcommand. Its default is the solver's own, so the tool and the library agree.
  size_t maxStates = SolveOptions{}.maxStates;
  auto addMaxStates = [&](CLI::App* command) {
    command->add_option("--max-states", maxStates, "lot states the exact search may store before it settles for bounds")
        ->check(CLI::Range(size_t{1}, size_t{200'000'000}))->capture_default_str();
  };
  addMaxStates(validate);

  auto* solve = app.add_subcommand("solve", "fewest swipes that clear a level, and one such sequence");
  addMaxStates(solve);
  std::string which;
  bool json = false;
  std::string dumpFile, swiped;
  solve->add_option("LEVEL", which, "index into the database, or a level file (with --dump: the dump's currentLevel by default)");
  solve->add_flag("--json", json,
                  "one JSON object: level, minMoves, exact (lowerBound when not), moves [{car, dir}], budget and margin if any, states;\n"
                  "for a lot in play: level, hint ({car, dir}, {deadEnd: true} or null), shortest, fewest, movesLeft on a budget");
  solve->add_option("--swiped", swiped,
                    "the next swipe after these swipes from the start, \"CAR DIR, ...\" as the runner's car command (tutorial steps included)");
  solve->add_option("--dump", dumpFile, "the next swipe from the lot in the file's last state dump (its puzzle section)")
      ->excludes(solve->get_option("--swiped"));

  auto* render = app.add_subcommand("render", "draw a level as a PNG");
  std::string renderWhich, output;
  int cellSize = 48;
  render->add_option("LEVEL", renderWhich, "index into the database, or a level file")->required();
  render->add_option("-o,--output", output, "PNG file to write")->required();
  render->add_option("--cell", cellSize, "cell size in pixels")->check(CLI::Range(8, 256))->capture_default_str();

  auto* analyse = app.add_subcommand(
      "analyse",
      "how hard each level is: fewest swipes, cars, partway swipes (fewest minus cars), depth (rounds of play along the\n"
      "shortest plans: each takes out every car that can leave without costing a swipe, or makes one partway swipe, the one\n"
      "that leaves the fewest rounds), cars free at the start, the share of swipes that take no car out in random exit-seeking play, and what\n"
      "a wrong first swipe costs (wrong of all first swipes, mean and worst extra swipes, dead ends); ~ marks a count\n"
      "that a search cut short could not prove");
  std::vector<std::string> analyseWhich;
  bool markdown = false, noFirstSwipes = false;
  analyse->add_option("LEVELS", analyseWhich, "indices into the database or level files (default: every shipped level)");
  analyse->add_flag("--markdown", markdown, "a Markdown table");
  analyse->add_flag("--no-first-swipes", noFirstSwipes, "skip pricing every first swipe (one search each)");
  std::string plot;
  analyse->add_option("--plot", plot, "also draw the curve (fewest swipes, depth and partway swipes by level) as a PNG");
  addMaxStates(analyse);

  auto* generate = app.add_subcommand("generate", "make a new solvable level file to edit");
  std::string size = "6x8", generateOutput;
  levels_tool::GeneratorOptions gen;
  std::string from;
  generate->add_option("--from", from, "reshape this level (index or file) instead of a random lot; it keeps its size and obstacles");
  generate->add_option("--size", size, "lot size WxH, 2x2 to 15x15");
  generate->add_option("--cars", gen.cars, "number of cars (with --from: the fewest to keep)")->check(CLI::Range(1, 200));
  generate->add_option("--seed", gen.seed, "random seed")->capture_default_str();
  generate->add_option("--obstacles", gen.obstacles, "plain obstacles to scatter")->check(CLI::Range(0, 200));
  generate->add_option("--obstacle", gen.extraObstacles, "an obstacle kind to place once (repeatable)");
  generate->add_option("--car-kind", gen.carKinds, "car kinds to draw from (repeatable; default all)");
  generate->add_option("--attempts", gen.attempts, "placements to try")->check(CLI::Range(1, 1000000))->capture_default_str();
  generate->add_option("--target-partway", gen.targetPartway,
                       "reshape the lot until it needs P swipes that move a car without taking it out")
      ->check(CLI::Range(1, 1000));
  generate->add_option("--target-depth", gen.targetDepth, "reshape the lot until play takes D rounds (see analyse)")
      ->check(CLI::Range(1, 1000));
  generate->add_option("--target-moves", gen.targetMoves,
                       "keep the proven fewest moves below N (a move budget of N) and reshape the lot towards N - 1")
      ->check(CLI::Range(1, 1000));
  generate->add_option("--max-obstacles", gen.maxObstacles,
                       "obstacle budget: obstacles reshaping may reach (default: the starting count plus one per 10 cells)")
      ->check(CLI::Range(0, 200));
  generate->add_option("--rounds", gen.rounds, "reshaping steps to try with a target")->check(CLI::Range(1, 10000000))->capture_default_str();
  generate->add_option("--seconds", gen.seconds, "stop reshaping after this many seconds (then --rounds only limits when given)")->check(CLI::Range(0.0, 86400.0));
  generate->add_option("--max-cars", gen.maxCars, "most cars reshaping may reach (default: --cars plus half)")->check(CLI::Range(1, 200));
  generate->add_option("--search-states", gen.searchStates, "exact-search size allowed per reshaped lot")
      ->check(CLI::Range(1000, 50'000'000))->capture_default_str();
  generate->add_option("-o,--output", generateOutput, "file to write (default: standard output)");

  auto* compose = app.add_subcommand("compose", "a level from a recipe of lock pieces, the same for the same recipe and seed");
  std::string recipeFile, pieceLibrary, composeOutput;
  compose->add_option("RECIPE", recipeFile, "recipe file (see tools/levels/LevelComposer.h)")->required();
  compose->add_option("--pieces", pieceLibrary, "piece library (default: pieces.json beside the recipe)");
  compose->add_option("-o,--output", composeOutput, "file to write (default: standard output)");

  // The macro returns from main by itself for --help and for bad arguments, so the code below sees
  // only arguments that parsed.
  CLI11_PARSE(app, argc, argv);
  // A time limit without a count of rounds runs for its time.
  if (generate->count("--seconds") > 0 && generate->count("--rounds") == 0) gen.rounds = std::numeric_limits<int>::max();
  // Errors thrown in any subcommand end up here as one line on standard error and exit code 1.
  try {
    if (*validate) return Validate(files, database, maxStates);
    if (*solve) {
      // Counts --swiped instead of testing its text, so that an empty list still asks for the next
      // swipe from the starting lot.
      if (!dumpFile.empty() || solve->count("--swiped") > 0) return SolveInPlay(which, dumpFile, swiped, database, json, maxStates);
      // LEVEL cannot be marked as required on the option, because --dump can supply it.
      if (which.empty()) throw std::runtime_error("solve: name a LEVEL");
      return Solve(which, database, json, maxStates);
    }
    if (*render) return Render(renderWhich, database, output, cellSize);
    if (*compose) return Compose(database, recipeFile, pieceLibrary, composeOutput);
    if (*analyse) return Analyse(analyseWhich, database, maxStates, markdown, !noFirstSwipes, plot);
    if (*generate) {
      if (!from.empty()) {
        Chosen c = Choose(from, database);
        // A database level's name is relative to the database's folder and has to be joined to it;
        // a file is used as it was typed. Choose has already loaded the level, so a broken one
        // fails before any generating starts.
        const fs::path file = c.index ? fs::path(database).parent_path() / c.name : fs::path(from);
        // The raw document is handed on, not the loaded Level, so that its name is still there for
        // the result.
        gen.start = ReadJsonFile(file);
        gen.size = c.level->Size();
        // Without --cars the starting number of cars is the fewest that reshaping may leave.
        if (generate->count("--cars") == 0) gen.cars = static_cast<int>(c.level->MovableObjects().size());
        return Generate(database, gen, generateOutput);
      }
      // Checked by hand because the two options are needed only when no starting level is given.
      if (generate->count("--size") == 0 || generate->count("--cars") == 0) throw std::runtime_error("generate: --size and --cars are needed without --from");
      int w = 0, h = 0;
      char x = 0, extra = 0;
      std::istringstream in(size);
      // The last read has to fail, so "6x8x2" is refused, while "6 x 8" passes because >> skips
      // spaces. Only the form is checked at this point, not whether the size is one the generator
      // accepts.
      if (!(in >> w >> x >> h) || (x != 'x' && x != 'X') || (in >> extra)) throw std::runtime_error("--size: expected WxH, got " + size);
      gen.size = {w, h};
      return Generate(database, gen, generateOutput);
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

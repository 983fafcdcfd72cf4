/*
 * Checks a list of level measures against target figures and turns each miss into a line of text.
 * An unsolved or inexact level ends the check early. Otherwise the checks run from the start of
 * the list to its end, then around each boss, and last over the lock counts summed from all
 * levels. Misses are gathered rather than thrown, so one call reports them together.
 */
#include "LevelCurve.h"

#include <algorithm>
#include <cstdio>

namespace levels_tool {

// The names are string literals, so a share stays valid after `t` is gone.
std::vector<MotifShare> MotifTally(const LockMotifs& t) {
  return {{"ring", t.ring},         {"truck", t.truckWall}, {"obstacle", t.obstacleTurn},
          {"chain", t.chain},       {"stopper", t.stoppers}, {"twice", t.twice}};
}

std::vector<std::string> CurveMisses(const std::vector<LevelMeasures>& m, const std::vector<int>& budgets, const CurveTargets& t) {
  std::vector<std::string> misses;
  // Values go to snprintf unchecked, so their types must match the format; text past 255
  // characters is cut.
  auto miss = [&](const char* format, auto... values) {
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    misses.emplace_back(line);
  };
  const int n = static_cast<int>(m.size());
  // `budgets` may be shorter than `m`: levels past its end count as having no move limit.
  auto boss = [&](int i) { return i >= 0 && i < n && i < static_cast<int>(budgets.size()) && budgets[static_cast<size_t>(i)] > 0; };
  const auto at = [&](int i) -> const LevelMeasures& { return m[static_cast<size_t>(i)]; };

  for (int i = 0; i < n; ++i)
    if (!at(i).solved || !at(i).exact) miss("level %d: not solved exactly", i);
  // The checks below compare these figures as proven ones, so they wait until every level has
  // them.
  if (!misses.empty()) return misses;

  for (int i = 0; i < std::min(t.tutorials, n); ++i)
    if (at(i).partway != 0) miss("tutorial level %d needs %d partway swipes", i, at(i).partway);
  // Stays -1 when no level needs a partway swipe, which the range check then reports as level -1.
  int first = -1;
  for (int i = 0; i < n && first < 0; ++i)
    if (at(i).partway > 0) first = i;
  if (first < t.firstPartwayFrom || first > t.firstPartwayTo)
    miss("the first partway swipe comes at level %d, not within %d-%d", first, t.firstPartwayFrom, t.firstPartwayTo);
  else if (at(first).partway != 1)
    miss("level %d brings in %d partway swipes at once: the first comes alone", first, at(first).partway);

  // A rest is the level after a boss; the last third of the list is held to its partway band.
  const int lastThird = n - n / 3;
  for (int i = lastThird; i < n; ++i) {
    if (boss(i)) continue;
    const int p = at(i).partway;
    if (p < t.lastThirdPartwayLow || p > t.lastThirdPartwayHigh)
      miss("level %d needs %d partway swipes, not %d-%d", i, p, t.lastThirdPartwayLow, t.lastThirdPartwayHigh);
  }
  for (int i = n / 2; i < n; ++i)
    if (at(i).worstWrongCost < t.lateWrongCost)
      miss("level %d: its worst wrong first swipe costs %d, not %d or more", i, at(i).worstWrongCost, t.lateWrongCost);

  for (int b = 0; b < n; ++b) {
    if (!boss(b)) continue;
    const int budget = budgets[static_cast<size_t>(b)];
    // A boss's budget is above 0, so the division holds: 18 swipes under 20 give 0.10.
    const double margin = static_cast<double>(budget - at(b).fewest) / budget;
    if (margin < t.marginLow || margin > t.marginHigh)
      miss("boss %d: %d swipes under a budget of %d is a margin of %.0f%%, not %.0f-%.0f%%", b, at(b).fewest, budget, 100 * margin,
           100 * t.marginLow, 100 * t.marginHigh);
    // Neighbours are clamped to the list and other bosses skipped; a tie with the boss is a miss.
    for (int i = std::max(0, b - t.bossLead); i <= std::min(n - 1, b + 2); ++i) {
      if (i == b || boss(i)) continue;
      if (at(i).partway >= at(b).partway) miss("boss %d needs %d partway swipes, level %d %d", b, at(b).partway, i, at(i).partway);
      if (at(i).depth >= at(b).depth) miss("boss %d has depth %d, level %d %d", b, at(b).depth, i, at(i).depth);
    }
    const int rest = b + 1, before = b - 1;
    if (rest < n && !boss(rest) && before >= 0 && !boss(before) && at(rest).partway > at(before).partway)
      miss("level %d after boss %d needs %d partway swipes, more than level %d before it (%d): no rest", rest, b, at(rest).partway,
           before, at(before).partway);
  }

  LockMotifs total;
  for (const LevelMeasures& l : m) total += l.motifs;
  const std::vector<MotifShare> tally = MotifTally(total);
  int sum = 0;
  for (const MotifShare& s : tally) sum += s.count;
  // A share exactly at the limit passes: at 0.25 of 20 locks, 5 of a kind pass and 6 miss.
  for (const MotifShare& s : tally)
    if (sum > 0 && s.count > t.mostOfOneKind * sum)
      miss("%s locks are %d of %d (%.0f%%), more than %.0f%%", s.kind, s.count, sum, 100.0 * s.count / sum, 100 * t.mostOfOneKind);
  return misses;
}

}  // namespace levels_tool

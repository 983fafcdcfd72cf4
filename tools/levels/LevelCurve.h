// The shape the shipped level list is held to: where partway swipes start and how far they rise,
// what a wrong swipe costs late in the list, bosses as peaks with a tight budget and a rest after
// each, and locks of several kinds.
#pragma once
#include <string>
#include <vector>

#include "LevelMeasures.h"

namespace levels_tool {

struct CurveTargets {
  int tutorials = 3;          // levels 0..tutorials-1 need no partway swipe
  int firstPartwayFrom = 3;   // the first level that needs a partway swipe lies in this range
  int firstPartwayTo = 6;
  int lastThirdPartwayLow = 5;  // every level of the last third that is no boss needs this many
  int lastThirdPartwayHigh = 8;
  int lateWrongCost = 2;      // from the middle of the list, a wrong first swipe costs at least this
  double marginLow = 0.05;    // a boss's fewest lie this far under its budget
  double marginHigh = 0.15;
  int bossLead = 3;           // a boss is deeper and needs more partway swipes than this many levels before it and two after
  double mostOfOneKind = 0.25;  // no kind of lock makes up more than this share of all locks
};

// One line per target the list misses, naming the level and the figures; empty when all hold.
// `measures` and `budgets` run along the level list (budget 0: no move limit); the measures must
// include the first swipes.
std::vector<std::string> CurveMisses(const std::vector<LevelMeasures>& measures, const std::vector<int>& budgets,
                                     const CurveTargets& targets = {});

// The kinds of lock summed over a list, each with its count, in the order the table shows them.
struct MotifShare {
  const char* kind;
  int count;
};
std::vector<MotifShare> MotifTally(const LockMotifs& total);

}  // namespace levels_tool

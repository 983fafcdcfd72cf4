// The level of the shipped database with the most cars (the larger lot on a tie): what the
// benchmarks load, so they follow the data as levels are added or re-curved.
#pragma once
#include <cstddef>

#include "src/puzzle/core/LevelDatabase.h"

namespace bench {

inline int LargestLevel(const Tarnwick::LevelDatabase* levels) {
  int best = -1;
  size_t bestCars = 0;
  int bestArea = 0;
  for (int i = 0; levels && i < levels->LevelsCount(); ++i) {
    const Tarnwick::Level* l = levels->GetLevel(i);
    const size_t cars = l->MovableObjects().size();
    const int area = l->Size().x * l->Size().y;
    if (cars > bestCars || (cars == bestCars && area > bestArea)) best = i, bestCars = cars, bestArea = area;
  }
  return best;
}

}  // namespace bench

// Counters a save can carry (coins, level numbers) stay within their range: a saved value is
// read no lower than its floor, and a sum past the int range stops at its end instead of
// wrapping round to a debt or a negative level.
#pragma once
#include <algorithm>
#include <climits>

inline int SaturatingAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// A balance read from a save: never below zero.
inline int SavedBalance(int value) { return std::max(value, 0); }

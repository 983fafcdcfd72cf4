// The game's one random generator: xoshiro128** seeded through splitmix64. Integer arithmetic
// only up to the float conversion, so a seed gives the same sequence on every platform.
// Main thread only.
#pragma once
#include <cstdint>

namespace engine {

class Random {
 public:
  // Restarts the sequence. Before the first call the generator is seeded from the system's
  // entropy source, so unseeded runs differ.
  static void Seed(uint64_t seed);

  static uint32_t NextU32();
  // Uniform in [0, 1]; 0 and 1 are both possible.
  static float Value();
  // Uniform between a and b, both included (either order).
  static float Range(float a, float b);
  // Uniform in a..b-1; a when b <= a.
  static int Range(int a, int b);

  // The mapping Value() applies to NextU32(): the top 24 bits over 2^24 - 1.
  static float ToUnit(uint32_t bits);
};

}  // namespace engine

/*
 * Checks the shared random generator: a seed fixes the sequence, int ranges leave out the upper
 * bound, and float ranges may reach both ends. Tests that draw numbers seed it first, so their
 * loops give the same result on each run.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <set>
#include <vector>

namespace {

using engine::Random;

// Seeds anew on each call, so two calls can be compared whatever was drawn before.
std::vector<uint32_t> Draw(uint64_t seed, int n) {
  Random::Seed(seed);
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(Random::NextU32());
  return out;
}

TEST(Random, ASeedFixesTheSequence) {
  EXPECT_EQ(Draw(7, 64), Draw(7, 64));
  EXPECT_NE(Draw(7, 64), Draw(8, 64));
  // Pinned values: scripted runs and recorded seeds must replay identically on every platform and
  // after any refactoring of the generator.
  EXPECT_EQ(Draw(12345, 5), (std::vector<uint32_t>{0x89f4befd, 0x94e95a78, 0x7a8293bc, 0xf0f3ccf8, 0x4b9122d4}));
}

TEST(Random, IntRangeCoversLowerToUpperMinusOne) {
  Random::Seed(1);
  std::set<int> seen;
  // Seven values over 2000 draws come up about 286 times each, so a value missing from the set
  // points to a wrong range and not to bad luck.
  for (int i = 0; i < 2000; ++i) {
    const int v = Random::Range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(Random::Range(9, 10), 9);
}

TEST(Random, IntRangeWithEmptyOrExtremeBounds) {
  Random::Seed(2);
  // An empty or reversed range returns its first argument.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  bool negative = false, positive = false;
  for (int i = 0; i < 200; ++i) {
    // The width of this range, 4294967295, does not fit in an int, so computing it with int
    // arithmetic would overflow.
    const int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(Random, FloatRangeStaysWithinBothEnds) {
  Random::Seed(3);
  struct Bounds { float a, b; };
  // Includes reversed and equal ends, a range near 1e6 where floats are 0.0625 apart and rounding
  // could step outside, and one whose width overflows to infinity.
  const Bounds cases[] = {{-2.5f, 7.f}, {7.f, -2.5f}, {0.1f, 0.3f}, {1e6f, 1e6f + 1.f}, {-FLT_MAX, FLT_MAX}, {4.f, 4.f}};
  for (const Bounds& c : cases) {
    const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    for (int i = 0; i < 2000; ++i) {
      const float v = Random::Range(c.a, c.b);
      // Written as a positive test so that NaN fails as well.
      ASSERT_TRUE(v >= lo && v <= hi) << v << " outside " << c.a << ".." << c.b;
    }
  }
  for (int i = 0; i < 2000; ++i) {
    const float v = Random::Value();
    ASSERT_TRUE(v >= 0.f && v <= 1.f) << v;
  }
}

TEST(Random, UnitMappingReachesBothEnds) {
  EXPECT_EQ(Random::ToUnit(0u), 0.f);
  // The low eight bits do not count: 0xFF still gives 0 while 0x100 is above it, and at the top
  // 0xFFFFFF00 already gives 1.
  EXPECT_EQ(Random::ToUnit(0xFFu), 0.f);
  EXPECT_EQ(Random::ToUnit(0xFFFFFFFFu), 1.f);
  EXPECT_EQ(Random::ToUnit(0xFFFFFF00u), 1.f);
  EXPECT_LT(Random::ToUnit(0xFFFFFE00u), 1.f);
  EXPECT_GT(Random::ToUnit(0x100u), 0.f);
}

}  // namespace

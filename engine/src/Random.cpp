#include "engine/Random.h"

#include <algorithm>
#include <random>

namespace engine {
namespace {

struct Generator {
  uint32_t s[4] = {0, 0, 0, 0};
  bool seeded = false;
};

Generator& State() {
  static Generator g;
  return g;
}

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

void SeedState(Generator& g, uint64_t seed) {
  uint64_t x = seed;
  const uint64_t lo = SplitMix64(x), hi = SplitMix64(x);
  g.s[0] = static_cast<uint32_t>(lo);
  g.s[1] = static_cast<uint32_t>(lo >> 32);
  g.s[2] = static_cast<uint32_t>(hi);
  g.s[3] = static_cast<uint32_t>(hi >> 32);
  // The all-zero state is the generator's one fixed point.
  if ((g.s[0] | g.s[1] | g.s[2] | g.s[3]) == 0) g.s[0] = 1;
  g.seeded = true;
}

Generator& Seeded() {
  Generator& g = State();
  if (!g.seeded) {
    std::random_device device;
    SeedState(g, (static_cast<uint64_t>(device()) << 32) | device());
  }
  return g;
}

}  // namespace

void Random::Seed(uint64_t seed) { SeedState(State(), seed); }

uint32_t Random::NextU32() {
  uint32_t* s = Seeded().s;
  const uint32_t result = Rotl(s[1] * 5u, 7) * 9u;
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

float Random::ToUnit(uint32_t bits) {
  // 24 bits fit a float's mantissa exactly, and dividing by 2^24 - 1 (not 2^24) makes 1 reachable.
  return static_cast<float>(bits >> 8) / 16777215.0f;
}

float Random::Value() { return ToUnit(NextU32()); }

float Random::Range(float a, float b) {
  const float v = Value();
  // With opposite signs b - a can overflow; blend the ends instead.
  const bool straddles = (a <= 0.f && b >= 0.f) || (a >= 0.f && b <= 0.f);
  const float r = straddles ? v * b + (1.f - v) * a : a + v * (b - a);
  // Rounding may step one ulp past an end.
  return std::clamp(r, std::min(a, b), std::max(a, b));
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
  // Multiply-and-shift with rejection of the biased low part (Lemire), so every value is equally
  // likely without a division on the common path.
  uint64_t m = static_cast<uint64_t>(NextU32()) * span;
  if (static_cast<uint32_t>(m) < span) {
    const uint32_t threshold = (0u - span) % span;
    while (static_cast<uint32_t>(m) < threshold) m = static_cast<uint64_t>(NextU32()) * span;
  }
  return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(m >> 32));
}

}  // namespace engine

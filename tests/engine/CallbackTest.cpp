// Callbacks: kept inside or in a pool block by size, moved, destroyed once, and empty when made
// from an empty function.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "engine/Callback.h"

using engine::Callback;

namespace {

// Counts its live copies; `Bytes` of payload decide whether it fits inside a callback.
template <size_t Bytes>
struct Probe {
  explicit Probe(int* live) : live(live) { ++*live; }
  Probe(Probe&& o) noexcept : live(o.live), payload(o.payload) { ++*live; }
  ~Probe() { --*live; }
  int operator()(int x) { return x + payload[Bytes - 1] + 1; }
  int* live;
  std::array<char, Bytes> payload{};
};

template <class P>
void HoldsCallsMovesAndDestroysOnce() {
  int live = 0;
  {
    Callback<int(int)> a = P(&live);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(a(41), 42);
    Callback<int(int)> b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(b(1), 2);
    Callback<int(int)> c;
    c = std::move(b);
    EXPECT_EQ(c(2), 3);
    c = nullptr;
    EXPECT_FALSE(c);
    EXPECT_EQ(live, 0);
    c = P(&live);
  }
  EXPECT_EQ(live, 0);
}

TEST(CallbackTest, SmallAndLargeCallablesAreHeldCalledMovedAndDestroyedOnce) {
  HoldsCallsMovesAndDestroysOnce<Probe<8>>();
  HoldsCallsMovesAndDestroysOnce<Probe<Callback<void()>::kInline + 8>>();
}

TEST(CallbackTest, AnEmptyFunctionMakesAnEmptyCallback) {
  EXPECT_FALSE(Callback<void()>(std::function<void()>()));
  EXPECT_FALSE(Callback<void()>(static_cast<void (*)()>(nullptr)));
  EXPECT_FALSE(Callback<void()>(nullptr));
  int calls = 0;
  std::function<void()> f = [&] { ++calls; };
  Callback<void()> held(f);  // a copy: the function stays usable
  held();
  f();
  EXPECT_EQ(calls, 2);
  // Move-only callables are fine too.
  Callback<int()> owning([p = std::make_unique<int>(7)] { return *p; });
  EXPECT_EQ(owning(), 7);
}

}  // namespace

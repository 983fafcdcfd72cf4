// Contract breaches by game code: each names the fix; a debug or sanitizer build stops there, a
// release build logs it and the call does nothing harmful.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/Contract.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"

using namespace engine;

namespace {

TEST(ContractTest, BreachesNameTheFixAndReturnSafely) {
  Engine::Reset();
  SceneObject* o = SceneObject::Create("o");
  // A known valid layer, so that the refused calls below can be seen to leave it alone.
  o->SetLayer(9);
  // The breach lambdas also check what the bad call returns; safe checks the state left
  // afterwards.
  struct Case {
    const char* fix;
    std::function<void()> breach, safe;
  } cases[] = {
      {"layer 0..31", [&] { o->SetLayer(32); }, [&] { EXPECT_EQ(o->Layer(), 9); }},
      {"layer 0..31", [&] { o->SetLayer(-1); }, [&] { EXPECT_EQ(o->Layer(), 9); }},
      {"LayerMask takes a layer 0..31", [] { EXPECT_EQ(LayerMask(40), 0u); }, [] {}},
      {"Transform::Child takes an index", [&] { EXPECT_EQ(o->GetTransform().Child(0), nullptr); }, [] {}},
      {"Input::GetTouch takes an index", [] { EXPECT_EQ(Input::GetTouch(2).fingerId, 0); }, [] {}},
      {"as its owner", [] { EXPECT_FALSE(Tween::NextFrame([] {}, nullptr).IsActive()); }, [] {}},
  };
  for (const auto& c : cases) {
#if ENGINE_CONTRACTS_FATAL
    // The breach runs in a child process, so this process keeps its object unchanged. Here the fix
    // is read as a regular expression, where the dots in "0..31" match any character, and below as
    // plain text; it fits both.
    EXPECT_DEATH(c.breach(), c.fix);
#else
    // Cleared for each case, so the last line can only come from this breach.
    Log::Clear();
    c.breach();
    ASSERT_FALSE(Log::Lines().empty()) << c.fix;
    EXPECT_EQ(Log::Lines().back().level, LogLevel::Error);
    EXPECT_EQ(Log::Lines().back().text.rfind("Contract breach: ", 0), 0u) << Log::Lines().back().text;
    EXPECT_NE(Log::Lines().back().text.find(c.fix), std::string::npos) << Log::Lines().back().text;
    c.safe();
#endif
  }
  // In range, nothing is reported.
  Log::Clear();
  // 31 is the last valid layer and maps to the top bit of a 32-bit mask.
  o->SetLayer(31);
  EXPECT_EQ(LayerMask(31), 1u << 31);
  EXPECT_EQ(o->Layer(), 31);
  EXPECT_TRUE(Log::Lines().empty());
}

}  // namespace

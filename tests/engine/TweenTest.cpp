// Tweens: easing over time, completion, kill, time scale, destroyed targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Contract.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Tween.h"

using namespace engine;

namespace {

// Starts tweens and scheduled calls, advances the engine by frames or seconds and checks values,
// completion callbacks and handles. SetUp makes a new target after an engine reset, because tweens
// are tied to an owner: they end when that object is destroyed or its scene is unloaded. Time
// moves in whole frames, so checks on moments allow a frame or two of slack.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    obj = SceneObject::Create("target");
  }
  SceneObject* obj = nullptr;
};

TEST_F(TweenTest, LocalPositionFollowsItsEasingAndCompletesOnce) {
  int completions = 0;
  Tween::LocalPosition(obj->GetTransform(), {2, 0, 0}, 0.5f, Ease::Type::QuadIn).OnComplete([&] { ++completions; });
  Engine::Get().Frame(0.25f);
  EXPECT_NEAR(obj->GetTransform().LocalPosition().x, 2.f * 0.25f, 1e-4f);  // QuadIn(0.5) = 0.25
  Engine::Get().RunSeconds(1.f);
  EXPECT_FLOAT_EQ(obj->GetTransform().LocalPosition().x, 2.f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TimeScaleZeroStopsTweensUnlessRealTime) {
  float scaled = 0, real = 0;
  Tween::Float(0, 1, 1.f, [&](float v) { scaled = v; }, Ease::Type::Linear, obj);
  Tween::Float(0, 1, 1.f, [&](float v) { real = v; }, Ease::Type::Linear, obj).SetRealTime();
  // Set after both tweens have started, so the scale must be read while they run.
  Time::SetScale(0);
  Engine::Get().RunSeconds(0.5f);
  EXPECT_FLOAT_EQ(scaled, 0.f);
  EXPECT_NEAR(real, 0.5f, 0.02f);
}

TEST_F(TweenTest, KillStopsWithoutCompletingAndKillCompleteJumpsToTheEnd) {
  bool done = false;
  auto h = Tween::Scale(obj->GetTransform(), 3.f, 1.f).OnComplete([&] { done = true; });
  Engine::Get().RunFrames(5);
  h.Kill();
  Engine::Get().RunSeconds(2.f);
  EXPECT_FALSE(done);
  EXPECT_FALSE(h.IsActive());
  EXPECT_LT(obj->GetTransform().LocalScale().x, 3.f);
  // Starts from the partial scale the killed tween left. Kill(true) must set the end value and run
  // the callback at once, as no frame runs before the checks.
  auto h2 = Tween::Scale(obj->GetTransform(), 3.f, 1.f).OnComplete([&] { done = true; });
  h2.Kill(true);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(obj->GetTransform().LocalScale().x, 3.f);
}

TEST_F(TweenTest, TweenOfADestroyedTargetIsKilled) {
  bool done = false;
  auto h = Tween::Position(obj->GetTransform(), {5, 5, 5}, 0.2f).OnComplete([&] { done = true; });
  SceneObject::Destroy(obj);
  Engine::Get().RunSeconds(1.f);
  EXPECT_FALSE(done);
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, DelayedCallAndChainedTweenFromCompletion) {
  std::vector<float> at;
  Tween::DelayedCall(0.5f, [&] {
    at.push_back(Time::Now());
    Tween::LocalPosition(obj->GetTransform(), {0, 1, 0}, 0.1f).OnComplete([&] { at.push_back(Time::Now()); });
  }, obj);
  // The call can come up to a frame after 0.5 seconds. The chained tween starts inside that
  // callback, and its length is allowed to be off by two frames.
  Engine::Get().RunSeconds(1.f);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[0], 0.5f, 1.f / 60.f + 1e-4f);
  EXPECT_NEAR(at[1] - at[0], 0.1f, 2.f / 60.f);
}

TEST_F(TweenTest, RotationTakesTheShortWayRound) {
  obj->GetTransform().SetEulerAngles({0, 350, 0});
  Tween::Rotation(obj->GetTransform(), {0, 10, 0}, 1.f, Ease::Type::Linear);
  // Five frames of 0.1 seconds are half the way. The short way from 350 to 10 is 20 degrees
  // through 0, so the middle is 0; the long way would be at 180.
  Engine::Get().RunFrames(5, 0.1f);
  EXPECT_NEAR(obj->GetTransform().EulerAngles().y, 0.f, 0.01f);
}

TEST_F(TweenTest, ScheduledCallsDieWithTheirOwnersScene) {
  Scenes::Register("first", [](Scene&) {});
  Scenes::Register("second", [](Scene&) {});
  Scenes::LoadNow("first");
  SceneObject* owner = SceneObject::Create("panel");
  SceneObject* kept = SceneObject::Create("service");
  SceneObject::KeepAcrossLoads(kept);
  std::vector<std::string> ran;
  auto schedule = [&](Object* who, const std::string& tag) {
    Tween::DelayedCall(0.5f, [&ran, tag] { ran.push_back(tag + " delayed"); }, who);
    Tween::NextFrame([&ran, tag] { ran.push_back(tag + " frame"); }, who);
    Tween::NextFixedStep([&ran, tag] { ran.push_back(tag + " step"); }, who);
    // `tag` is captured by value because the callbacks outlive this call. The float logs just its
    // end value, which must be exactly 1, so a finished tween leaves one entry.
    Tween::Float(0, 1, 0.5f, [&ran, tag](float v) { if (v == 1.f) ran.push_back(tag + " float"); }, who);
  };
  schedule(owner, "unloaded");
  schedule(kept, "kept");
  Tween::DelayedCall(0.5f, [&] { ran.push_back("detached delayed"); }, Tween::kOutlivesScenes);
  Tween::NextFrame([&] { ran.push_back("detached frame"); }, Tween::kOutlivesScenes);
  // No frame has run since scheduling, so nothing has fired yet. The load ends what belongs to
  // "panel", while "service" and the calls marked kOutlivesScenes go on.
  Scenes::LoadNow("second");
  Engine::Get().RunSeconds(1.f);
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<std::string>{"detached delayed", "detached frame", "kept delayed", "kept float",
                                           "kept frame", "kept step"}));
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, SchedulingWithoutAnOwnerIsAContractBreach) {
  bool ran = false;
#if ENGINE_CONTRACTS_FATAL
  // The statement runs in a child process, so its death does not end the test run, and the error
  // output must contain "owner".
  EXPECT_DEATH(Tween::DelayedCall(0.1f, [&] { ran = true; }, nullptr), "owner");
#else
  // Where breaches are not fatal, the call is refused: the handle comes back inactive, the log
  // names the way out, and no callback runs.
  TweenHandle h = Tween::DelayedCall(0.1f, [&] { ran = true; }, nullptr);
  EXPECT_FALSE(h.IsActive());
  EXPECT_TRUE(Log::Contains("Tween::kOutlivesScenes"));
  Tween::NextFrame([&] { ran = true; }, nullptr);
  Tween::NextFixedStep([&] { ran = true; }, nullptr);
  Tween::Float(0, 1, 0.1f, [&](float) { ran = true; }, nullptr);
  Engine::Get().RunSeconds(0.5f);
  EXPECT_FALSE(ran);
  EXPECT_EQ(Tween::ActiveCount(), 0);
#endif
}

}  // namespace

// Timed routines and delayed calls by name: time scale 0, real-time waits, nesting, stopping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

using namespace engine;

namespace {

// Steps the engine by hand and checks when routines and named delayed calls run. Runner's routines
// append a word to g_steps, or change a counter, as they pass each wait, so a test reads their
// progress from what was recorded. StartRoutine runs a body up to its first wait, and the tests
// then advance it with engine frames. g_steps is global and outlives a test, so SetUp clears it
// along with resetting the engine before it makes a new Runner.
std::vector<std::string> g_steps;

class Runner : public Component {
 public:
  Routine Waits(float scaled, float real) {
    g_steps.push_back("begin");
    co_await WaitSeconds(scaled);
    g_steps.push_back("scaled done");
    co_await WaitRealSeconds(real);
    g_steps.push_back("real done");
  }
  Routine Inner() {
    g_steps.push_back("inner begin");
    co_await NextFrame();
    g_steps.push_back("inner end");
  }
  Routine Outer() {
    g_steps.push_back("outer begin");
    co_await Inner();
    g_steps.push_back("outer end");
  }
  Routine Forever() {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  }
  Routine StepWaiter() {
    co_await NextFixedStep();
    stepSeenAt = Time::FixedStepCount();
  }
  void Boom() { g_steps.push_back("boom"); }
  // Turns the text given to Invoke into a member function, so a method called by name needs an
  // entry here. The table is static because the caller gets a pointer to it that must outlive this
  // call.
  const InvokeTable* Invokables() const override {
    static const InvokeTable table = MakeInvokeTable<Runner>({{"Boom", &Runner::Boom}});
    return &table;
  }
  const char* TypeName() const override { return "Runner"; }
  int ticks = 0;
  uint64_t stepSeenAt = 0;
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    g_steps.clear();
    runner = SceneObject::Create("runner")->AddComponent<Runner>();
  }
  Runner* runner = nullptr;
};

TEST_F(RoutineTest, FirstStepRunsAtOnceAndScaledWaitsStopAtTimeScaleZeroWhileRealWaitsGoOn) {
  runner->StartRoutine(runner->Waits(0.5f, 0.5f));
  EXPECT_EQ(g_steps, (std::vector<std::string>{"begin"}));
  Time::SetScale(0);
  Engine::Get().RunSeconds(2.f);
  EXPECT_EQ(g_steps.size(), 1u);  // scaled time did not move
  Time::SetScale(1);
  Engine::Get().RunSeconds(0.51f);
  ASSERT_EQ(g_steps.size(), 2u);
  Time::SetScale(0);  // the real-time wait goes on while paused
  Engine::Get().RunSeconds(0.51f);
  EXPECT_EQ(g_steps.back(), "real done");
}

TEST_F(RoutineTest, ScaledWaitEndsOnTheFrameItsTimeIsReached) {
  runner->StartRoutine(runner->Waits(0.5f, 0.f));
  Engine::Get().RunFrames(29);  // 29/60 s < 0.5 s
  EXPECT_EQ(g_steps.size(), 1u);
  // Frame 30 brings the scaled time to 30/60 = 0.5 s, and the wait ends on that very frame, not on
  // the one after.
  Engine::Get().Frame();
  EXPECT_EQ(g_steps.size(), 2u);
}

TEST_F(RoutineTest, AwaitedRoutineRunsInsideItsCaller) {
  runner->StartRoutine(runner->Outer());
  // StartRoutine has run through Outer into Inner and come back at Inner's NextFrame, all before
  // any frame.
  EXPECT_EQ(g_steps, (std::vector<std::string>{"outer begin", "inner begin"}));
  // One frame both finishes Inner and carries Outer on past its co_await; handing back to the
  // caller costs no extra frame.
  Engine::Get().Frame();
  EXPECT_EQ(g_steps, (std::vector<std::string>{"outer begin", "inner begin", "inner end", "outer end"}));
  EXPECT_EQ(Engine::Get().RunningRoutineCount(), 0);
}

TEST_F(RoutineTest, DeactivationEndsRoutinesButDisablingTheComponentDoesNot) {
  RoutineHandle h = runner->StartRoutine(runner->Forever());
  Engine::Get().RunFrames(3);
  // One tick from the start itself plus one for each of the three frames.
  EXPECT_EQ(runner->ticks, 4);
  runner->SetEnabled(false);
  Engine::Get().RunFrames(2);
  EXPECT_EQ(runner->ticks, 6);
  runner->GetObject().SetActive(false);
  Engine::Get().RunFrames(2);
  EXPECT_EQ(runner->ticks, 6);
  EXPECT_FALSE(h.Running());
}

TEST_F(RoutineTest, StopRoutineAndStartingOnAnInactiveObject) {
  RoutineHandle h = runner->StartRoutine(runner->Forever());
  // Stopped before any frame, so only the tick made by StartRoutine remains.
  runner->StopRoutine(h);
  Engine::Get().RunFrames(3);
  EXPECT_EQ(runner->ticks, 1);
  runner->GetObject().SetActive(false);
  // On an inactive object the returned handle tests false and not even the first step runs, so
  // ticks stays at 1.
  EXPECT_FALSE(runner->StartRoutine(runner->Forever()));
  EXPECT_EQ(runner->ticks, 1);
}

TEST_F(RoutineTest, WaitForAnotherRoutine) {
  struct Waiter : Component {
    Routine WaitOn(RoutineHandle other) {
      co_await WaitFor(other);
      g_steps.push_back("other finished");
    }
  };
  RoutineHandle first = runner->StartRoutine(runner->Waits(0.1f, 0.f));
  auto* w = runner->GetObject().AddComponent<Waiter>();
  w->StartRoutine(w->WaitOn(first));
  Engine::Get().RunSeconds(0.05f);
  EXPECT_EQ(g_steps, (std::vector<std::string>{"begin"}));
  // 0.15 s in all, past the 0.1 s scaled wait; the zero real wait then ends too, and the waiter
  // resumes after the routine it waits for has finished.
  Engine::Get().RunSeconds(0.1f);
  EXPECT_EQ(g_steps.back(), "other finished");
}

TEST_F(RoutineTest, NextFixedStepResumesInsideTheFollowingStep) {
  runner->StartRoutine(runner->StepWaiter());
  // This frame is long enough for one fixed step. The routine resumes within it, when the count
  // already reads 1; had it not resumed, stepSeenAt would still be 0.
  Engine::Get().Frame(0.02f);
  EXPECT_EQ(runner->stepSeenAt, 1u);
}

TEST_F(RoutineTest, DelayedCallsByNameUseScaledTimeAndCanBeCancelled) {
  runner->Invoke("Boom", 0.3f);
  EXPECT_TRUE(runner->IsInvoking("Boom"));
  Time::SetScale(0);
  Engine::Get().RunSeconds(1.f);
  EXPECT_TRUE(g_steps.empty());
  Time::SetScale(1);
  // The second at scale 0 used up none of the 0.3 s delay, so 0.31 s of scaled time is needed and
  // enough.
  Engine::Get().RunSeconds(0.31f);
  EXPECT_EQ(g_steps, (std::vector<std::string>{"boom"}));
  runner->Invoke("Boom", 0.1f);
  runner->CancelInvoke("Boom");
  Engine::Get().RunSeconds(0.2f);
  EXPECT_EQ(g_steps.size(), 1u);
}

TEST_F(RoutineTest, UnknownDelayedCallNameIsLogged) {
  runner->Invoke("NoSuchMethod", 0.f);
  Engine::Get().Frame();
  EXPECT_TRUE(Log::Contains("Runner.NoSuchMethod"));
  EXPECT_TRUE(g_steps.empty());
}

TEST_F(RoutineTest, DelayedCallOfADestroyedComponentNeverRuns) {
  runner->Invoke("Boom", 0.1f);
  SceneObject::Destroy(&runner->GetObject());
  Engine::Get().RunSeconds(0.5f);
  EXPECT_TRUE(g_steps.empty());
}

}  // namespace

// An animation counted with Timed steps on exactly the frames, and sees exactly the elapsed
// times, of the loop written by hand that it stands for, and its body runs at least once.
TEST_F(RoutineTest, TimedStepsAsTheHandWrittenLoopDoes) {
  struct Animator : Component {
    // (frame, elapsed) of every step, then (frame, -1) when the loop is over.
    using Steps = std::vector<std::pair<uint64_t, float>>;
    // Waits before it tests the time, so even a duration of 0 records one step. The routine writes
    // through a reference, so the vector must live until the routine is over.
    Routine ByHand(float duration, Steps& out) {
      float t = 0;
      do {
        co_await NextFrame();
        t += Time::Delta();
        out.emplace_back(Time::FrameCount(), t);
      } while (t < duration);
      out.emplace_back(Time::FrameCount(), -1.f);
    }
    Routine WithTimed(float duration, Steps& out) {
      // The awaited result is the loop condition: true for a step still to be run, false once the
      // time was used up by the step before.
      for (Timed run(duration); co_await run.Frame();) out.emplace_back(Time::FrameCount(), run.Elapsed());
      out.emplace_back(Time::FrameCount(), -1.f);
    }
  };
  auto* a = runner->GetObject().AddComponent<Animator>();
  // The frames below add up to 0.017, 0.05, 0.051, 0.101 and at last 0.151 s, so these durations
  // take 1, 2 and 4 steps, while 0.25 is still running when the pause begins.
  for (float duration : {0.f, 0.04f, 0.1f, 0.25f}) {
    Animator::Steps byHand, withTimed;
    a->StartRoutine(a->ByHand(duration, byHand));
    a->StartRoutine(a->WithTimed(duration, withTimed));
    // Uneven frames, and a paused stretch in which scaled time stands still.
    for (float dt : {1.f / 60, 1.f / 30, 0.001f, 0.05f, 1.f / 60, 1.f / 60, 1.f / 60}) Engine::Get().Frame(dt);
    Time::SetScale(0);
    Engine::Get().RunFrames(3);
    Time::SetScale(1);
    // 20/60 s on top of 0.151 s passes the longest duration, so both routines end before their
    // vectors go out of scope.
    Engine::Get().RunFrames(20);
    // At least one step and the closing -1 entry, so two empty lists cannot pass as equal.
    ASSERT_GE(byHand.size(), 2u) << duration;
    EXPECT_EQ(withTimed, byHand) << duration;
  }
  // A zero duration counts as complete instead of dividing zero by zero.
  Timed instant(0);
  EXPECT_EQ(instant.Progress(), 1.f);
}


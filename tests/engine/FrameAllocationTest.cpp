// A steady frame allocates nothing: updates, fixed steps, looping routines, running tweens,
// repeating delayed calls and held input all run on storage that already exists; so do frames
// that start new routines and tweens and move bodies into and out of contact, once the first
// of them have filled the engine's pools.
//
// This file replaces the global allocation functions of the whole test program; they count
// only inside a CountAllocations scope.
#include <gtest/gtest.h>

#include <vector>

#include <array>

#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "tests/engine/PhysicsSupport.h"
#include "tests/support/BusyScene.h"
#include "tests/support/CountingNew.h"

using namespace engine;
using alloc_counting::CountAllocations;

namespace {

class Repeater : public Component {
 public:
  void Tick() {
    ++ticks;
    Invoke("Tick", 0.05f);
  }
  const InvokeTable* Invokables() const override {
    static const InvokeTable table = MakeInvokeTable<Repeater>({{"Tick", &Repeater::Tick}});
    return &table;
  }
  int ticks = 0;
};

// Every few frames, what a bump does: a nested routine, a tween with a completion that starts
// another, a delayed call carrying more than fits inside a callback, and a box query.
class Bumper : public Component {
 public:
  void OnUpdate() override {
    if (++frame % 4 != 0) return;
    StartRoutine(Bump());
    Transform& t = GetTransform();
    const Vec3 rest = t.LocalPosition();
    Tween::LocalPosition(t, rest + Vec3{0, 0.1f, 0}, 0.05f).OnComplete([&t, rest] {
      Tween::LocalPosition(t, rest, 0.05f);
    });
    std::array<float, 16> payload{};
    payload[15] = 1.f;
    Tween::DelayedCall(0.1f, [this, payload] { heard += payload[15]; }, this);
    Physics::OverlapBox(t.Position(), {0.6f, 0.6f, 0.6f}, Quat::Identity(), ~0u, found);
    touching += !found.empty();
  }
  Routine Tilt() {
    for (int i = 0; i < 3; ++i) co_await NextFrame();
    ++tilts;
  }
  Routine Bump() {
    co_await Tilt();
    co_await WaitSeconds(0.05f);
  }
  int frame = 0, tilts = 0, touching = 0;
  float heard = 0;
  std::vector<Collider*> found;
};

TEST(FrameAllocationTest, TheCounterSeesAllocationsInsideItsScopeOnly) {
  std::vector<int> before(8), during;
  CountAllocations count;
  during.resize(100);
  void* raw = ::operator new(32);
  ::operator delete(raw);
  count.Stop();
  before.resize(1000);
  EXPECT_EQ(count.News(), 2u);
  EXPECT_EQ(count.Deletes(), 1u);
  EXPECT_EQ(before.size() + during.size(), 1100u);
}

TEST(FrameAllocationTest, ASteadyFrameAllocatesNothing) {
  busy_scene::Build({});
  std::vector<Repeater*> repeaters;
  for (int i = 0; i < 20; ++i) {
    repeaters.push_back(SceneObject::Create("repeater")->AddComponent<Repeater>());
    repeaters.back()->Tick();
  }
  Input::QueuePointer(PointerEventKind::Down, {100, 200});
  Input::QueueKey("space", true);
  Engine& e = Engine::Get();
  e.RunFrames(120);
  ASSERT_EQ(e.RunningRoutineCount(), 200);
  ASSERT_EQ(Tween::ActiveCount(), 200);
  ASSERT_EQ(Input::TouchCount(), 1);
  auto* looper = SceneObject::All().front()->GetComponent<busy_scene::Worker>();
  ASSERT_NE(looper, nullptr);
  int ticksBefore = repeaters[0]->ticks, loopsBefore = looper->loops;

  CountAllocations count;
  e.RunFrames(300);
  count.Stop();

  EXPECT_EQ(count.News(), 0u);
  EXPECT_EQ(count.Deletes(), 0u);
  // The scene really ran: routines looped, delayed calls repeated, input stayed held.
  EXPECT_GE(repeaters[0]->ticks - ticksBefore, 70);
  EXPECT_GE(looper->loops - loopsBefore, 50);
  EXPECT_EQ(e.RunningRoutineCount(), 200);
  EXPECT_TRUE(Input::GetKey("space"));
  EXPECT_EQ(Input::TouchCount(), 1);
  Engine::Reset();
}

TEST(FrameAllocationTest, FramesThatStartRoutinesAndTweensAndBumpBodiesAllocateNothingOnceWarm) {
  Engine::Reset();
  // Kinematic boxes, two of them a body of two parts, driven through a row of static boxes and
  // back: pairs form and part every few steps.
  for (int i = 0; i < 6; ++i) physics_test::Box("wall", {static_cast<float>(i) * 2.f, 0, 0});
  std::vector<physics_test::Mover*> movers;
  for (int i = 0; i < 3; ++i) {
    SceneObject* car = physics_test::Box("car", {static_cast<float>(i) * 4.f, 0, 3});
    physics_test::Kinematic(car);
    if (i < 2) physics_test::Box("part", {0, 0, 1}, {1, 1, 1}, 0, &car->GetTransform());
    car->AddComponent<Bumper>();
    movers.push_back(car->AddComponent<physics_test::Mover>());
  }
  Engine& e = Engine::Get();
  auto drive = [&](int frames) {
    for (int f = 0; f < frames; ++f) {
      if (f % 40 == 0)
        for (size_t i = 0; i < movers.size(); ++i)
          movers[i]->target = {static_cast<float>(i) * 4.f, 0, (f / 40) % 2 ? 3.f : -0.2f};
      e.Frame(1.f / 60.f);
    }
  };
  drive(400);
  auto* bumper = SceneObject::All().back()->GetComponent<Bumper>();
  ASSERT_NE(bumper, nullptr);
  const int tiltsBefore = bumper->tilts, touchingBefore = bumper->touching;

  CountAllocations count;
  drive(400);
  count.Stop();

  EXPECT_EQ(count.News(), 0u);
  EXPECT_EQ(count.Deletes(), 0u);
  // The bumps really happened: routines ran to their end and the boxes met the walls.
  EXPECT_GE(bumper->tilts - tiltsBefore, 90);
  EXPECT_GT(bumper->touching - touchingBefore, 20);
  EXPECT_GT(bumper->heard, 100.f);
  Engine::Reset();
}

}  // namespace

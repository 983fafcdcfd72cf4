// A steady frame allocates nothing: updates, fixed steps, looping routines, running tweens,
// repeating delayed calls and held input all run on storage that already exists.
//
// This file replaces the global allocation functions of the whole test program; they count
// only inside a CountAllocations scope.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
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

}  // namespace

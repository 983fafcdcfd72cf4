// Objects and components changed from inside callbacks, routines and tween completions: the
// engine must keep its callback promises and never touch what it has freed.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "internal/ObjectAccess.h"

using namespace engine;

namespace {

// Callbacks append here in the order they run, and the tests compare that order.
std::vector<std::string> g_events;

class ReentrancyTest : public ::testing::Test {
 protected:
  // Clearing after the reset also drops anything that callbacks might record during it.
  void SetUp() override {
    Engine::Reset();
    g_events.clear();
  }
  void TearDown() override { Engine::Reset(); }
};

// Records its callbacks; starts, updates and late updates only once `ready` is set in OnStart.
class Needy : public Component {
 public:
  void OnStart() override {
    ready = true;
    g_events.push_back("start");
  }
  void OnUpdate() override { g_events.push_back(ready ? "update" : "update before start"); }
  void OnLateUpdate() override { g_events.push_back(ready ? "late" : "late before start"); }
  bool ready = false;
};

class Trigger : public Component {
 public:
  // Waits one frame, so the target is enabled when the routine resumes and not inside
  // StartRoutine.
  Routine EnableLater() {
    co_await NextFrame();
    enableTarget();
  }
  void EnableByName() { enableTarget(); }
  // Maps the name passed to Invoke onto the method. The table is static because callers get a
  // pointer to it; it is built once and shared by all triggers.
  const InvokeTable* Invokables() const override {
    static const InvokeTable table = MakeInvokeTable<Trigger>({{"EnableByName", &Trigger::EnableByName}});
    return &table;
  }
  // Must be set before any of the routes fires, since calling an empty std::function throws.
  std::function<void()> enableTarget;
};

TEST_F(ReentrancyTest, ComponentEnabledAfterTheUpdatesStartsBeforeItsFirstLateUpdate) {
  // Routines, delayed calls and tween completions all run between the updates and the late
  // updates of a frame.
  enum How { kRoutine, kDelayedCall, kTweenCompletion };
  for (How how : {kRoutine, kDelayedCall, kTweenCompletion}) {
    Engine::Reset();
    g_events.clear();
    SceneObject* panel = SceneObject::Create("panel");
    panel->AddComponent<Needy>();
    // Hidden before the first frame runs, so the component has not started when one of the three
    // routes shows the panel in the middle of a frame.
    panel->SetActive(false);
    auto* trigger = SceneObject::Create("trigger")->AddComponent<Trigger>();
    trigger->enableTarget = [panel] { panel->SetActive(true); };
    if (how == kRoutine) trigger->StartRoutine(trigger->EnableLater());
    if (how == kDelayedCall) trigger->Invoke("EnableByName", 0.01f);
    if (how == kTweenCompletion) Tween::DelayedCall(0.01f, [panel] { panel->SetActive(true); }, trigger);
    Engine::Get().RunFrames(3);
    ASSERT_FALSE(g_events.empty()) << how;
    // If the late updates did not start new components first, the first event would be "late
    // before start".
    EXPECT_EQ(g_events.front(), "start") << how;
    for (const std::string& e : g_events) EXPECT_EQ(e.find("before start"), std::string::npos) << how << ": " << e;
  }
}

TEST_F(ReentrancyTest, KillCompletingATweenWhoseTargetIsGoneTouchesNothing) {
  SceneObject* car = SceneObject::Create("car");
  bool completed = false;
  TweenHandle h = Tween::LocalPosition(car->GetTransform(), {3, 0, 0}, 1.f).OnComplete([&] { completed = true; });
  Engine::Get().Frame();
  // Destruction is deferred, so the tween still refers to the car until the next frame ends.
  SceneObject::Destroy(car);
  Engine::Get().Frame();  // freed at the end of this frame, before the tween list notices
  // Passing true asks the tween to complete, which would normally write the end position into the
  // transform and call the callback; with the transform freed, neither may happen.
  h.Kill(true);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(h.IsActive());
  // One more frame lets the tween list deal with the dead entry and would show a late use of it.
  Engine::Get().Frame();
}

class Mover : public Component {
 public:
  // Changing the parent here alters the old parent's list of children while that parent is still
  // going through it.
  void OnEnable() override {
    g_events.push_back("enable " + GetObject().Name());
    if (leaveTo) GetTransform().SetParent(leaveTo);
  }
  Transform* leaveTo = nullptr;
};

TEST_F(ReentrancyTest, ChildLeavingItsParentWhileActivatedDoesNotSkipItsSiblings) {
  SceneObject* elsewhere = SceneObject::Create("elsewhere");
  SceneObject* parent = SceneObject::Create("parent");
  // Kept inactive while the children are built, so that all three are enabled by the single
  // SetActive below.
  parent->SetActive(false);
  std::vector<SceneObject*> kids;
  for (const char* name : {"a", "b", "c"}) {
    kids.push_back(SceneObject::Create(name, &parent->GetTransform()));
    kids.back()->AddComponent<Mover>();
  }
  // Only the first child leaves. A walk by index would then find "b" in the place of "a", move on
  // to "c" and never enable "b".
  kids[0]->GetComponent<Mover>()->leaveTo = &elsewhere->GetTransform();
  parent->SetActive(true);
  for (SceneObject* k : kids) EXPECT_TRUE(k->ActiveInHierarchy()) << k->Name();
  // Also shows that "a", which now sits under another active parent, is not enabled a second time.
  EXPECT_EQ(g_events, (std::vector<std::string>{"enable a", "enable b", "enable c"}));
}

class Replacer : public Component {
 public:
  // Adding eight components can make the object's component list grow and move while the removal
  // is still working on it. Turning the object on also tempts the engine to enable the component
  // being removed.
  void OnDestroy() override {
    g_events.push_back("destroy");
    for (int i = 0; i < 8; ++i) GetObject().AddComponent<Component>();
    if (reactivate) GetObject().SetActive(true);
  }
  void OnEnable() override { g_events.push_back("enable"); }
  bool reactivate = false;
};

TEST_F(ReentrancyTest, RemovedComponentStaysRemovedWhateverItsDestroyCallbackDoes) {
  // The first case removes from an active object. In the second the object is off, and the
  // callback turns it on.
  struct Case { bool objectActive; bool reactivate; } cases[] = {{true, false}, {false, true}};
  for (auto c : cases) {
    Engine::Reset();
    g_events.clear();
    SceneObject* o = SceneObject::Create("o");
    Replacer* r = o->AddComponent<Replacer>();
    r->reactivate = c.reactivate;
    Ref<Component> ref(r);
    Engine::Get().Frame();
    o->SetActive(c.objectActive);
    // Drops the events of the setup, so that only what follows Destroy is compared.
    g_events.clear();
    Component::Destroy(r);
    Engine::Get().RunFrames(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->GetComponent<Replacer>(), nullptr);
    // The eight plain components added by the callback stay; only the removed one is gone.
    EXPECT_EQ(o->Components().size(), 8u);
    // A second "destroy", or an "enable" caused by the reactivation, would show up here.
    EXPECT_EQ(g_events, (std::vector<std::string>{"destroy"}));
  }
}

class Spawner : public Component {
 public:
  // With under left null the new object is a root; otherwise it joins that parent, even one that
  // is being destroyed itself.
  void OnDestroy() override {
    SceneObject* made = SceneObject::Create("spawned", under);
    spawned.push_back(Ref<SceneObject>(made));
  }
  Transform* under = nullptr;
  std::vector<Ref<SceneObject>> spawned;
};

TEST_F(ReentrancyTest, ObjectsMadeByDestructionCallbacksInsideTheDyingTreeGoWithIt) {
  SceneObject* lot = SceneObject::Create("lot");
  SceneObject* car = SceneObject::Create("car", &lot->GetTransform());
  Spawner* s = car->AddComponent<Spawner>();
  // Points the spawner at the root of the tree about to be destroyed, so the new object appears in
  // a part that is already going away.
  s->under = &lot->GetTransform();
  std::vector<Ref<SceneObject>>* spawned = &s->spawned;
  std::vector<Ref<SceneObject>> copy;
  // Copies the references out before the spawner and its list are freed. This works only if its
  // callback runs after the spawner's; otherwise the size check below finds an empty list.
  struct Keep : Component {
    std::vector<Ref<SceneObject>>* from = nullptr;
    std::vector<Ref<SceneObject>>* to = nullptr;
    void OnDestroy() override { *to = *from; }
  };
  auto* keep = car->AddComponent<Keep>();
  keep->from = spawned;
  keep->to = &copy;
  SceneObject::Destroy(lot);
  Engine::Get().Frame();
  ASSERT_EQ(copy.size(), 1u);
  // The reference reads as empty because the spawned object was destroyed along with the tree.
  EXPECT_FALSE(copy[0]);
  EXPECT_EQ(Engine::Get().ObjectCount(), 0u);
}

TEST_F(ReentrancyTest, RootObjectsMadeWhileASceneUnloadsLeaveWithIt) {
  // The spawner has no parent set, so unloading this scene creates a new root object halfway
  // through.
  Scenes::Register("one", [](Scene&) {
    SceneObject::Create("car")->AddComponent<Spawner>();
  });
  Scenes::Register("two", [](Scene&) { SceneObject::Create("fresh"); });
  Scenes::SetBuildList({"one", "two"});
  Scenes::LoadNow("one");
  Engine::Get().Frame();
  // Load takes effect during the next frame, unlike LoadNow above, which switches at once.
  Scenes::Load("two");
  Engine::Get().Frame();
  EXPECT_EQ(SceneObject::Find("spawned"), nullptr);
  ASSERT_EQ(Engine::Get().ObjectCount(), 1u);
  // The one object left must be "fresh" and belong to the new scene, not to the one that was
  // unloaded.
  EXPECT_EQ(SceneObject::All()[0]->GetScene(), &Scenes::Active());
}

class Nester : public Component {
 public:
  // The exception comes after a wait, so it is thrown when the engine resumes the routine and not
  // while the caller is still starting it.
  Routine Failing() {
    g_events.push_back("inner");
    co_await NextFrame();
    throw std::runtime_error("no car");
  }
  Routine Outer() {
    // The exception must end this routine as well: it neither goes on to the next line nor waits
    // forever for an inner routine that no longer exists.
    co_await Failing();
    g_events.push_back("after inner");
  }
};

TEST_F(ReentrancyTest, RoutineEndedByAnExceptionInsideANestedOneStopsItsCaller) {
  auto* n = SceneObject::Create("n")->AddComponent<Nester>();
  RoutineHandle h = n->StartRoutine(n->Outer());
  Engine::Get().RunFrames(3);
  EXPECT_EQ(g_events, (std::vector<std::string>{"inner"}));
  // Getting this far also shows that the exception did not escape from RunFrames.
  EXPECT_FALSE(h.Running());
}

}  // namespace

namespace {

TEST_F(ReentrancyTest, SceneBuilderThatLoadsAnotherSceneAtOnceLeavesOnlyThatScene) {
  // The load of "menu" happens inside the builder of "boot", so the outer LoadNow is still under
  // way when the inner one finishes.
  Scenes::Register("boot", [](Scene&) {
    SceneObject* splash = SceneObject::Create("splash");
    SceneObject::Create("logo", &splash->GetTransform());
    Scenes::LoadNow("menu");
  });
  Scenes::Register("menu", [](Scene&) { SceneObject::Create("menu")->AddComponent<Needy>(); });
  Scenes::SetBuildList({"boot", "menu"});
  Scenes::LoadNow("boot");
  // The outer load returns last but must not make its own scene active again or bring back the
  // splash tree.
  EXPECT_EQ(Scenes::Active().name, "menu");
  EXPECT_EQ(SceneObject::Find("splash"), nullptr);
  SceneObject* menu = SceneObject::Find("menu");
  ASSERT_NE(menu, nullptr);
  Engine::Get().Frame();
  // Each callback is recorded once, so the nested load did not set up the menu's component twice.
  EXPECT_EQ(g_events, (std::vector<std::string>{"start", "update", "late"}));
}

}  // namespace

namespace {

// Turns its own object off when enabled, or back on when disabled, once.
class Stubborn : public Component {
 public:
  // done is set before SetActive because that call can lead straight back into these callbacks.
  void OnEnable() override {
    if (hideOnEnable && !done) {
      done = true;
      GetObject().SetActive(false);
    }
  }
  void OnDisable() override {
    if (showOnDisable && !done) {
      done = true;
      GetObject().SetActive(true);
    }
  }
  bool hideOnEnable = false, showOnDisable = false, done = false;
};

class Witness : public Component {
 public:
  // Notes whether the object was active at the moment of creation, which is checked once creation
  // has happened.
  void OnCreate() override { createdWhileActive = GetObject().ActiveInHierarchy(); }
  bool createdWhileActive = false;
};

TEST_F(ReentrancyTest, ComponentTurningItsObjectBackLeavesEveryComponentMatchingTheObject) {
  struct Case { bool hideOnEnable; bool startActive; bool endsActive; } cases[] = {
      {true, false, false},  // activated, and the first component hides the object again
      {false, true, true},   // deactivated, and the first component shows it again
  };
  for (auto c : cases) {
    Engine::Reset();
    SceneObject* o = SceneObject::Create("panel");
    o->SetActive(false);
    // Added before the witness so that it can switch the object back before the witness has had
    // its turn.
    auto* s = o->AddComponent<Stubborn>();
    auto* w = o->AddComponent<Witness>();
    SceneObject* kid = SceneObject::Create("kid", &o->GetTransform());
    // Reaches the starting state while both flags are still off, so the component reacts only to
    // the second change.
    o->SetActive(c.startActive);
    s->hideOnEnable = !c.startActive;
    s->showOnDisable = c.startActive;
    o->SetActive(!c.startActive);
    EXPECT_EQ(o->ActiveInHierarchy(), c.endsActive);
    EXPECT_EQ(kid->ActiveInHierarchy(), c.endsActive);
    EXPECT_EQ(s->IsActiveAndEnabled(), c.endsActive);
    EXPECT_EQ(w->IsActiveAndEnabled(), c.endsActive);
    // In the first case the object is hidden again before the witness's turn, so it is never
    // created. In the second it was created when the object was first shown.
    EXPECT_EQ(internal::ComponentAccess::Created(*w), c.endsActive || c.startActive);
    if (internal::ComponentAccess::Created(*w)) {
      EXPECT_TRUE(w->createdWhileActive);
    }
  }
}

}  // namespace

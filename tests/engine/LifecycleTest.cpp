// Callback order of components through creation, activation, scene loads and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Reset.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Tween.h"

using namespace engine;

namespace {

// One log shared by all tests here, in callback order. SetUp clears it after Engine::Reset, so
// callbacks triggered by the reset do not leak into the next expected list.
std::vector<std::string> g_events;

class Probe : public Component {
 public:
  explicit Probe(std::string tag) : tag_(std::move(tag)) {}
  void OnCreate() override { Log("create"); }
  void OnEnable() override { Log("enable"); }
  void OnDisable() override { Log("disable"); }
  void OnStart() override { Log("start"); }
  void OnUpdate() override {
    if (logUpdates) Log("update");
  }
  void OnFixedStep() override {
    if (logUpdates) Log("fixed");
  }
  void OnLateUpdate() override {
    if (logUpdates) Log("late");
  }
  void OnDestroy() override { Log("destroy"); }
  // Inside Probe this name hides the engine's Log, so the callbacks above append to g_events.
  void Log(const char* what) { g_events.push_back(tag_ + ":" + what); }
  // Off by default, so per-frame callbacks stay out of tests that compare the whole log. Creation,
  // enabling, start and destruction are logged regardless.
  bool logUpdates = false;

 private:
  std::string tag_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    g_events.clear();
  }
};

using Events = std::vector<std::string>;

TEST_F(LifecycleTest, AddingToAnActiveObjectCreatesAndEnablesAtOnceAndStartsBeforeTheFirstUpdate) {
  SceneObject* o = SceneObject::Create("o");
  Probe* p = o->AddComponent<Probe>("a");
  EXPECT_EQ(g_events, (Events{"a:create", "a:enable"}));
  p->logUpdates = true;
  // 0.02 s is exactly one fixed step, which is why a single "fixed" appears, after the start and
  // before the update.
  Engine::Get().Frame(0.02f);
  EXPECT_EQ(g_events, (Events{"a:create", "a:enable", "a:start", "a:fixed", "a:update", "a:late"}));
}

TEST_F(LifecycleTest, InactiveObjectCreatesOnFirstActivationOnlyAndDeactivationDisables) {
  SceneObject* parent = SceneObject::Create("parent");
  SceneObject* child = SceneObject::Create("child", &parent->GetTransform());
  parent->SetActive(false);
  child->AddComponent<Probe>("c");
  // The child's own flag was not touched: the inactive parent alone holds back both OnCreate and
  // OnEnable.
  EXPECT_TRUE(g_events.empty());
  EXPECT_FALSE(child->ActiveInHierarchy());
  // The first activation gives create and enable. The later off and on give only disable and
  // enable, because creation happens once per component.
  parent->SetActive(true);
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(g_events, (Events{"c:create", "c:enable", "c:disable", "c:enable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndStartsWhenFirstEnabled) {
  SceneObject* o = SceneObject::Create("o");
  Probe* p = o->AddComponent<Probe>("a");
  p->SetEnabled(false);
  p->logUpdates = true;
  // The two frames of 0.005 s add up to 0.01 s, less than one fixed step of 0.02 s, so neither
  // expected list contains "fixed".
  Engine::Get().Frame(0.005f);
  EXPECT_EQ(g_events, (Events{"a:create", "a:enable", "a:disable"}));
  p->SetEnabled(true);
  Engine::Get().Frame(0.005f);
  EXPECT_EQ(g_events, (Events{"a:create", "a:enable", "a:disable", "a:enable", "a:start", "a:update", "a:late"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesGoEmpty) {
  SceneObject* o = SceneObject::Create("o");
  SceneObject* kid = SceneObject::Create("kid", &o->GetTransform());
  o->AddComponent<Probe>("a");
  kid->AddComponent<Probe>("k");
  // The raw pointers must not be used once the objects are gone. The Refs can still be tested, as
  // they turn empty.
  Ref<SceneObject> ro(o), rk(kid);
  Engine::Get().Frame();
  g_events.clear();
  SceneObject::Destroy(o);
  EXPECT_TRUE(ro);  // still there until the frame ends
  Engine::Get().Frame();
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rk);
  // Destroying the parent takes the child along. Both are disabled before either gets OnDestroy,
  // and the parent comes first in each round.
  EXPECT_EQ(g_events, (Events{"a:disable", "k:disable", "a:destroy", "k:destroy"}));
  EXPECT_EQ(Engine::Get().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, TemplateTreeGetsCreationCallbacksOnlyAfterItIsBuiltAndWired) {
  // Records whether the child reference was already set when OnCreate ran. On a plain active
  // object AddComponent calls OnCreate at once, before the builder could assign it, so the flag is
  // true only if Instantiate holds the callbacks back until the builder returns.
  struct Wired : Component {
    Ref<SceneObject> child;
    bool sawChildOnCreate = false;
    void OnCreate() override { sawChildOnCreate = static_cast<bool>(child); }
  };
  // Captured by reference and filled in when Instantiate runs the builder, so it must outlive the
  // template's use.
  Wired* made = nullptr;
  Template tpl{"wired", [&made] {
                 SceneObject* root = SceneObject::Create("root");
                 made = root->AddComponent<Wired>();
                 SceneObject* c = SceneObject::Create("child", &root->GetTransform());
                 made->child = c;
                 return root;
               }};
  SceneObject* root = Instantiate(tpl);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(made->sawChildOnCreate);
  EXPECT_TRUE(root->GetTransform().Find("child")->Object().ActiveInHierarchy());
}

TEST_F(LifecycleTest, SceneLoadReplacesObjectsButKeepsPersistentOnes) {
  Scenes::Register("first", [](Scene&) { SceneObject::Create("fromFirst")->AddComponent<Probe>("f"); });
  Scenes::Register("second", [](Scene&) { SceneObject::Create("fromSecond")->AddComponent<Probe>("s"); });
  Scenes::SetBuildList({"first", "second"});
  // Unlike Load, this switches at once, so "first" is already active when the keeper is created.
  Scenes::LoadNow("first");
  SceneObject* keeper = SceneObject::Create("keeper");
  SceneObject::KeepAcrossLoads(keeper);
  Ref<SceneObject> kept(keeper);
  Engine::Get().Frame();
  // Drops the create and enable entries of "f", leaving only what the second load causes.
  g_events.clear();
  Scenes::Load(1);
  EXPECT_EQ(Scenes::Active().name, "first");  // loads happen at the end of the frame
  Engine::Get().Frame();
  EXPECT_EQ(Scenes::Active().name, "second");
  EXPECT_EQ(Scenes::Active().buildIndex, 1);
  EXPECT_TRUE(kept);
  EXPECT_EQ(SceneObject::Find("fromFirst"), nullptr);
  EXPECT_NE(SceneObject::Find("fromSecond"), nullptr);
  // The old scene's objects are disabled and destroyed before the new scene's are created.
  EXPECT_EQ(g_events, (Events{"f:disable", "f:destroy", "s:create", "s:enable"}));
}

TEST_F(LifecycleTest, AsyncLoadFinishesOnALaterFrame) {
  Scenes::Register("a", [](Scene&) {});
  Scenes::Register("b", [](Scene&) {});
  Scenes::SetBuildList({"a", "b"});
  Scenes::LoadNow("a");
  AsyncLoad op = Scenes::LoadAsync("b");
  // The operation is still pending after one frame and the old scene stays active. It completes in
  // the second.
  Engine::Get().Frame();
  EXPECT_FALSE(op.IsDone());
  EXPECT_EQ(Scenes::Active().name, "a");
  Engine::Get().Frame();
  EXPECT_TRUE(op.IsDone());
  EXPECT_EQ(Scenes::Active().name, "b");
}

TEST_F(LifecycleTest, UnknownSceneIsLoggedAndNothingChanges) {
  Scenes::Register("a", [](Scene&) {});
  Scenes::SetBuildList({"a"});
  Scenes::LoadNow("a");
  Scenes::Load("nowhere");
  // Index 7 lies past the one-entry build list, and -1 below lies before it. Both must fail the
  // same way as an unknown name.
  Scenes::Load(7);
  AsyncLoad byName = Scenes::LoadAsync("nowhere"), byIndex = Scenes::LoadAsync(-1);
  // Nobody waits for a load that cannot happen.
  EXPECT_TRUE(byName.IsDone() && byName.Failed());
  EXPECT_TRUE(byIndex.IsDone() && byIndex.Failed());
  Engine::Get().Frame();
  EXPECT_EQ(Scenes::Active().name, "a");
  EXPECT_TRUE(Log::Contains("nowhere"));
}

TEST_F(LifecycleTest, FrameRunsPhasesInOrder) {
  struct Order : Component {
    void OnFixedStep() override { g_events.push_back("fixed"); }
    void OnUpdate() override {
      g_events.push_back("update");
      // Limits the scheduling to the first frame, so each delayed call appears once in the log.
      if (Time::FrameCount() == 1) {
        Tween::NextFrame([] { g_events.push_back("next-frame call"); }, this);
        Tween::NextFixedStep([] { g_events.push_back("next-step call"); }, this);
      }
    }
    void OnLateUpdate() override { g_events.push_back("late"); }
  };
  SceneObject::Create("o")->AddComponent<Order>();
  Engine::Get().Frame(0.02f);
  Engine::Get().Frame(0.02f);
  // Neither delayed call runs in the frame that scheduled it. In the second frame the step call
  // follows OnFixedStep, and the frame call falls between OnUpdate and OnLateUpdate.
  EXPECT_EQ(g_events, (Events{"fixed", "update", "late", "fixed", "next-step call", "update", "next-frame call", "late"}));
}

TEST_F(LifecycleTest, FixedStepsCatchUpAtMostAThirdOfASecondAndStopAtTimeScaleZero) {
  struct Counter : Component {
    int steps = 0;
    void OnFixedStep() override { ++steps; }
  };
  Counter* c = SceneObject::Create("o")->AddComponent<Counter>();
  Engine::Get().Frame(0.1f);
  // 0.1 s divided by the 0.02 s step gives 5.
  EXPECT_EQ(c->steps, 5);
  Engine::Get().Frame(2.0f);  // a long hitch catches up only a third of a second
  // The 2 s are cut to 1/3 s, and 0.333 / 0.02 is 16.7, so 16 whole steps run.
  EXPECT_EQ(c->steps, 5 + 16);
  // Real time counts the whole hitch, 0.1 + 2.0, while the scaled clock checked at the end counts
  // only 0.1 + 1/3.
  EXPECT_NEAR(Time::RealNow(), 2.1f, 1e-5f);
  Time::SetScale(0);
  Engine::Get().RunSeconds(1.f);
  // Still 5 + 16: a second at time scale zero adds no steps, and the scaled clock does not move
  // either.
  EXPECT_EQ(c->steps, 21);
  EXPECT_NEAR(Time::Now(), 0.1f + 1.f / 3.f, 1e-5f);
}

TEST_F(LifecycleTest, ResetHookPutsClassWideStateBack) {
  static int classWide = 0;
  // Static, so it is constructed once and stays alive across resets. The lambda needs no capture
  // because the variable it clears is static too.
  static const ResetHook hook{[] { classWide = 0; }};
  classWide = 42;
  Engine::Reset();
  EXPECT_EQ(classWide, 0);
}

TEST_F(LifecycleTest, FindObjectOfTypeSkipsWhatIsInactiveDisabledOrDestroyed) {
  struct Marker : Component {};
  EXPECT_EQ(SceneObject::FindObjectOfType<Marker>(), nullptr);
  SceneObject* hidden = SceneObject::Create("hidden");
  Marker* inactive = hidden->AddComponent<Marker>();
  hidden->SetActive(false);
  Marker* disabled = SceneObject::Create("off")->AddComponent<Marker>();
  disabled->SetEnabled(false);
  EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);
  // Passing true admits inactive and disabled components. Which of the two comes back is left
  // open.
  Marker* found = FindObjectOfType<Marker>(true);
  EXPECT_TRUE(found == inactive || found == disabled);
  SceneObject* live = SceneObject::Create("live");
  Marker* wanted = live->AddComponent<Marker>();
  EXPECT_EQ(FindObjectOfType<Marker>(), wanted);
  EXPECT_EQ(FindObjectOfType<Probe>(), nullptr);
  SceneObject::Destroy(live);
  // Destruction waits for the end of the frame, so one must run before the search comes up empty.
  Engine::Get().Frame();
  EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);
}

}  // namespace

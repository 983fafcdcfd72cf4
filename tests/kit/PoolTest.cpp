// Object pools: building, handing out, taking back, destroying, and surviving scene loads.
#include "kit/Pool.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Contract.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

using namespace engine;
using Tarnwick::Pool;
using Tarnwick::PoolManager;
using Tarnwick::PoolSettings;

namespace {

// Drives pools through PoolManager's static calls and reads the results back from the Pool handle,
// the objects' active flags and parents, and the log. The pooled cars carry a Probe whose
// lifecycle callbacks append to the shared g_events list, so a test can compare the exact order
// and number of callbacks. The fixture resets the engine and then empties that list before a test
// starts. The scene tests add two registered scenes and start in "Game"; there a Scenes::Load
// takes effect during the next engine frame.
std::vector<std::string> g_events;

class Probe : public Component {
 public:
  void OnCreate() override { g_events.push_back("create"); }
  void OnEnable() override { g_events.push_back("enable"); }
  void OnDisable() override { g_events.push_back("disable"); }
  void OnDestroy() override { g_events.push_back("destroy"); }
};

Template CarTemplate() {
  // The Probe sits on the root alone, so activating one car adds a single "enable", while the
  // wheel shows that children come along.
  return {"car", [] {
            SceneObject* o = SceneObject::Create("car");
            o->AddComponent<Probe>();
            SceneObject::Create("wheel", &o->GetTransform());
            return o;
          }};
}

// Pools made here share the car template, grow by default and have no container, so a test spells
// out only what it varies.
PoolSettings Settings(std::string name, int size, bool grow = true, Transform* container = nullptr) {
  return {std::move(name), CarTemplate(), size, grow, container};
}

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    // Cleared after the reset, so callbacks raised while old objects are torn down cannot show up
    // in the next test.
    g_events.clear();
  }
};

using Events = std::vector<std::string>;

TEST_F(PoolTest, AddBuildsTheInitialObjectsInactiveUnderTheContainerWithoutCallbacks) {
  SceneObject* holder = SceneObject::Create("holder");
  Pool pool = PoolManager::AddPool(Settings("Movable_1x2", 5, true, &holder->GetTransform()));
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool.Name(), "Movable_1x2");
  EXPECT_EQ(pool.Count(), 5);
  EXPECT_EQ(pool.ActiveCount(), 0);
  EXPECT_EQ(holder->GetTransform().ChildCount(), 5);
  for (SceneObject* o : pool.Objects()) {
    EXPECT_FALSE(o->ActiveSelf());
    EXPECT_EQ(o->GetTransform().Parent(), &holder->GetTransform());
    EXPECT_EQ(o->GetTransform().ChildCount(), 1);  // the whole template tree
  }
  // OnCreate waits for the first activation, so five inactive cars leave the list empty.
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(PoolManager::GetPool("Movable_1x2"), pool);
  // An unknown name gives an empty handle that tests false.
  EXPECT_FALSE(PoolManager::GetPool("Movable_2x2"));
}

TEST_F(PoolTest, TakingActivatesCreatingOnlyTheFirstTimeAndHandsOutDistinctObjects) {
  Pool pool = PoolManager::AddPool(Settings("coins", 2));
  SceneObject* a = PoolManager::TakeObject(pool);
  SceneObject* b = PoolManager::TakeObject(pool);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->ActiveInHierarchy());
  EXPECT_TRUE(a->GetTransform().Find("wheel")->Object().ActiveInHierarchy());
  // Each take runs create and then enable for its own object before the next take starts.
  EXPECT_EQ(g_events, (Events{"create", "enable", "create", "enable"}));
  g_events.clear();

  // An object deactivated by its user is back in the pool and is handed out again.
  a->SetActive(false);
  // With b still out, a is the only free object of the two, so getting it back proves reuse rather
  // than growth.
  EXPECT_EQ(PoolManager::TakeObject(pool), a);
  // The "disable" comes from SetActive(false) and the "enable" from the second take; "create" does
  // not run again.
  EXPECT_EQ(g_events, (Events{"disable", "enable"}));
  EXPECT_EQ(pool.Count(), 2);
  EXPECT_EQ(pool.ActiveCount(), 2);
}

TEST_F(PoolTest, AnExhaustedPoolGrowsOnlyWhenAllowed) {
  Pool growing = PoolManager::AddPool(Settings("Movable_1x2", 5));
  std::set<SceneObject*> taken;
  // Five cars exist at the start, so takes six and seven must build new ones. The set drops
  // duplicates, so a size of 7 means seven different results; a null would count as one of them,
  // hence the separate check below.
  for (int i = 0; i < 7; ++i) taken.insert(PoolManager::TakeObject(growing));
  EXPECT_EQ(taken.size(), 7u);
  EXPECT_FALSE(taken.count(nullptr));
  EXPECT_EQ(growing.Count(), 7);

  Pool fixed = PoolManager::AddPool(Settings("fixed", 1, false));
  ASSERT_TRUE(PoolManager::TakeObject(fixed));
  // A full pool that may not grow answers with null and a log line, and its count stays at 1.
  EXPECT_EQ(PoolManager::TakeObject(fixed), nullptr);
  EXPECT_TRUE(Log::Contains("Pool 'fixed' has no free object"));
  EXPECT_EQ(fixed.Count(), 1);
}

TEST_F(PoolTest, TakingUnderAParentAndReturningAllKeepsOrResetsTheParent) {
  SceneObject* holder = SceneObject::Create("holder");
  SceneObject* page = SceneObject::Create("page");
  // The offset tells kept local values from a kept world position: a car at local x 0 lands at 100
  // under the page, but would stay at 0 if its world position were preserved.
  page->GetTransform().SetLocalPosition({100, 0, 0});
  struct Case {
    bool resetParent;
    Transform* container;
    Transform* expectedParent;
  };
  // The tile is taken out to the page. Without a reset it stays there after the return; with one
  // it goes to the container, or to no parent when the container is null.
  for (Case c : {Case{false, &holder->GetTransform(), &page->GetTransform()},
                 Case{true, &holder->GetTransform(), &holder->GetTransform()},
                 Case{true, nullptr, nullptr}}) {
    SCOPED_TRACE(testing::Message() << "resetParent " << c.resetParent << ", container " << c.container);
    Pool pool = PoolManager::AddPool(Settings("StoreItem", 2, true, c.container));
    SceneObject* tile = PoolManager::TakeObject(pool, &page->GetTransform());
    SceneObject* loose = PoolManager::TakeObject(pool);
    ASSERT_TRUE(tile && loose);
    EXPECT_EQ(tile->GetTransform().Parent(), &page->GetTransform());
    EXPECT_FLOAT_EQ(tile->GetTransform().Position().x, 100.f);  // local values kept
    EXPECT_EQ(loose->GetTransform().Parent(), c.container);

    PoolManager::ReturnAllObjects(pool, c.resetParent);
    EXPECT_EQ(pool.ActiveCount(), 0);
    EXPECT_FALSE(tile->ActiveSelf());
    EXPECT_EQ(tile->GetTransform().Parent(), c.expectedParent);
    // The loose object never left the container, so its parent is the same whether or not parents
    // are reset.
    EXPECT_EQ(loose->GetTransform().Parent(), c.container);
    // Both are free again; no new object is built for them.
    EXPECT_TRUE(PoolManager::TakeObject(pool) && PoolManager::TakeObject(pool));
    EXPECT_EQ(pool.Count(), 2);
    // Each case adds a pool under the same name, so the old one has to go first; the frame then
    // frees its objects.
    PoolManager::DestroyPool(pool);
    Engine::Get().Frame();
  }
}

TEST_F(PoolTest, DestroyingAPoolRemovesItsObjectsAndFreesTheName) {
  Pool pool = PoolManager::AddPool(Settings("Obstacle_0", 3));
  // A Ref turns false once its object is freed, so it can still be asked after the frame where a
  // raw pointer would dangle.
  Ref<SceneObject> inUse(PoolManager::TakeObject(pool));
  std::vector<Ref<SceneObject>> all;
  // Collected before the pool is destroyed, because afterwards the handle reports no objects.
  for (SceneObject* o : pool.Objects()) all.emplace_back(o);
  g_events.clear();

  PoolManager::DestroyPool(pool);
  // Gone from play at once, freed at the end of the frame.
  EXPECT_FALSE(inUse->ActiveInHierarchy());
  // Three objects go but only one was active, so there is one "disable".
  EXPECT_EQ(g_events, (Events{"disable"}));
  EXPECT_FALSE(pool);
  EXPECT_EQ(pool.Count(), 0);
  EXPECT_FALSE(PoolManager::GetPool("Obstacle_0"));
  EXPECT_EQ(PoolManager::TakeObject(pool), nullptr);
  Engine::Get().Frame();
  for (auto& r : all) EXPECT_FALSE(r);
  EXPECT_EQ(g_events, (Events{"disable", "destroy"}));  // never-taken objects were never created

  // Emptied so that the last check speaks only for adding the name again.
  Log::Clear();
  Pool again = PoolManager::AddPool(Settings("Obstacle_0", 3));
  EXPECT_TRUE(again);
  EXPECT_EQ(again.Count(), 3);
  EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(PoolTest, AddingATakenNameIsAContractBreachThatGivesTheExistingPoolUnchanged) {
  Pool first = PoolManager::AddPool(Settings("Movable_1x2", 5));
  // Its objects have a different name, so a taken object tells which template the pool builds
  // from.
  Template other{"other", [] { return SceneObject::Create("other"); }};
#if ENGINE_CONTRACTS_FATAL
  // A fatal contract ends the process, so the call runs inside a death test that matches the
  // message.
  EXPECT_DEATH(PoolManager::AddPool({"Movable_1x2", other, 2, true, nullptr}), "Pool 'Movable_1x2' already exists");
#else
  // The second call asks for two "other" objects; the count of 5 and the name "car" below show
  // that neither setting was applied.
  Pool second = PoolManager::AddPool({"Movable_1x2", other, 2, true, nullptr});
  EXPECT_EQ(second, first);
  EXPECT_TRUE(Log::Contains("Pool 'Movable_1x2' already exists"));
  EXPECT_EQ(first.Count(), 5);
  EXPECT_EQ(PoolManager::TakeObject(second)->Name(), "car");
  EXPECT_EQ(PoolManager::PoolCount(), 1);
#endif
}

TEST_F(PoolTest, PoolsWithoutANameOrSomethingToBuildAreRefused) {
  EXPECT_FALSE(PoolManager::AddPool({"", CarTemplate(), 1, true, nullptr}));
  EXPECT_TRUE(Log::Contains("Pool without a name"));
  EXPECT_FALSE(PoolManager::AddPool({"empty", Template{"hollow", nullptr}, 1, true, nullptr}));
  EXPECT_TRUE(Log::Contains("Pool 'empty' refused: template 'hollow'"));
  // This template does have a builder, so the refusal can only come from running it and getting
  // null.
  EXPECT_FALSE(PoolManager::AddPool({"nothing", Template{"null", [] { return (SceneObject*)nullptr; }}, 2, true, nullptr}));
  // None of the three refusals leaves an entry behind.
  EXPECT_EQ(PoolManager::PoolCount(), 0);
}

class PoolSceneTest : public PoolTest {
 protected:
  // The base set-up runs first so the scenes are registered and loaded on a fresh engine. LoadNow
  // needs no frame, so a test body already starts inside "Game".
  void SetUp() override {
    PoolTest::SetUp();
    Scenes::Register("Game", [](Scene&) {});
    Scenes::Register("mainmenu", [](Scene&) {});
    Scenes::SetBuildList({"mainmenu", "Game"});
    Scenes::LoadNow("Game");
  }
};

TEST_F(PoolSceneTest, AScenePoolGoesWithItsSceneAndItsNameIsFreeOnTheNextVisit) {
  Pool pool = PoolManager::AddPool(Settings("Obstacle_0", 5));
  Ref<SceneObject> taken(PoolManager::TakeObject(pool));
  Scenes::Load("mainmenu");
  Engine::Get().Frame();
  EXPECT_FALSE(taken);
  EXPECT_FALSE(pool);
  // A handle whose pool has gone yields null, the same as after DestroyPool.
  EXPECT_EQ(PoolManager::TakeObject(pool), nullptr);
  Scenes::Load("Game");
  Engine::Get().Frame();

  Log::Clear();
  Pool fresh = PoolManager::AddPool(Settings("Obstacle_0", 5));
  EXPECT_FALSE(Log::Contains("already exists"));
  EXPECT_EQ(fresh.Count(), 5);
  EXPECT_EQ(PoolManager::PoolCount(), 1);
}

TEST_F(PoolSceneTest, AKeptPoolForgetsObjectsDestroyedWithTheSceneAndBuildsThemAgain) {
  SceneObject* holder = SceneObject::Create("holder");
  // The pool under this kept holder outlives the scene, unlike the pool without a container in the
  // test above.
  SceneObject::KeepAcrossLoads(holder);
  Pool pool = PoolManager::AddPool(Settings("Coin UI", 2, false, &holder->GetTransform()));
  SceneObject* page = SceneObject::Create("page");
  // One object moves under the page, which is not kept, and the other stays under the holder, so
  // the load destroys exactly one of the two.
  Ref<SceneObject> placed(PoolManager::TakeObject(pool, &page->GetTransform()));
  Ref<SceneObject> kept(PoolManager::TakeObject(pool));
  Scenes::Load("mainmenu");
  Engine::Get().Frame();

  ASSERT_TRUE(pool);
  EXPECT_FALSE(placed);  // went with the page
  EXPECT_TRUE(kept);
  EXPECT_EQ(pool.Count(), 1);
  kept->SetActive(false);
  // Refilled to its initial size even though it may not grow past it.
  SceneObject* a = PoolManager::TakeObject(pool);
  SceneObject* b = PoolManager::TakeObject(pool);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.Count(), 2);
  EXPECT_EQ(PoolManager::TakeObject(pool), nullptr);
}

TEST_F(PoolTest, EngineResetForgetsEveryPool) {
  PoolManager::AddPool(Settings("coins", 3));
  Engine::Reset();
  EXPECT_EQ(PoolManager::PoolCount(), 0);
  EXPECT_FALSE(PoolManager::GetPool("coins"));
  // Pooled objects count as engine objects even while inactive, so zero shows that they went too.
  EXPECT_EQ(Engine::Get().ObjectCount(), 0u);
}

}  // namespace

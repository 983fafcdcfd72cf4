// The referee on the driven car, on the fixture levels (1: a wall across the road, 2: a round
// marker on the road; every level is fenced).
#include <gtest/gtest.h>

#include "content/DrivingTemplates.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/Render.h"
#include "tests/driving/DrivingTestScene.h"

namespace {

using namespace driving_test;

// Checks how the referee judges contacts, in two ways. Some tests drive the car with held keys
// until a contact registers, which covers the whole path from input to counter; others pass a
// scene object straight to Judge, which leaves out the driving and fixes the order of contacts.
// Either way a level is loaded first, since the helpers look objects up in the current scene.
// Results are read from the hit count, the counter text, the frozen state, the panel and the
// materials, often after running just past a delay.
class Referee_ : public DrivingScene {
 protected:
  // Drives into the wall ahead, then backs off it.
  void BumpTheWall() {
    Key("up", true);
    // The count is captured before the car moves, so the wait ends on a new hit, whatever earlier
    // bumps left there.
    ASSERT_TRUE(RunUntil([&, before = Referee()->Colll] { return Referee()->Colll > before; }, 6.f)) << "no hit";
    Key("up", false);
    if (Frozen()) return;
    // Backing off and then braking gives the next call a gap to drive across, so its contact is a
    // separate hit.
    Hold("down", 1.2f);
    Hold("space", 0.5f);
  }
  static engine::SceneObject* Wall() {
    // The name alone is not enough to pick the wall across the road; its z of -9 does, within
    // 0.01.
    for (engine::Transform* t : gm()->Levels[1]->GetTransform().Children())
      if (t->Object().Name() == "Wall" && std::fabs(t->Position().z + 9.f) < 0.01f) return &t->Object();
    return nullptr;
  }
  static engine::SceneObject* Post() { return engine::SceneObject::FindWithTag("round"); }
  static std::shared_ptr<engine::Material> MaterialOf(engine::SceneObject* o) {
    // Comparing the returned pointers tests for the same material object, not merely an equal
    // colour.
    return o->GetComponent<engine::MeshRenderer>()->SharedMaterial(0);
  }
};

TEST_F(Referee_, TwoHitsCountAndTheThirdFailsAndFreezesTheCarShortlyAfter) {
  Load(1);
  BumpTheWall();
  EXPECT_EQ(Counter(), "1/3");
  BumpTheWall();
  EXPECT_EQ(Counter(), "2/3");
  EXPECT_FALSE(Frozen());
  EXPECT_EQ(Panel(), "none");
  EXPECT_FALSE(gm()->ADloadingPanel->ActiveSelf());

  Key("up", true);
  // Stopping as the third hit is counted lets the next checks see the moment before the freeze.
  // The key stays down, so the car freezes under a held pedal.
  ASSERT_TRUE(RunUntil([] { return Referee()->Colll == 3; }, 6.f));
  EXPECT_EQ(Counter(), "3/3");
  EXPECT_FALSE(Frozen()) << "the freeze waits 0.05 s";
  EXPECT_TRUE(gm()->ADloadingPanel->ActiveSelf()) << "the fail sequence starts at once";
  Run(0.06f);
  EXPECT_TRUE(Frozen());
  Run(2.f);
  EXPECT_EQ(Panel(), "fail");
  EXPECT_EQ(engine::Time::Scale(), 1.f);
  Key("up", false);
}

TEST_F(Referee_, HitsPastTheThirdKeepTheCounterAtThree) {
  Load(1);
  Col* col = Referee();
  // No time passes between these calls, so the cap of 3 holds even before the delayed freeze.
  for (int i = 0; i < 5; ++i) col->Judge(*Wall());
  EXPECT_EQ(col->Colll, 3);
  EXPECT_EQ(Counter(), "3/3");
}

TEST_F(Referee_, ARoundMarkerFailsAtOnceWithoutCounting) {
  Load(2);
  Key("up", true);
  // A marker leaves the counter at 0/3, so the wait watches the panel that opens when the level
  // fails.
  ASSERT_TRUE(RunUntil([] { return gm()->ADloadingPanel->ActiveSelf(); }, 6.f)) << "never reached the marker";
  Key("up", false);
  EXPECT_TRUE(engine::Log::Contains("hello1"));
  EXPECT_EQ(Counter(), "0/3");
  EXPECT_EQ(Referee()->parkk.Get(), Post());
  EXPECT_EQ(content::RoundMarkerMaterial()->GetMainColor(), (engine::Color{1, 0, 0, 1}));
  EXPECT_FALSE(Post()->GetTransform().Parent()->Object().GetComponent<engine::Animator>()->Enabled());
  Run(0.06f);
  EXPECT_TRUE(Frozen());
  Run(2.f);
  EXPECT_EQ(Panel(), "fail");
}

TEST_F(Referee_, TheSpotFreezesAtOnceAndAnObstacleDoesNot) {
  Load(1);
  Referee()->Judge(*Wall());
  EXPECT_FALSE(Frozen());
  // No time is run after this call, so the freeze has to come from Judge itself; the counter keeps
  // the wall's one hit.
  Referee()->Judge(gm()->finishpoint[1]->GetTransform().Find("Finish")->Object());
  EXPECT_TRUE(Frozen());
  EXPECT_EQ(Counter(), "1/3");
}

TEST_F(Referee_, TheFailPanelNamesWhatEndedTheLevel) {
  struct Case {
    const char* name;
    int bumps;  // into the fence, before the post if there is one
    bool post;
    const char* reason;
  };
  // The first cause to end the level gives the reason: after two bumps the post still decides,
  // after three it comes too late to change the text.
  const Case cases[] = {
      {"three bumps", 3, false, "That was your third bump."},
      {"a red post", 0, true, "You touched a red post."},
      {"a red post after two bumps", 2, true, "You touched a red post."},
      {"a red post after the third bump", 3, true, "That was your third bump."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(2);
    engine::SceneObject* fence = &gm()->Levels[2]->GetTransform().Find("Wall")->Object();
    for (int i = 0; i < c.bumps; ++i) Referee()->Judge(*fence);
    if (c.post) Referee()->Judge(*Post());
    Run(2.1f);
    ASSERT_EQ(Panel(), "fail");
    EXPECT_EQ(gm()->FailReason->GetText(), c.reason);
  }
}

TEST_F(Referee_, UntaggedThingsAreIgnored) {
  Load(1);
  Referee()->Judge(*engine::SceneObject::Find("Ground"));
  // A full second leaves room for a delayed freeze or panel to show up.
  Run(1.f);
  EXPECT_EQ(Counter(), "0/3");
  EXPECT_FALSE(Frozen());
  EXPECT_FALSE(gm()->ADloadingPanel->ActiveSelf());
}

TEST_F(Referee_, AHitObstacleBlinksEveryQuarterSecondAndStopsWhileTimeStands) {
  Load(1);
  engine::SceneObject* wall = Wall();
  // Taken before the hit, because Judge swaps the material at once.
  const auto own = MaterialOf(wall);
  Referee()->Judge(*wall);
  EXPECT_EQ(MaterialOf(wall), content::DrivingHitMaterial());
  // Swaps fall at 0.25 s steps, so the samples at 0.26 s and 0.51 s sit just past the first and
  // second.
  Run(0.26f);
  EXPECT_EQ(MaterialOf(wall), own);
  Run(0.25f);
  EXPECT_EQ(MaterialOf(wall), content::DrivingHitMaterial());
  engine::Time::SetScale(0);
  // At normal speed this second would hold four swaps.
  Run(1.f);
  EXPECT_EQ(MaterialOf(wall), content::DrivingHitMaterial());
  engine::Time::SetScale(1);
  Run(0.25f);
  EXPECT_EQ(MaterialOf(wall), own);
}

TEST_F(Referee_, TheRoundMaterialKeepsItsLastColourAcrossAReload) {
  Load(2);
  Referee()->Judge(*Post());
  // The blink is red for the first quarter second, white for the next.
  Run(0.3f);
  const engine::Color white{1, 1, 1, 1};
  ASSERT_EQ(content::RoundMarkerMaterial()->GetMainColor(), white);
  Run(0.25f);
  // At 0.55 s the blink is in its third quarter, no longer white. The colour lives on the shared
  // material, so the reloaded marker shows it again.
  const engine::Color last = content::RoundMarkerMaterial()->GetMainColor();
  EXPECT_NE(last, white);
  Load(2);
  EXPECT_EQ(MaterialOf(Post()), content::RoundMarkerMaterial());
  EXPECT_EQ(content::RoundMarkerMaterial()->GetMainColor(), last);
  EXPECT_EQ(Counter(), "0/3");
}

TEST_F(Referee_, DestructRemovesItsPanel) {
  Load(0);
  // Without this check the final lookup would also pass on a level that never had the panel.
  ASSERT_NE(engine::SceneObject::Find("TipPanel"), nullptr);
  ASSERT_TRUE(engine::ui::PressButton("DestroyCurrentPanel"));
  engine::Engine::Get().RunFrames(1);
  EXPECT_EQ(engine::SceneObject::Find("TipPanel"), nullptr);
}

}  // namespace

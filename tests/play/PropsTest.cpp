// The environment props: tap windows, the order of the arrow animations, the falling sign, and the
// idle flicker and sway.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "src/puzzle/play/ArrowSign.h"
#include "src/puzzle/play/BuildingSign.h"
#include "src/puzzle/play/TrafficLight.h"

using engine::Animator;
using engine::Engine;
using engine::SceneObject;

namespace {

class Props : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }

  // A prop on an animator with no state machine, so fired triggers stay set for the test to read.
  template <class P>
  P* Make() {
    SceneObject* o = SceneObject::Create("prop");
    animator = o->AddComponent<Animator>();
    return o->AddComponent<P>();
  }

  // Whether the trigger was fired since the last look.
  bool Fired(const char* trigger) {
    const int id = Animator::StringToHash(trigger);
    const bool set = animator->IsTriggerSet(id);
    animator->ResetTrigger(id);
    return set;
  }

  Animator* animator = nullptr;
};

}  // namespace

TEST_F(Props, TrafficLightTakesOneTapPerTwoSecondsAndASkippedTapDoesNotRestartTheWindow) {
  TrafficLight* light = Make<TrafficLight>();
  Engine::Get().RunSeconds(0.5f);
  light->Tap();  // the window starts when the light is made
  EXPECT_FALSE(Fired("Tap Rotation Trigger"));
  Engine::Get().RunSeconds(2.f);
  light->Tap();
  EXPECT_TRUE(Fired("Tap Rotation Trigger"));
  Engine::Get().RunSeconds(1.5f);
  light->Tap();  // 1.5 s after the first
  EXPECT_FALSE(Fired("Tap Rotation Trigger"));
  Engine::Get().RunSeconds(0.6f);
  light->Tap();  // 2.1 s after the first
  EXPECT_TRUE(Fired("Tap Rotation Trigger"));
}

TEST_F(Props, ATapHoldsOffTheTrafficLightsIdleSwayForTwoSeconds) {
  TrafficLight* light = Make<TrafficLight>();
  Engine::Get().RunSeconds(9.5f);
  light->Tap();
  Engine::Get().RunSeconds(1.9f);  // past the 10 s of the sway, but within 2 s of the tap
  EXPECT_EQ(light->lastTimeSlightRotation, 0.f);
  Engine::Get().RunSeconds(0.2f);
  EXPECT_NEAR(light->lastTimeSlightRotation, 11.5f, 0.02f);
}

TEST_F(Props, TrafficLightLampFlickersOffForOneSecond) {
  engine::Random::Seed(7);
  TrafficLight* light = Make<TrafficLight>();
  std::vector<SceneObject*> lit, gray;
  for (const char* name : {"top", "middle", "bottom"}) {
    lit.push_back(SceneObject::Create(std::string(name) + "Colored", &light->GetTransform()));
    gray.push_back(SceneObject::Create(std::string(name) + "Gray", &light->GetTransform()));
    gray.back()->SetActive(false);
  }
  light->topColoredLight = lit[0], light->middleColoredLight = lit[1], light->bottomColoredLight = lit[2];
  light->topGrayLight = gray[0], light->middleGrayLight = gray[1], light->bottomGrayLight = gray[2];

  auto off = [&] {
    int n = 0;
    for (int i = 0; i < 3; ++i) n += !lit[i]->ActiveSelf() && gray[i]->ActiveSelf();
    return n;
  };
  // A chance every 5 s, taken half of the time: within 100 s one lamp goes off.
  float waited = 0;
  while (off() == 0 && waited < 100) {
    Engine::Get().RunSeconds(0.1f);
    waited += 0.1f;
  }
  ASSERT_EQ(off(), 1);
  Engine::Get().RunSeconds(0.8f);
  EXPECT_EQ(off(), 1);
  Engine::Get().RunSeconds(0.3f);
  EXPECT_EQ(off(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(gray[i]->ActiveSelf());
}

TEST_F(Props, ArrowSignPlaysTheFourTopArrowsInTurn) {
  ArrowSign* sign = Make<ArrowSign>();
  const char* order[] = {"Top Arrow First Trigger", "Top Arrow Second Trigger", "Top Arrow Third Trigger",
                         "Top Arrow Fourth Trigger", "Top Arrow First Trigger"};
  for (const char* expected : order) {
    Engine::Get().RunSeconds(2.1f);
    sign->Tap();
    EXPECT_TRUE(Fired(expected)) << expected;
  }
}

TEST_F(Props, ArrowSignNeedsOneSecondBetweenTheMiddleTapsAndTwoAroundThem) {
  ArrowSign* sign = Make<ArrowSign>();
  Engine::Get().RunSeconds(2.1f);
  sign->Tap();
  EXPECT_TRUE(Fired("Top Arrow First Trigger"));
  Engine::Get().RunSeconds(1.5f);
  sign->Tap();  // state 1 needs 1 s
  EXPECT_TRUE(Fired("Top Arrow Second Trigger"));
  Engine::Get().RunSeconds(1.5f);
  sign->Tap();
  EXPECT_TRUE(Fired("Top Arrow Third Trigger"));
  Engine::Get().RunSeconds(1.5f);
  sign->Tap();  // state 3 needs 2 s
  EXPECT_FALSE(Fired("Top Arrow Fourth Trigger"));
  Engine::Get().RunSeconds(0.6f);
  sign->Tap();
  EXPECT_TRUE(Fired("Top Arrow Fourth Trigger"));
  Engine::Get().RunSeconds(1.5f);
  sign->Tap();  // state 0 needs 2 s
  EXPECT_FALSE(Fired("Top Arrow First Trigger"));
}

TEST_F(Props, BuildingSignFallsOnTheFirstTapOnly) {
  BuildingSign* sign = Make<BuildingSign>();
  sign->Tap();
  EXPECT_TRUE(Fired("Has Fallen Trigger"));
  Engine::Get().RunSeconds(3.f);
  sign->Tap();
  EXPECT_FALSE(Fired("Has Fallen Trigger"));
  EXPECT_TRUE(sign->hasFallen);
}

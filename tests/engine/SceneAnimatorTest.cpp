// Animation state machines: triggers pick clips, clips pose the object and its children, and
// clips that end hand over to the next state.
#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

using namespace engine;

namespace {

// Drives a small state machine on a sign with a lamp as its child and checks the poses its clips
// produce. SetUp builds two clips and wires them into a controller: a trigger leads from Idle to
// Hit, the end of Hit leads back to Idle, and another trigger leads to Fallen from any state. The
// tests set triggers, advance frames of chosen lengths, and read the state name, the transforms
// and the active flag.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    sign = SceneObject::Create("sign");
    lamp = SceneObject::Create("lamp", &sign->GetTransform());

    auto hit = std::make_shared<AnimationClip>();
    hit->name = "Hit";
    hit->length = 0.5f;
    hit->Add("", AnimatedProperty::LocalEulerAngles, {{0, {0, 0, 0}}, {0.25f, {0, 0, 20}}, {0.5f, {0, 0, 0}}});
    auto fall = std::make_shared<AnimationClip>();
    fall->name = "Fall";
    fall->length = 1.f;
    // Linear from 0 to -2 over one second, so a quarter of a second in, y is -0.5.
    fall->Add("", AnimatedProperty::LocalPosition, {{0, {0, 0, 0}}, {1, {0, -2, 0}}});
    // The x component carries the flag: 1 keeps the lamp active, and from 0.5 s on 0 switches it
    // off.
    fall->Add("lamp", AnimatedProperty::Active, {{0, {1, 0, 0}}, {0.5f, {0, 0, 0}}});

    auto controller = std::make_shared<AnimatorController>();
    int idle = controller->AddState("Idle");
    int hitState = controller->AddState("Hit", hit);
    int fallen = controller->AddState("Fallen", fall);
    controller->SetDefaultState(idle);
    controller->AddTriggerTransition(idle, hitState, "Collided Trigger");
    controller->AddExitTransition(hitState, idle);
    // Fallen gets no exit transition, so the object stays in its last pose once the clip is over.
    controller->AddTriggerTransitionFromAny(fallen, "Has Fallen Trigger");
    animator = sign->AddComponent<Animator>();
    animator->SetController(controller);
  }

  SceneObject* sign = nullptr;
  SceneObject* lamp = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TriggerPlaysItsClipAndTheClipHandsBackAtItsEnd) {
  static const int collided = Animator::StringToHash("Collided Trigger");
  EXPECT_EQ(animator->CurrentStateName(), "Idle");
  animator->SetTrigger(collided);
  // The same frame takes the transition and plays 0.125 s of the clip, halfway to the 20 degree
  // key at 0.25 s, hence 10.
  Engine::Get().Frame(0.125f);
  EXPECT_EQ(animator->CurrentStateName(), "Hit");
  EXPECT_NEAR(sign->GetTransform().LocalEulerAngles().z, 10.f, 1e-3f);
  EXPECT_FALSE(animator->IsTriggerSet(collided));  // used up
  Engine::Get().Frame(0.125f);
  EXPECT_NEAR(sign->GetTransform().LocalEulerAngles().z, 20.f, 1e-3f);
  // Brings the total to 0.625 s, past the 0.5 s clip, so the exit transition has been taken.
  Engine::Get().RunFrames(3, 0.125f);
  EXPECT_EQ(animator->CurrentStateName(), "Idle");
  EXPECT_NEAR(sign->GetTransform().LocalEulerAngles().z, 0.f, 1e-3f);
  EXPECT_FALSE(animator->IsTriggerSet(collided));
}

TEST_F(AnimatorTest, OnlyTheNamedTriggerMovesAndAnyStateTransitionsReachChildren) {
  animator->SetTrigger(Animator::StringToHash("Collided 90 Degrees Trigger"));  // no transition uses it
  Engine::Get().RunFrames(2, 0.1f);
  EXPECT_EQ(animator->CurrentStateName(), "Idle");

  animator->SetTrigger("Has Fallen Trigger");
  Engine::Get().Frame(0.25f);
  EXPECT_EQ(animator->CurrentStateName(), "Fallen");
  EXPECT_NEAR(sign->GetTransform().LocalPosition().y, -0.5f, 1e-4f);
  EXPECT_TRUE(lamp->ActiveSelf());
  // Reaches exactly 1 s, the clip's last key, with the lamp's switch at 0.5 s already passed.
  Engine::Get().RunFrames(3, 0.25f);
  EXPECT_NEAR(sign->GetTransform().LocalPosition().y, -2.f, 1e-4f);
  EXPECT_FALSE(lamp->ActiveSelf());
  EXPECT_EQ(Animator::StringToHash("Has Fallen Trigger"), Animator::StringToHash("Has Fallen Trigger"));
}

}  // namespace

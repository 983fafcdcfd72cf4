/*
 * Checks three small interface components on bare objects, without loading any of the app's
 * scenes. A timer hides its object, a marker follows the chosen button, and a panel slides in from
 * a screen edge. The tests build the objects by hand, set the component's fields, and then step
 * the engine by seconds or by single frames. Fields that matter when an object appears are set
 * while it is inactive.
 */
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "src/shell/MainMenu.h"
#include "src/shell/SetMeFalse.h"
#include "src/shell/StickWithItUI.h"
#include "src/shell/UI_SlideIn.h"

using engine::SceneObject;

namespace {

class SmallBehaviours : public ::testing::Test {
 protected:
  void SetUp() override {
    // The slide distances below come from this size: 1920 for the sides, 1080 for top and bottom.
    engine::Engine::Reset();
    engine::Screen::SetSize(1920, 1080);
  }
  static void Run(float s) { engine::Engine::Get().RunSeconds(s); }
};

TEST_F(SmallBehaviours, AnObjectShownAgainWaitsTheFullTimeAgain) {
  SceneObject* notice = SceneObject::Create("Notice");
  notice->SetActive(false);
  notice->AddComponent<SetMeFalse>()->timer = 1.f;
  notice->SetActive(true);
  Run(0.7f);
  notice->SetActive(false);
  notice->SetActive(true);
  // The notice has now been up for 1.4 s in all but only 0.7 s since it was shown again. The last
  // 0.4 s bring that to 1.1 s, past the timer of 1 s.
  Run(0.7f);
  EXPECT_TRUE(notice->ActiveSelf()) << "the first wait was cancelled";
  Run(0.4f);
  EXPECT_FALSE(notice->ActiveSelf());
}

TEST_F(SmallBehaviours, TheMarkerWaitsForAChoiceThenFollowsIt) {
  auto* menu = SceneObject::Create("Menu")->AddComponent<MainMenu>();
  SceneObject* a = SceneObject::Create("A");
  SceneObject* b = SceneObject::Create("B");
  a->GetTransform().SetPosition({-5, 0, 0});
  b->GetTransform().SetPosition({5, 0, 0});
  menu->Buttonslist = {engine::Ref<SceneObject>(a), engine::Ref<SceneObject>(b)};
  SceneObject* marker = SceneObject::Create("Marker");
  auto* stick = marker->AddComponent<StickWithItUI>();
  stick->target = engine::Ref<SceneObject>(a);
  StickWithItUI::IsClicked = true;  // left over from a previous menu
  SceneObject::Create("Menu2")->AddComponent<MainMenu>();  // a new menu clears it
  Run(0.5f);
  // The target is already set and lies at -5, but with the click flag cleared the marker stays at
  // 0.
  EXPECT_EQ(marker->GetTransform().Position().x, 0.f);

  // Choosing a and then b shows that the earlier choice shrinks back to its normal size.
  stick->setTarget(a);
  stick->setTarget(b);
  EXPECT_FLOAT_EQ(a->GetTransform().LocalScale().x, 1.f);
  EXPECT_FLOAT_EQ(b->GetTransform().LocalScale().x, 1.1f);
  Run(1.f);
  EXPECT_EQ(marker->GetTransform().Position().x, 5.f) << "snapped exactly once close";
  EXPECT_NEAR(marker->GetTransform().LocalScale().x, 1.1f, 0.01f) << "grown towards the chosen button until it arrived";
}

TEST_F(SmallBehaviours, SlideInPanels) {
  SceneObject* canvas = engine::ui::CreateCanvas("Canvas", {1920, 1080});
  // Builds the panel inactive and activates it last, so the slide starts with the type and speed
  // already set.
  auto make = [&](UI_SlideIn::SlideType type, float smooth) {
    SceneObject* panel = engine::ui::CreateElement("Panel", &canvas->GetTransform(), {400, 300});
    engine::ui::RectOf(*panel)->SetAnchoredPosition({100, 50});
    panel->SetActive(false);
    auto* slide = panel->AddComponent<UI_SlideIn>();
    slide->slideType = type;
    slide->smooth = smooth;
    panel->SetActive(true);
    return slide;
  };
  UI_SlideIn* left = make(UI_SlideIn::SlideType::FromLeft, 0.2f);
  // Starts one canvas width left of its resting place: 100 - 1920 = -1820.
  EXPECT_FLOAT_EQ(left->rectObject->AnchoredPosition().x, 100.f - 1920.f);
  EXPECT_FLOAT_EQ(left->rectObject->AnchoredPosition().y, 50.f);
  UI_SlideIn* stuck = make(UI_SlideIn::SlideType::FromBottom, 0.f);
  Run(2.f);
  EXPECT_NEAR(left->rectObject->AnchoredPosition().x, 100.f, 0.01f);
  EXPECT_FLOAT_EQ(stuck->rectObject->AnchoredPosition().y, 50.f - 1080.f) << "smooth 0 never arrives";

  UI_SlideIn* top = make(UI_SlideIn::SlideType::FromTop, 0.3f);
  Run(1.f);
  top->CloseWindow();
  left->CloseWindow();
  Run(1.f);
  // An upward close ends a quarter of a screen above the top: 1.25 * 1080 = 1350.
  EXPECT_NEAR(top->rectObject->AnchoredPosition().y, 1.25f * 1080, 0.5f);
  EXPECT_NEAR(left->rectObject->AnchoredPosition().x, 100.f, 0.01f) << "sideways panels do not close upwards";

  // The same second of sliding at 30 and at 120 frames a second ends in the same place.
  UI_SlideIn* slow = make(UI_SlideIn::SlideType::FromLeft, 0.1f);
  // 30 frames of 1/30 s and 120 frames of 1/120 s are both one second, so the two panels may
  // differ only by rounding in the steps.
  for (int i = 0; i < 30; ++i) engine::Engine::Get().Frame(1.f / 30);
  const float slowAt = slow->rectObject->AnchoredPosition().x;
  UI_SlideIn* fast = make(UI_SlideIn::SlideType::FromLeft, 0.1f);
  for (int i = 0; i < 120; ++i) engine::Engine::Get().Frame(1.f / 120);
  EXPECT_LT(slowAt, 90.f) << "still on its way after a second";
  EXPECT_NEAR(fast->rectObject->AnchoredPosition().x, slowAt, 1.f);
}

}  // namespace

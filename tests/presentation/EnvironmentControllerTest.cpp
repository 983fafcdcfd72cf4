// The environment around the lot: its layout for any lot size, at once and as a transition, the
// pattern blend, the start and win panels, and the skin swap.
#include "engine/Input.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/EnvironmentController.h"
#include "src/puzzle/presentation/EnvironmentStartPanel.h"
#include "src/puzzle/presentation/EnvironmentWinPanel.h"
#include "src/store/EnvironmentSkinProduct.h"
#include "src/store/StoreController.h"
#include "tests/support/PuzzleSceneFixture.h"

namespace {

using puzzle_scene::PuzzleSceneTest;

// The label matters because the layout checks all fail on these same lines; without it a failure
// would not say which block or road is misplaced.
void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class Environment : public PuzzleSceneTest {
 protected:
  // Looks the controller up on each call, since a skin swap replaces it. A reference kept from
  // before a swap still names the old environment.
  EnvironmentController& Env() { return *LevelController::Environment(); }

  // Expects the whole layout as a function of the lot's width W and depth H. The middle parking
  // depth is passed in because it differs by 0.01 between a layout set at once and one reached by
  // a transition.
  void ExpectLayout(GridCell size, float middleDepth) {
    EnvironmentController& e = Env();
    const float W = static_cast<float>(size.x), H = static_cast<float>(size.y);
    ExpectNear(e.topEnvironment->Position(), {0, 0, H + 5}, "top block");
    ExpectNear(e.rightEnvironment->Position(), {W + 5, 0, H}, "right block");
    ExpectNear(e.bottomEnvironment->Position(), {W, 0, -5}, "bottom block");
    // Each border is 1.5 shorter than its side and sits at the side's middle: for a depth of 9,
    // the scale is 7.5 and the position 4.5.
    EXPECT_NEAR(e.leftBorder->LocalScale().x, H - 1.5f, 1e-4f);
    EXPECT_NEAR(e.rightBorder->LocalScale().x, H - 1.5f, 1e-4f);
    EXPECT_NEAR(e.topBorder->LocalScale().x, W - 1.5f, 1e-4f);
    EXPECT_NEAR(e.bottomBorder->LocalScale().x, W - 1.5f, 1e-4f);
    EXPECT_NEAR(e.leftBorder->LocalPosition().z, H * 0.5f, 1e-4f);
    EXPECT_NEAR(e.bottomBorder->LocalPosition().x, W * 0.5f, 1e-4f);
    // The roads begin a quarter unit outside the lot, and the parking strips overhang by the same
    // quarter on both sides, hence their width of W + 0.5.
    ExpectNear(e.topRoad->Position(), {-0.25f, 0, H + 0.25f}, "top road");
    ExpectNear(e.rightRoad->Position(), {W + 0.25f, 0, H + 0.25f}, "right road");
    ExpectNear(e.bottomRoad->Position(), {W + 0.25f, 0, -0.25f}, "bottom road");
    ExpectNear(e.topParking->Position(), {-0.25f, 0, H - 4.75f}, "top parking");
    // The middle strip fills what the top strip, placed at H - 4.75, and the bottom strip, 5 deep,
    // leave between them. The expected depths match max(H - 9.5, 0) plus 0.04 or 0.05: for H = 12
    // that is 2.54 or 2.55, and for H = 9 the gap is zero.
    ExpectNear(e.middleParking->LocalScale(), {W + 0.5f, 1, middleDepth}, "middle parking");
    ExpectNear(e.bottomParking->LocalScale(), {W + 0.5f, 1, 5}, "bottom parking");
  }
};

TEST_F(Environment, LayoutForALevelAtOnceAndAfterATransition) {
  struct Case {
    GridCell size;
    float depthAtOnce, depthAfterTransition, tiling;
  };
  for (const Case c : {Case{{6, 9}, 0.04f, 0.05f, 2}, Case{{5, 12}, 2.54f, 2.55f, 1}, Case{{7, 10}, 0.54f, 0.55f, 2}}) {
    SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y);
    // The framework sets the fixture up once per test, so each size renews it by hand. Otherwise
    // the levels would pile up and index 1 below would no longer be this pass's 3 x 4 lot.
    TearDown();
    SetUp();
    const Tarnwick::Level& level = AddLevel(c.size, {{"car_1x2", {0, 0}}});
    AddLevel({3, 4}, {{"car_1x2", {0, 0}}});
    Start();
    ExpectLayout(c.size, c.depthAtOnce);
    EXPECT_EQ(Env().Tiling(), (engine::Vec4{c.tiling, 1, 0, 0}));

    // Moves to the 3 x 4 lot first, which differs from every case in both sides, so the transition
    // has a real distance to cover.
    LevelController::InitLevel(*levels_->GetLevel(1));
    LevelController::InitLevelWithTransition(level);
    EXPECT_EQ(Env().Tiling(), (engine::Vec4{c.tiling, 1, 0, 0})) << "the tiling is set at once";
    RunSeconds(0.25f);
    // The top block travels from 4 + 5 = 9 to H + 5, which is 14 for the 6 x 9 lot. Halfway
    // through it must lie strictly between the two.
    EXPECT_GT(Env().topEnvironment->Position().z, 4 + 5.f) << "on its way";
    EXPECT_LT(Env().topEnvironment->Position().z, c.size.y + 5.f);
    RunSeconds(0.3f);
    ExpectLayout(c.size, c.depthAfterTransition);
  }
}

TEST_F(Environment, ALevelBuiltAtOnceDuringATransitionKeepsItsLayout) {
  const Tarnwick::Level& big = AddLevel({7, 12}, {{"car_1x2", {0, 0}}});
  const Tarnwick::Level& small = AddLevel({5, 6}, {{"car_1x2", {0, 0}}});
  Start();
  LevelController::InitLevelWithTransition(big);
  RunSeconds(0.1f);
  // Arrives while the parts are still moving towards the 7 x 12 lot. The wait that follows would
  // let a leftover transition pull them away again.
  LevelController::InitLevel(small);
  RunSeconds(0.6f);
  // The depth for a layout set at once is expected: 0.05 would mean that a transition finished,
  // and 2.55 that the big lot won.
  ExpectLayout(small.Size(), 0.04f);
}

TEST_F(Environment, ThePatternIsClearOnTheStartScreenAndBlendsInOnTheFirstTap) {
  AddSmallLevels(2);
  Start();
  // A coefficient of 1 means that the pattern is clear, and 0 that it is fully blended in.
  EXPECT_FLOAT_EQ(Env().BlendCoef(), 1.f);
  GameController::StartGame();
  Run(1);
  RunSeconds(0.25f);
  // A wide band around one half proves a gradual blend without depending on the exact frame or
  // easing.
  EXPECT_GT(Env().BlendCoef(), 0.3f);
  EXPECT_LT(Env().BlendCoef(), 0.7f);
  RunSeconds(0.3f);
  EXPECT_FLOAT_EQ(Env().BlendCoef(), 0.f);
  EXPECT_FLOAT_EQ(Env().GetStartPanel()->startCanvasGroup->Alpha(), 0.f);
}

TEST_F(Environment, PanelsSizeThemselvesFromTheSmallerSideOfTheLot) {
  struct Case {
    GridCell size;
    float m;
  };
  for (const Case c : {Case{{5, 5}, 5}, Case{{8, 6}, 6}, Case{{4, 9}, 4}}) {
    SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y);
    TearDown();
    SetUp();
    const Tarnwick::Level& level = AddLevel(c.size, {{"car_1x2", {0, 0}}});
    Start();
    EnvironmentStartPanel& start = *Env().GetStartPanel();
    // The canvas uses 100 units per cell on both axes, while its contents scale with m, the
    // smaller side, so they fit a narrow lot in either direction.
    EXPECT_EQ(start.startCanvasRect->Size(), (Vec2{c.size.x * 100.f, c.size.y * 100.f}));
    EXPECT_EQ(start.titleImage->Rect()->Size(), (Vec2{c.m * 100, c.m * 50}));
    EXPECT_EQ(start.tapToPlayText->Rect()->Size(), (Vec2{c.m * 100, c.m * 20}));
    // The size is cut down to a whole number: for m = 6 the text is 120 high, 120 / 200 * 126 =
    // 75.6, and the font size is 75.
    EXPECT_EQ(start.tapToPlayText->FontSize(), static_cast<int>(c.m * 20 / 200 * 126));

    Env().ShowWinPanel(level, 14);
    EnvironmentWinPanel& win = *Env().GetWinPanel();
    // The win panel's parts are laid out in units of u. For m = 5, u is 50: the text is 500 x 100,
    // the coin sits at (-50, -200) and the font size is 43.75 cut to 43.
    const float u = 10 * c.m;
    EXPECT_EQ(win.perfectText->Rect()->Size(), (Vec2{10 * u, 2 * u}));
    EXPECT_EQ(win.coinImage->Rect()->AnchoredPosition(), (Vec2{-u, -4 * u}));
    EXPECT_EQ(win.coinsText->FontSize(), static_cast<int>(u * 0.625f * 1.4f));
  }
  // The square lot of 5: title 500 x 250, text 500 x 100 in size 63, u = 50.
  EXPECT_EQ(EnvironmentStartPanel::FontSizeFor(100), 63);
}

TEST_F(Environment, TheStartPanelShowsAfterTheOpeningAndLetsThePlayerIn) {
  AddSmallLevels(2);
  Start();
  EnvironmentStartPanel& start = *Env().GetStartPanel();
  EXPECT_FALSE(start.startCanvas->ActiveSelf());
  RunSeconds(1.6f);  // the camera's opening animation ends by showing the panel
  EXPECT_TRUE(start.startCanvas->ActiveSelf());
  RunSeconds(2.6f);  // title fade, text pop, first shrink: the pulse runs
  const float a = start.tapToPlayText->GetTransform().LocalScale().x;
  // One sample could not tell a pulse from a fixed scale, so two are compared. Which one is larger
  // depends on the phase, hence the max and min in the bounds.
  RunSeconds(0.75f);
  const float b = start.tapToPlayText->GetTransform().LocalScale().x;
  EXPECT_NE(a, b);
  EXPECT_GT(std::max(a, b), 0.9f);
  EXPECT_LT(std::min(a, b), 1.1f);
}

TEST_F(Environment, TheCounterRisesWithEveryCoinAndTheButtonsComeWithTheLast) {
  const Tarnwick::Level& level = AddLevel({5, 5}, {{"car_1x2", {0, 0}}});
  Start();
  Env().ShowWinPanel(level, 14);
  EnvironmentWinPanel& win = *Env().GetWinPanel();
  EXPECT_TRUE(Env().coinsGatherTrigger->ActiveSelf());
  // The trigger has to stand at the panel's own gather point, which depends on the lot's size, so
  // it is placed when the panel is shown.
  ExpectNear(Env().coinsGatherTrigger->GetTransform().Position(), win.CoinGatherPoint(), "gather trigger");
  EXPECT_EQ(win.coinsText->GetText(), "");
  Env().CollectCoin();
  EXPECT_EQ(win.coinsText->GetText(), "+1");
  EXPECT_TRUE(win.isBouncingCoin);
  Env().CollectCoin();  // during the bounce: counted, the bounce is not restarted
  EXPECT_EQ(win.coinsText->GetText(), "+2");
  RunSeconds(0.25f);
  EXPECT_FALSE(win.isBouncingCoin);
  // Eleven more coins bring the count to 13, one short of the 14 announced. No frame runs in
  // between, so the checks below see what the calls themselves did.
  for (int i = 2; i < 13; ++i) Env().CollectCoin();
  EXPECT_FALSE(win.noThanksText->GetObject().ActiveSelf());
  EXPECT_FALSE(UITouchHandler::Enabled()) << "no tap is taken while coins still fall";
  Env().CollectCoin();
  EXPECT_EQ(win.coinsText->GetText(), "+14");
  // The cue to tap comes with the last coin, as taps are taken again.
  EXPECT_TRUE(win.noThanksText->GetObject().ActiveSelf());
  EXPECT_EQ(win.noThanksText->GetText(), "Tap to continue");
  EXPECT_TRUE(UITouchHandler::Enabled());
  // The pitch rises evenly with the share collected, as 0.75 + 0.5 * n / total: the first of 14
  // gives about 0.786 and the last 1.25.
  EXPECT_NEAR(EnvironmentController::CoinPitch(14, 14), 1.25f, 1e-6f);
  EXPECT_NEAR(EnvironmentController::CoinPitch(1, 14), 0.75f + 0.5f / 14, 1e-6f);
}

TEST_F(Environment, TheCollectButtonSaysWhatItDoesAndIsNeverSmallerThanNoThanks) {
  const Tarnwick::Level& small = AddLevel({5, 5}, {{"car_1x2", {0, 0}}});
  const Tarnwick::Level& big = AddLevel({15, 15}, {{"car_1x2", {0, 0}}});
  Start();
  // Both sizes go through the same scene, so the second pass also checks that a win panel already
  // shown for a 5 x 5 lot is sized again for 15 x 15.
  for (const Tarnwick::Level* level : {&small, &big}) {
    const GridCell size = level->Size();
    Env().ShowWinPanel(*level, 14);
    EnvironmentWinPanel& win = *Env().GetWinPanel();
    EXPECT_EQ(win.getX3ButtonText->GetText(), "COLLECT") << "it pays the plain amount, no video";
    EXPECT_EQ(win.getX3Button->GetTransform().Find("videoImage"), nullptr);
    const engine::Vec2 button = engine::ui::RectOf(win.getX3Button->GetObject())->Size();
    EXPECT_GE(button.y, win.noThanksText->Rect()->Size().y) << size.x;
    // The collider is separate from the drawn rectangle and has to be resized with it, or part of
    // a large button would ignore taps.
    EXPECT_NEAR(win.buttonCollider->Size().y, button.y, 1e-3f) << "taps reach the whole button";
  }
}

TEST_F(Environment, TheX3ButtonPaysTheWinOnceAndStartsTheNextLevel) {
  AddSmallLevels(3);
  Start();
  Play();
  while (LevelObjectsSpawner::MovablesCount() > 0) LevelController::MovableFinished(*LevelObjectsSpawner::GetCar(0));
  // Finishing the last car wins the level and sets this amount. The loop above can keep taking
  // index 0 because a finished car leaves the list.
  const int amount = Env().winAmountOfCoins;
  ASSERT_EQ(amount, 14);
  RunSeconds(1);
  ASSERT_TRUE(engine::ui::PressButton("GetX3Click")) << "the world-space button on the win panel";
  EXPECT_EQ(GameController::CoinsCount(), 14) << "paid, not multiplied";
  EXPECT_EQ(GameController::ActualLevelId(), 1);
  EXPECT_FALSE(Env().GetWinPanel()->winCanvas->ActiveSelf()) << "the win panel stays over the next level";
  // The button has already paid out, so a second collection must add nothing: 14 stays 14 and does
  // not become 28.
  Env().CollectCoins();
  EXPECT_EQ(GameController::CoinsCount(), 14);
}

TEST_F(Environment, FinishPointsFollowTheirRoads) {
  AddSmallLevels(2);
  Start();
  EnvironmentController& e = Env();
  EXPECT_EQ(e.GetFinishPosition(e.topRoad), e.topRoadEndPoint->Position());
  EXPECT_EQ(e.GetFinishPosition(e.rightRoad), e.rightRoadEndPoint->Position());
  EXPECT_EQ(e.GetFinishPosition(e.bottomRoad), e.bottomRoadEndPoint->Position());
  // The left side is the fallback: a road that is none of the other three, and even a null one,
  // leads to the left exit.
  EXPECT_EQ(e.GetFinishPosition(e.leftEnvironment->Find("leftRoad")), e.leftOutRoadEndPoint->Position());
  EXPECT_EQ(e.GetFinishPosition(nullptr), e.leftOutRoadEndPoint->Position());
  EXPECT_GT(e.GetFinishPosition(e.rightRoad).x, 3 + 2.f) << "beyond the lot, on the right road's lane";
}

// An environment skin with a template other than the selected one.
Tarnwick::EnvironmentSkinProduct* OtherEnvironmentSkin() {
  // Stays null when no other skin has a template, so callers assert on it. The database keeps
  // ownership of the product.
  Tarnwick::EnvironmentSkinProduct* other = nullptr;
  // The search does not stop at a match, so the last fitting product wins. The selected skin is
  // skipped because swapping to it would not exercise a change.
  for (const auto& p : Tarnwick::StoreController::Database()->Products())
    if (auto* env = dynamic_cast<Tarnwick::EnvironmentSkinProduct*>(p.get());
        env && env->SkinTemplate() && env->ID() != Tarnwick::StoreController::SelectedEnvironmentSkinId())
      other = env;
  return other;
}

TEST_F(Environment, ASkinSwapWhileTheStartPanelPulsesKeepsItPulsing) {
  AddSmallLevels(2);
  Start();
  // Long enough for the opening of about 1.55 s and the panel's 2.6 s of introduction, so the swap
  // happens in the middle of the pulse.
  RunSeconds(5);
  EnvironmentStartPanel& old = *Env().GetStartPanel();
  // Copied before the swap, because the old panel must not be read afterwards; only its address is
  // compared below.
  const Vec2 size = old.startCanvasRect->Size();
  Tarnwick::EnvironmentSkinProduct* other = OtherEnvironmentSkin();
  ASSERT_NE(other, nullptr);
  GameController::SetEnvironmentSkin(*other);
  Run(1);
  EnvironmentStartPanel& fresh = *Env().GetStartPanel();
  ASSERT_NE(&fresh, &old);
  EXPECT_TRUE(fresh.startCanvas->ActiveSelf());
  EXPECT_EQ(fresh.startCanvasRect->Size(), size);
  // The new panel takes over the state reached so far and does not replay its introduction: it is
  // opaque at once and the pattern stays clear.
  EXPECT_FLOAT_EQ(fresh.startCanvasGroup->Alpha(), 1.f);
  EXPECT_FLOAT_EQ(Env().BlendCoef(), 1.f);
  const float a = fresh.tapToPlayText->GetTransform().LocalScale().x;
  RunSeconds(0.75f);
  EXPECT_NE(fresh.tapToPlayText->GetTransform().LocalScale().x, a);
}

TEST_F(Environment, ASkinSwapWhileTheTitleFadesInStillLetsThePlayerIn) {
  AddSmallLevels(2);
  Start();
  RunSeconds(1.8f);  // the opening ends at about 1.55 s; the title takes half a second to show
  const float alpha = Env().GetStartPanel()->titleImage->Alpha();
  // These assertions pin the precondition. Had the fade not begun or already ended, the rest would
  // pass without testing a swap in the middle of it.
  ASSERT_GT(alpha, 0.f);
  ASSERT_LT(alpha, 1.f);
  ASSERT_FALSE(UITouchHandler::Enabled());
  Tarnwick::EnvironmentSkinProduct* other = OtherEnvironmentSkin();
  ASSERT_NE(other, nullptr);
  GameController::SetEnvironmentSkin(*other);
  Run(1);
  EnvironmentStartPanel& fresh = *Env().GetStartPanel();
  // About 0.25 s into a fade of half a second, alpha is near 0.5. A fade restarted from zero would
  // miss that by far more than the 0.1 allowed for one frame's progress.
  EXPECT_NEAR(fresh.titleImage->Alpha(), alpha, 0.1f) << "the fade goes on from where it was";
  RunSeconds(0.5f);
  EXPECT_FLOAT_EQ(fresh.titleImage->Alpha(), 1.f);
  // Taps were refused before the swap, and it is the end of the fade that allows them. Losing the
  // fade with the old panel would lock the player out.
  EXPECT_TRUE(UITouchHandler::Enabled());
  RunSeconds(2.5f);
  EXPECT_GT(fresh.tapToPlayText->GetTransform().LocalScale().x, 0.5f) << "TAP TO PLAY popped in";

  // And a tap plays.
  const Vec2 centre{540, 960};
  // Press and release are queued in separate frames, so the handler sees a complete tap in the
  // middle of the 1080 x 1920 screen.
  engine::Input::QueuePointer(engine::PointerEventKind::Down, centre);
  Run(1);
  engine::Input::QueuePointer(engine::PointerEventKind::Up, centre);
  Run(1);
  EXPECT_FALSE(GameController::StartStage());
}

TEST_F(Environment, ASkinSwapOnTheWinScreenKeepsTheWinAndItsCoinsGoing) {
  AddSmallLevels(2);
  Start();
  Play();
  while (LevelObjectsSpawner::MovablesCount() > 0) LevelController::MovableFinished(*LevelObjectsSpawner::GetCar(0));
  RunSeconds(1.2f);
  EnvironmentController& old = Env();
  // Two coins are counted by the environment about to be replaced, so the new one has to inherit
  // both the count and the amount.
  old.CollectCoin();
  old.CollectCoin();
  Tarnwick::EnvironmentSkinProduct* other = OtherEnvironmentSkin();
  ASSERT_NE(other, nullptr);
  GameController::SetEnvironmentSkin(*other);
  Run(1);
  EnvironmentController& fresh = Env();
  ASSERT_NE(&fresh, &old);
  EXPECT_TRUE(fresh.GetWinPanel()->winCanvas->ActiveSelf());
  EXPECT_FLOAT_EQ(fresh.GetWinPanel()->winCanvasGroup->Alpha(), 1.f);
  EXPECT_FLOAT_EQ(fresh.BlendCoef(), 1.f) << "the lot stays clear";
  EXPECT_EQ(fresh.winAmountOfCoins, 14);
  // The swap rebuilds the surroundings of a lot that is already won, and must not bring obstacles
  // back onto it.
  EXPECT_EQ(LevelObjectsSpawner::ObstaclesCount(), 0) << "nothing is placed after a win";
  // The rest of the rain lands in the new environment's gather trigger and still brings the
  // buttons.
  EXPECT_TRUE(fresh.coinsGatherTrigger->ActiveSelf());
  // Twelve coins join the two from before to make 14. Had the count restarted at zero it would
  // stop at 12, and the cue to tap would never appear.
  for (int i = 2; i < 14; ++i) fresh.CollectCoin();
  RunSeconds(1.1f);
  EXPECT_TRUE(fresh.GetWinPanel()->noThanksText->GetObject().ActiveSelf());
  fresh.CollectCoins();
  EXPECT_EQ(GameController::CoinsCount(), 14);
}

}  // namespace

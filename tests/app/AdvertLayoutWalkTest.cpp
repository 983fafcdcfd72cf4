// A first session walked screen by screen with the test adverts filled, on phones from 4:3 to
// 21:9: on every screen that shows the banner or the rectangle, no control, counter, heading or
// other text of the screen in front lies under a shown advert or partly off the screen (wholly
// off it is hidden: slid out), and every button pressed on the way is pressed where a finger
// would reach it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Prefs.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "kit/ads/TestAdProvider.h"
#include "src/ads/adsManager.h"
#include "src/driving/GManager.h"
#include "src/puzzle/flow/LevelController.h"
#include "src/puzzle/flow/PuzzleProbe.h"
#include "src/shell/MissionSelection_CS.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::Rect;

struct Phone {
  int width, height;  // as held in portrait
};

// The advert expected on a screen, so that a screen whose advert failed to show cannot pass.
enum Expect { kBanner = 1, kRectangle = 2, kBoth = 3 };

// Boxes must overlap by more than half a pixel on both axes. With a spanning 0 to 100, a box
// starting at 100 does not meet it (100.5 < 100 fails), but one starting at 99 does.
bool Meets(Rect a, Rect b) {
  constexpr float kTouch = 0.5f;  // edges that merely touch do not overlap
  return a.x + kTouch < b.x + b.width && b.x + kTouch < a.x + a.width && a.y + kTouch < b.y + b.height &&
         b.y + kTouch < a.y + a.height;
}

// One pixel of slack on each side absorbs rounding: a box starting at -1 passes, one starting at
// -1.5 fails.
bool Inside(Rect inner, Rect outer) {
  constexpr float kSlack = 1.f;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.width <= outer.x + outer.width + kSlack &&
         inner.y + inner.height <= outer.y + outer.height + kSlack;
}

std::string Box(Rect r) {
  std::ostringstream s;
  s << "[" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "]";
  return s.str();
}

// Plays one game on one phone by running frames of 1/60 s. The fatal assertions in its methods
// return only from that method, so the test goes on to its next step and later failures can follow
// from the first.
class Walk {
 public:
  // A first launch, or with `returning` a later one (no consent panel); `adLatency` seconds from
  // an advert's request to its answer.
  explicit Walk(Phone phone, bool returning = false, float adLatency = 0.5f) : phone_(phone) {
    engine::Engine::Reset();
    options_.headless = true;
    options_.dataDir = folder_ / "data";
    // A fixed seed keeps random choices the same from run to run, so the waits and presses of the
    // walk keep matching.
    options_.seed = 5;
    options_.screenWidth = phone.width;
    options_.screenHeight = phone.height;
    options_.adLatency = adLatency;
    app::SetUpGame(options_);
    // The saved consent has to be written between set-up and start, so that the start already
    // finds it and skips the panel.
    if (returning) engine::Prefs::SetInt("PrivicyPanel", 1);
    app::StartGame(options_);
  }

  // Gives the phone's portrait size and the current screen size, as the two can differ by the time
  // a check fails.
  std::string Where() const {
    return std::to_string(phone_.width) + "x" + std::to_string(phone_.height) + " (now " +
           std::to_string(engine::Screen::Width()) + "x" + std::to_string(engine::Screen::Height()) + ")";
  }

  void Wait(float seconds) {
    // Adding a half rounds to the nearest frame. Without it, 1/60 s times 60 could land just under
    // 1 and be cut to no frame at all.
    for (int i = 0; i < static_cast<int>(seconds * 60.f + 0.5f); ++i) engine::Engine::Get().Frame(1.f / 60.f);
  }

  // Presses as a finger would; a button out of reach fails the walk here.
  void Press(const std::string& name) {
    // An empty string means the press went through; otherwise it holds the reason, which becomes
    // the failure message.
    const std::string why = app::PressLikeAFinger(name);
    ASSERT_TRUE(why.empty()) << Where() << ": " << why;
    Wait(1.f / 60.f);
  }

  void Tap(engine::Vec2 at) {
    // Down and up go in separate frames, so the game sees a press and then a release.
    engine::Input::QueuePointer(engine::PointerEventKind::Down, at);
    Wait(1.f / 60.f);
    engine::Input::QueuePointer(engine::PointerEventKind::Up, at);
    Wait(1.f / 60.f);
  }
  void TapMiddle() { Tap({engine::Screen::Width() / 2.f, engine::Screen::Height() / 2.f}); }

  // Swipes the puzzle car of entry `index` as the runner's car command does.
  void SwipeCar(int index, engine::Vec2 direction) {
    const auto from = PuzzleProbe::CarScreenPoint(index);
    ASSERT_TRUE(from) << Where() << ": car " << index << " is not on the lot";
    engine::Input::QueuePointer(engine::PointerEventKind::Down, *from);
    Wait(1.f / 60.f);
    // Twelve moves of 10 pixels, one a frame, carry the finger 120 pixels, and the release comes
    // at that same point, so it adds no jump.
    for (int i = 1; i <= 12; ++i) {
      engine::Input::QueuePointer(engine::PointerEventKind::Move, *from + direction * (10.f * static_cast<float>(i)));
      Wait(1.f / 60.f);
    }
    engine::Input::QueuePointer(engine::PointerEventKind::Up, *from + direction * 120.f);
    Wait(1.f / 60.f);
  }

  void CloseFullScreenAdvert() {
    ASSERT_TRUE(Tarnwick::Ads::TestAdProvider::FullScreenOpen()) << Where() << ": no full-screen advert to close";
    Press("CloseTestAdvert");
  }

  // Checks every control and text under the named roots of the screen in front.
  void Check(const std::string& screen, std::vector<std::string> roots, int expect) {
    adsManager* ads = adsManager::Instance.Get();
    ASSERT_TRUE(ads) << Where();
    std::vector<std::pair<const char*, Rect>> shown;
    if (ads->myBannerView && ads->myBannerView->IsShown()) shown.emplace_back("banner", ads->myBannerView->ScreenArea());
    if (ads->myRectBannerView && ads->myRectBannerView->IsShown())
      shown.emplace_back("rectangle", ads->myRectBannerView->ScreenArea());
    // The expectation works both ways: an advert that shows where it is not expected fails as
    // well. An expect of 0 demands that neither shows.
    EXPECT_EQ(((expect & kBanner) != 0), ads->myBannerView && ads->myBannerView->IsShown())
        << Where() << ", " << screen << ": banner shown";
    EXPECT_EQ(((expect & kRectangle) != 0), ads->myRectBannerView && ads->myRectBannerView->IsShown())
        << Where() << ", " << screen << ": rectangle shown";
    // A full-screen advert would cover the screen being checked, so the walk has to close it
    // before calling this.
    EXPECT_FALSE(Tarnwick::Ads::TestAdProvider::FullScreenOpen()) << Where() << ", " << screen;

    const Rect whole{0, 0, static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
    int checked = 0;
    for (const std::string& rootName : roots) {
      engine::SceneObject* root = engine::SceneObject::Find(rootName);
      ASSERT_TRUE(root && root->ActiveInHierarchy()) << Where() << ", " << screen << ": no " << rootName;
      std::vector<engine::Component*> parts;
      root->GetComponentsInChildren(parts, false);
      for (engine::Component* c : parts) {
        engine::SceneObject& o = c->GetObject();
        const auto* selectable = dynamic_cast<engine::ui::Selectable*>(c);
        const auto* text = dynamic_cast<engine::ui::Text*>(c);
        // Disabled controls and empty texts are passed over, as are parts that are neither control
        // nor text and parts whose canvases are off. A button's label is checked separately from
        // the button.
        if (selectable && !selectable->IsInteractable()) continue;
        if (text && text->GetText().empty()) continue;
        if ((!selectable && !text) || !engine::ui::StateOf(o).canvasesEnabled) continue;
        // Take a 720-pixel-wide screen: a box starting at 730 is wholly outside and skipped, while
        // one from 700 to 800 is partly visible, so it is checked and fails.
        const Rect box = engine::ui::RectOf(o)->ScreenRect();
        // Slid out of the screen (the puzzle's hidden side buttons, the store's other pages).
        if (!Meets(box, whole)) continue;
        ++checked;
        EXPECT_TRUE(Inside(box, whole)) << Where() << ", " << screen << ": " << o.Name() << " " << Box(box)
                                        << " is not all on the screen";
        for (auto& [advert, area] : shown)
          EXPECT_FALSE(Meets(box, area)) << Where() << ", " << screen << ": " << o.Name() << " " << Box(box)
                                         << " lies under the " << advert << " " << Box(area);
      }
    }
    // Guards against an empty pass: if every part were skipped above, no expectation in the loop
    // would have run.
    EXPECT_GT(checked, 0) << Where() << ", " << screen;
  }

  // The driving level's parking spot is on the screen and out of the banner.
  void CheckTargetInView() {
    GManager* gm = GManager::gm.Get();
    ASSERT_TRUE(gm);
    // The spot is looked up by the chosen level, and at() throws if that number is outside the
    // list.
    engine::SceneObject* spot = gm->finishpoint.at(MissionSelection_CS::levelno).Get();
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_TRUE(spot && camera);
    const engine::Vec3 p = camera->WorldToScreenPoint(spot->GetTransform().Position());
    const Rect whole{0, 0, static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
    // A positive z means the spot is in front of the camera; a point behind it can still project
    // to coordinates within the screen. Only the spot's own position is tested, not its whole
    // outline.
    EXPECT_TRUE(p.z > 0 && whole.Contains({p.x, p.y})) << Where() << ": the parking spot is off the screen";
    EXPECT_FALSE(adsManager::BannerArea().Contains({p.x, p.y})) << Where() << ": the parking spot is under the banner";
  }

 private:
  Phone phone_;
  testsupport::TempFolder folder_{"walk"};
  app::Options options_;
};

class AdvertLayoutWalk : public ::testing::TestWithParam<Phone> {};

TEST_P(AdvertLayoutWalk, NoControlOrTextOfAScreenLiesUnderAShownAdvert) {
  // The walk is one continuous session: each step starts from the screen the previous one left, so
  // a step or wait cannot be moved or dropped alone.
  Walk w(GetParam());
  w.Wait(0.3f);
  w.Press("PrivicyAccept");
  w.Wait(1.f);
  w.Check("start-up", {"SplashCanvas"}, kBoth);
  w.Wait(3.f);
  // Stops here if the start-up took longer than expected, rather than letting every later press
  // fail for the same reason.
  ASSERT_EQ(engine::Scenes::Active().name, "mainmenu") << w.Where();
  w.Wait(0.5f);
  w.Check("menu", {"MenuPanel", "Coins"}, kBanner);

  w.Press("setting");
  w.Wait(1.f);
  w.Check("settings", {"SettingPanel"}, kBoth);
  w.Press("back");
  w.Press("quit");
  w.Wait(0.5f);
  w.Check("quit", {"QuitPanel"}, kBoth);
  w.Press("no");

  w.Press("DrivingMode");
  w.Press("SelectBtn");
  // The loading screen is caught midway: one second in it is still up, and the further 3.5 s below
  // let the garage appear.
  w.Wait(1.f);
  w.Check("loading the garage", {"Loading"}, kBoth);
  w.Wait(3.5f);
  w.Check("garage", {"GaragePanel", "Coins"}, kBanner);
  // The next car costs more coins than a first session has, so buying opens the panel. "pervs"
  // then goes back to the first car, which can be selected.
  w.Press("next");
  w.Press("buy");
  w.Check("not enough coins", {"NotEnoughCoins"}, kBanner);
  w.Press("NEC_FALSE");
  w.Press("pervs");
  w.Press("select");
  w.Wait(1.f);
  w.Check("loading the levels", {"Loading"}, kBoth);
  w.Wait(1.5f);
  w.Check("levels", {"LevelPanel", "Coins"}, kBanner);
  w.Press("Level0");
  w.Wait(2.f);
  // The interstitial opens over the loading screen after a level is chosen, and Check does not
  // accept one left open.
  w.CloseFullScreenAdvert();
  w.Check("loading the level", {"Loading"}, kBoth);
  w.Wait(5.f);
  ASSERT_EQ(engine::Scenes::Active().name, "gameplay") << w.Where();

  w.Wait(0.5f);
  w.Check("driving", {"GameplayPanel"}, kBanner);
  w.CheckTargetInView();
  w.Press("pause");
  // Pausing goes through a short panel before the advert: 0.2 s catches the panel, and 0.4 s more
  // brings the advert that is closed next.
  w.Wait(0.2f);
  w.Check("driving, pausing", {"ADloadingPanel"}, kBoth);
  w.Wait(0.4f);
  w.CloseFullScreenAdvert();
  w.Wait(0.5f);
  w.Check("driving paused", {"PausePanel"}, kBoth);
  w.Press("resume");
  // The loss is called directly instead of being driven, and so is the win below; the waits then
  // cover the delay to the advert and from its closing to the result panel.
  GManager::gm->level_fail();
  w.Wait(1.7f);
  w.CloseFullScreenAdvert();
  w.Wait(0.6f);
  w.Check("driving failed", {"FailPanel"}, kBoth);
  w.Press("retry");
  w.Wait(6.5f);
  // Retrying loads the level again, so the manager is checked afresh before it is used.
  ASSERT_TRUE(GManager::gm) << w.Where();
  GManager::gm->level_comp();
  w.Wait(1.7f);
  w.CloseFullScreenAdvert();
  // The winning panel gets a second longer to appear than the losing one.
  w.Wait(1.6f);
  w.Check("driving won", {"CompletePanel"}, kBoth);
}

TEST_P(AdvertLayoutWalk, NoControlOrTextOfAPuzzleScreenLiesUnderTheBanner) {
  Walk w(GetParam());
  w.Wait(0.3f);
  w.Press("PrivicyAccept");
  w.Wait(4.f);
  w.Press("Lotwhirl");
  w.Wait(3.f);
  ASSERT_EQ(engine::Scenes::Active().name, "Game") << w.Where();
  w.Check("puzzle start", {"MainMenuPanel", "startCanvas"}, kBanner);
  // A tap anywhere starts the level, so the middle of the screen is used; the same tap leaves the
  // win screen and starts the next level.
  w.TapMiddle();
  w.Wait(1.f);
  // The two swipes solve this first level: car 0 goes along positive x, then car 1 along positive
  // y. The check between them catches the screen in play before the win.
  w.SwipeCar(0, {1, 0});
  w.Wait(0.4f);
  w.Check("puzzle play", {"MainMenuPanel"}, kBanner);
  w.Wait(2.f);
  w.SwipeCar(1, {0, 1});
  w.Wait(3.f);
  w.Check("puzzle win", {"MainMenuPanel", "winCanvas"}, kBanner);
  w.TapMiddle();
  w.Wait(2.f);
  w.Press("ShopButton");
  w.Wait(1.f);
  w.Check("store", {"StoreCanvas"}, kBanner);
  w.Press("CloseStoreButton");
  w.Wait(1.f);
  w.TapMiddle();
  w.Wait(1.f);
  // The loss is forced here, as playing until the moves run out would depend on the level.
  LevelController::FinishLevelGameOver(LevelController::LossReason::OutOfMoves);
  w.Wait(2.f);
  w.Check("puzzle lost", {"GameOverPanel"}, kBanner);
  w.Press("GameOverReplayButton");
  w.Wait(1.f);
  // The running puzzle watches this saved value: 2 brings up the panel for no video and 3 the one
  // for no internet. The key must keep this spelling to match what the game reads.
  engine::Prefs::SetInt("RewardWacthed", 2);
  w.Wait(0.5f);
  w.Check("no video", {"RewardNotAvailablePanel"}, kBanner);
  w.Press("CloseRewardNotAvailablePanel");
  engine::Prefs::SetInt("RewardWacthed", 3);
  w.Wait(0.5f);
  w.Check("no internet", {"NoInternetPanel"}, kBanner);
  w.Press("CloseNoInternetPanel");
}

TEST_P(AdvertLayoutWalk, TheMenuMakesRoomForARectangleThatLoadsLate) {
  // Shown the moment it loads, after the menu has hidden it once.
  Walk w(GetParam(), true, 5.f);
  // With 5 s of latency nothing can have been answered after 3.5 s, so the menu is checked with no
  // advert. The 2 s below bring the total to 5.5 s, past the answer to requests made at the start.
  w.Wait(3.5f);
  ASSERT_EQ(engine::Scenes::Active().name, "mainmenu") << w.Where();
  w.Check("menu", {"MenuPanel", "Coins"}, 0);
  w.Wait(2.f);
  w.Check("menu with a late rectangle", {"MenuPanel", "Coins"}, kBoth);
  // Choosing a mode changes the menu's layout while the rectangle is up, so the panel is checked
  // again.
  w.Press("PuzzleMode");
  w.Check("menu with a late rectangle, a mode chosen", {"MenuPanel"}, kBoth);
}

// The sizes cover 9:16 at two resolutions, the taller 9:19.5 and 9:20, and 3:4, where an advert
// leaves the least height for the controls.
INSTANTIATE_TEST_SUITE_P(Phones, AdvertLayoutWalk,
                         ::testing::Values(Phone{720, 1280}, Phone{1080, 1920}, Phone{1080, 2340}, Phone{1440, 3200},
                                           Phone{768, 1024}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the size
                           // is joined with an "x", as in 720x1280.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace

/*
 * Runs the main menu on the headless engine and checks it from outside: which panel, car, camera
 * or advert is up, which scene is active, and what the saved keys hold. A test usually seeds
 * Prefs, launches to the menu, presses buttons by name and lets simulated time pass. Seeds that
 * the menu reads at its start have to be written before the launch. Press runs a single frame, so
 * whatever sits behind a loading overlay needs RunFor as well. The run times are chosen just short
 * of or just past a delay, so changing a delay in the menu means changing them too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/BackAction.h"
#include "content/DrivingScene.h"
#include "content/ShellUi.h"
#include "engine/Audio.h"
#include "engine/Dump.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "kit/ControlSettings.h"
#include "src/ads/adsManager.h"
#include "src/driving/DrivingLevels.h"
#include "src/driving/GManager.h"
#include "src/puzzle/flow/GameController.h"
#include "src/shell/MainMenu.h"
#include "src/shell/MissionSelection_CS.h"
#include "src/shell/OrbitCamera.h"
#include "src/shell/StickWithItUI.h"
#include "tests/shell/ShellScenes.h"

using namespace shell_test;
using engine::Prefs;
using Tarnwick::ControlMode;
using Tarnwick::ControlSettings;

namespace {

// SetUp resets the app but loads no scene, so a test can still write saved keys before it launches
// the menu itself.
class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshApp(); }
  // Looks the instance up on each call, so a test that loads the menu scene again gets the new
  // menu. It dereferences without a check and needs a launched menu.
  static MainMenu& Menu() { return *MainMenu::instance.Get(); }
  static bool CarShown(int i) { return Shown(("Car" + std::to_string(i)).c_str()); }
  // Opens the garage from the menu through the driving mode's loading overlay.
  static void OpenGarage() {
    // A failed ASSERT leaves only this helper, not the test that called it, so the checks after
    // the call still run.
    ASSERT_TRUE(Press("DrivingMode"));
    ASSERT_TRUE(Press("SelectBtn"));
    EXPECT_EQ(Menu().ShownPanel(), "loading");
    // The overlay lasts 4 s; the extra tenth steps over its end.
    RunFor(4.1f);
    ASSERT_EQ(Menu().ShownPanel(), "garage");
  }
};

TEST_F(MainMenuTest, FirstStartOwnsCarZeroAndStoresAndMarksTheButtonsScheme) {
  // Starts from a scheme that is not the expected one, so TouchButtons further down can only come
  // from the launch.
  ControlSettings::SetMode(ControlMode::Joystick);
  LaunchToMenu();
  ASSERT_EQ(Scene(), "mainmenu");
  EXPECT_EQ(Prefs::GetInt("car0"), 1);
  // Owning car 0 is stored at the first start, but a selection is not: the "car" key appears only
  // once the garage is browsed or a car is picked.
  EXPECT_FALSE(Prefs::HasKey("car"));
  EXPECT_EQ(Menu().index, 0);
  EXPECT_EQ(MainMenu::currentcar, 0);
  EXPECT_TRUE(CarShown(0));
  EXPECT_TRUE(Menu().carprice[0]->ActiveSelf()) << "car 0 keeps its label";
  EXPECT_EQ(Prefs::GetString("control"), "Buttons");
  // The buttons are the scheme the driving mode will use, and the settings mark them.
  EXPECT_FALSE(Menu().SteerImg->ActiveSelf());
  EXPECT_TRUE(Menu().BtnsImg->ActiveSelf());
  EXPECT_EQ(ControlSettings::Mode(), ControlMode::TouchButtons);
  EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(engine::RenderSettings::Pipeline(), nullptr);
  EXPECT_EQ(engine::Screen::SleepTimeout(), engine::Screen::kNeverSleep);
  EXPECT_EQ(Menu().ShownPanel(), "menu");
}

TEST_F(MainMenuTest, TheStoredSchemeIsAppliedOnTheNextStart) {
  // Written before the launch, because the menu applies the stored scheme when it starts.
  Prefs::SetString("control", "Steering");
  LaunchToMenu();
  EXPECT_EQ(ControlSettings::Mode(), ControlMode::SteeringWheel);
  ASSERT_TRUE(Press("setting"));
  EXPECT_TRUE(Shown("SteerImg"));
  EXPECT_FALSE(Shown("BtnsImg"));
  ASSERT_TRUE(Press("Buttons"));
  EXPECT_EQ(Prefs::GetString("control"), "Buttons");
  EXPECT_EQ(ControlSettings::Mode(), ControlMode::TouchButtons);
  EXPECT_TRUE(Shown("BtnsImg"));
}

TEST_F(MainMenuTest, BrowsingWrapsBothWaysAndStoresOwnedCarsAtOnce) {
  // With car 0 owned from the first start, this leaves cars 0 and 1 owned and cars 2 and 3 locked.
  Prefs::SetInt("car1", 1);
  LaunchToMenu();
  OpenGarage();
  ASSERT_TRUE(Press("pervs"));
  // One step back from 0 lands on 3, the last of four cars; the next step forward wraps from 3 to
  // 0.
  EXPECT_EQ(Menu().index, 3);
  EXPECT_TRUE(CarShown(3));
  EXPECT_FALSE(CarShown(0));
  EXPECT_TRUE(Shown("buy"));
  EXPECT_TRUE(Shown("watchVideoBtnCarUnlock"));
  EXPECT_FALSE(Shown("select"));
  EXPECT_FALSE(Prefs::HasKey("car")) << "a locked car is not selected";
  ASSERT_TRUE(Press("next"));
  EXPECT_EQ(Menu().index, 0);
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(Prefs::GetInt("car", -1), 0);
  ASSERT_TRUE(Press("next"));
  EXPECT_EQ(Prefs::GetInt("car"), 1) << "owned: selected without pressing select";
  EXPECT_FALSE(Shown("CarPrice1"));
  EXPECT_TRUE(Shown("select"));
  // Moves on to car 2, which is locked, so the stored choice stays at 1 while the view moves.
  ASSERT_TRUE(Press("next"));
  EXPECT_EQ(Prefs::GetInt("car"), 1) << "browsing onto a locked car keeps the selection";
}

TEST_F(MainMenuTest, BuyingCostsTwoThousandAndAShortBalanceOpensTheNotice) {
  // 2000 is exactly the price and 1999 is one coin short, which pins the comparison from both
  // sides. 6500 leaves 4500, and -5000 stands for a save that holds a debt.
  struct Case {
    int balance;
    bool bought;
  } cases[] = {{2000, true}, {1999, false}, {6500, true}, {-5000, false}};
  for (const Case& c : cases) {
    // Starts over for each balance; otherwise car 1, bought in the first case, would already be
    // owned in the next.
    FreshApp();
    Prefs::SetInt("gamecoins", c.balance);
    LaunchToMenu();
    OpenGarage();
    ASSERT_TRUE(Press("next"));
    ASSERT_TRUE(Press("buy"));
    SCOPED_TRACE(c.balance);
    EXPECT_EQ(Prefs::GetInt("gamecoins"), c.bought ? c.balance - 2000 : c.balance);
    // The saved key and the menu's own count differ for a debt: with -5000 the key stays at -5000,
    // while the menu holds max(-5000, 0) = 0.
    EXPECT_EQ(Menu().coins, std::max(c.balance - (c.bought ? 2000 : 0), 0)) << "a debt a save holds shows as none";
    EXPECT_EQ(Prefs::GetInt("car1"), c.bought ? 1 : 0);
    EXPECT_EQ(Menu().ShownPanel(), c.bought ? "garage" : "notEnoughCoins");
    if (c.bought) {
      EXPECT_EQ(Prefs::GetInt("car"), 1);
      EXPECT_TRUE(Shown("select"));
      EXPECT_FALSE(Shown("buy"));
      EXPECT_FALSE(Shown("CarPrice1"));
      EXPECT_EQ(Menu().cointext->GetText(), std::to_string(c.balance - 2000));
    } else {
      ASSERT_TRUE(Press("NEC_FALSE"));
      EXPECT_EQ(Menu().ShownPanel(), "garage");
    }
  }
}

TEST_F(MainMenuTest, TheBackKeyWaitsOutTheLoadingAndClosesTheNotEnoughCoinsNotice) {
  // The fixture does not install the back action, so the test does it after the reset and before
  // the launch.
  content::InstallBackAction();
  LaunchToMenu();
  // Press and release go into separate frames, so each call is one complete key press and the next
  // call starts with the key up.
  auto back = [] {
    engine::Input::QueueKey("escape", true);
    engine::Engine::Get().Frame();
    engine::Input::QueueKey("escape", false);
    engine::Engine::Get().Frame();
  };
  // The 4 s into the garage: the menu under the cover would open its quit dialog.
  ASSERT_TRUE(Press("DrivingMode"));
  ASSERT_TRUE(Press("SelectBtn"));
  // One second into the 4 s overlay, so the key arrives while the loading is still up. The 3.1 s
  // that follow bring the total past 4 s.
  RunFor(1.f);
  back();
  EXPECT_EQ(Menu().ShownPanel(), "loading");
  RunFor(3.1f);
  EXPECT_EQ(Menu().ShownPanel(), "garage");
  EXPECT_FALSE(Shown("QuitPanel"));

  ASSERT_TRUE(Press("next"));
  ASSERT_TRUE(Press("buy"));
  ASSERT_EQ(Menu().ShownPanel(), "notEnoughCoins");
  // Each press goes back one step: from the notice to the garage, then from the garage to the
  // menu.
  back();
  EXPECT_EQ(Menu().ShownPanel(), "garage");
  back();
  EXPECT_EQ(Menu().ShownPanel(), "menu");
}

TEST_F(MainMenuTest, VolumesGoToTheMixersInDecibelsAndAreStoredAsTheyAre) {
  LaunchToMenu();
  // The mixer value is 20 * log10(v): 0.1 gives 20 * -1 = -20 dB, and 0.5 gives 20 * -0.30103 =
  // -6.0206 dB.
  struct Case {
    float v, db;
  } cases[] = {{1.f, 0.f}, {0.1f, -20.f}, {0.5f, -6.0206f}};
  for (const Case& c : cases) {
    Menu().MusicSlider->SetValue(c.v);
    Menu().SoundSlider->SetValue(c.v);
    // 99 matches none of the expected levels, so a value that was never written cannot pass.
    float music = 99, sound = 99;
    ASSERT_TRUE(content::shellui::MusicMixer()->GetFloat("Music", music));
    ASSERT_TRUE(content::shellui::SoundMixer()->GetFloat("Sound", sound));
    EXPECT_NEAR(music, c.db, 1e-3) << c.v;
    EXPECT_NEAR(sound, c.db, 1e-3) << c.v;
    // Compared exactly: what is stored is the slider's own value, not the decibels sent to the
    // mixer.
    EXPECT_EQ(Prefs::GetFloat("MusicVolume"), c.v);
    EXPECT_EQ(Prefs::GetFloat("SoundVolume"), c.v);
  }
  // The next menu takes the stored value back.
  Prefs::SetFloat("MusicVolume", 0.25f);
  engine::Scenes::LoadNow("mainmenu");
  EXPECT_FLOAT_EQ(Menu().MusicSlider->Value(), 0.25f);
}

TEST_F(MainMenuTest, ButtonSoundsOnlyAtAMasterVolumeOfExactlyOne) {
  LaunchToMenu();
  // 0.999 must be as silent as 0, and the second 1 shows that the sounds come back after a silent
  // round.
  for (float volume : {1.f, 0.999f, 0.f, 1.f}) {
    engine::AudioListener::SetVolume(volume);
    // Emptied each round, so the count covers just the two calls below: one sound from each at
    // full volume, none otherwise.
    engine::Audio::ClearPlayed();
    Menu().buton_sound();
    Menu().panel_sound();
    EXPECT_EQ(engine::Audio::Played().size(), volume == 1.f ? 2u : 0u) << volume;
  }
}

TEST_F(MainMenuTest, ModeChoice) {
  LaunchToMenu();
  ASSERT_TRUE(Press("CommingSoonMode"));
  EXPECT_TRUE(Shown("CommingSoon"));
  RunFor(2.1f);
  EXPECT_FALSE(Shown("CommingSoon")) << "the notice goes by itself";
  // Shown a second time, and this time left up, to check that the tile chooses no mode: there is
  // no select button and the mode number stays 0.
  ASSERT_TRUE(Press("CommingSoonMode"));
  EXPECT_TRUE(Shown("CommingSoon"));
  EXPECT_FALSE(Shown("SelectBtn"));
  EXPECT_EQ(Menu().selectedModeNo, 0);
  Menu().SelectedMode();  // nothing chosen yet: nothing happens
  EXPECT_EQ(Menu().ShownPanel(), "menu");
  ASSERT_TRUE(Press("PuzzleMode"));
  EXPECT_TRUE(Shown("SelectBtn"));
  EXPECT_EQ(Menu().selectedModeNo, 2);
  // A number that belongs to no mode is ignored and the earlier choice of 2 stays.
  Menu().ModeSelection(7);
  EXPECT_EQ(Menu().selectedModeNo, 2);
  // The marker follows the chosen tile, which grows a little.
  EXPECT_TRUE(StickWithItUI::IsClicked);
  EXPECT_FLOAT_EQ(engine::SceneObject::Find("PuzzleMode")->GetTransform().LocalScale().x, 1.1f);
  EXPECT_FLOAT_EQ(engine::SceneObject::Find("DrivingMode")->GetTransform().LocalScale().x, 1.f);
  // The marker travels over several frames, so it gets a second to arrive before its position is
  // compared.
  RunFor(1.f);
  engine::Vec3 marker = engine::SceneObject::Find("Selecter")->GetTransform().Position();
  EXPECT_LT(engine::Distance(marker, engine::SceneObject::Find("PuzzleMode")->GetTransform().Position()), 1e-3f);
}

TEST_F(MainMenuTest, EnteringThePuzzle) {
  LaunchToMenu();
  // Uses PressButton directly, not Press, so no frame runs in between: the flag, orientation,
  // pipeline and panel are checked as the click itself left them.
  ASSERT_TRUE(engine::ui::PressButton("Lotwhirl"));
  EXPECT_TRUE(MainMenu::isLotwhirl);
  EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::Portrait);
  EXPECT_EQ(engine::RenderSettings::Pipeline(), content::shellui::PuzzlePipeline());
  EXPECT_EQ(Menu().ShownPanel(), "loading");
  EXPECT_TRUE(Shown("TestAdvertRectangle"));
  // Takes the lines logged so far out of the way, so the count below sees only scenes loaded after
  // the button was pressed.
  engine::Log::TakeNew();
  RunFor(6.f);
  EXPECT_EQ(Scene(), "Game");
  int loads = 0;
  // The comparison adds 1 for each matching line and 0 for the others.
  for (const engine::LogLine& line : engine::Log::TakeNew()) loads += line.text == "Loaded scene Game";
  EXPECT_EQ(loads, 2) << "the puzzle camera reloads its scene once";
  EXPECT_FALSE(MainMenu::isLotwhirl);
  EXPECT_TRUE(GameController::StartStage()) << "on the start screen";
  EXPECT_FALSE(Shown("TestAdvertRectangle")) << "the rectangle does not stay over the lot";
  // The rectangle is hidden but still loaded, so hiding it does not use the advert up.
  EXPECT_TRUE(adsManager::Instance->isRectBannerAdLoaded);
}

TEST_F(MainMenuTest, StepsBackAndDispatcherNames) {
  LaunchToMenu();
  ASSERT_TRUE(Press("quit"));
  EXPECT_EQ(Menu().ShownPanel(), "quit");
  EXPECT_TRUE(Shown("TestAdvertRectangle"));
  ASSERT_TRUE(Press("no"));
  EXPECT_EQ(Menu().ShownPanel(), "menu");
  EXPECT_FALSE(Shown("TestAdvertRectangle"));
  ASSERT_TRUE(Press("setting"));
  EXPECT_EQ(Menu().ShownPanel(), "settings");
  ASSERT_TRUE(Press("back"));
  EXPECT_EQ(Menu().ShownPanel(), "menu");

  // The pointer is kept to the end of the test, which works because the menu scene is not loaded
  // again while its panels change.
  auto* turntable = engine::SceneObject::Find("CarStand")->GetComponent<OrbitCamera>();
  EXPECT_TRUE(turntable->IsActiveAndEnabled());
  OpenGarage();
  EXPECT_TRUE(Shown("GarageCamera"));
  EXPECT_FALSE(Shown("MainMenuCamera"));
  EXPECT_FALSE(turntable->IsActiveAndEnabled()) << "the stand keeps still while the camera orbits";
  ASSERT_TRUE(Press("select"));
  EXPECT_EQ(Menu().ShownPanel(), "loading");
  // The overlay from the garage to the levels is shorter than the one from the menu to the garage:
  // 2.1 s is enough here, against 4.1 s there.
  RunFor(2.1f);
  EXPECT_EQ(Menu().ShownPanel(), "levels");
  EXPECT_TRUE(Shown("MainMenuCamera"));
  ASSERT_TRUE(Press("back"));
  EXPECT_EQ(Menu().ShownPanel(), "garage");
  EXPECT_TRUE(Shown("GarageCamera"));
  ASSERT_TRUE(Press("back"));
  EXPECT_EQ(Menu().ShownPanel(), "menu");
  EXPECT_TRUE(Shown("MainMenuCamera"));
  EXPECT_TRUE(turntable->IsActiveAndEnabled());

  // Counts from the present size, so links opened earlier would not disturb the result.
  size_t urls = engine::Application::OpenedUrls().size();
  for (const char* name : {"rate", "MoreGames", "EmberlaneBtn_UTM", "QuarrytideBtn_UTM", "GlimmerfoldBtn_UTM", "privacy"})
    ASSERT_TRUE(Press(name)) << name;
  EXPECT_EQ(engine::Application::OpenedUrls().size(), urls + 6);
  EXPECT_EQ(Menu().ShownPanel(), "menu") << "links never change the menu";
  // Hands names straight to the dispatcher without a button. Neither of these two moves the menu
  // off its panel, and an unknown name is simply ignored.
  Menu().Buttons_name("drive");
  Menu().Buttons_name("no such button");
  EXPECT_EQ(Menu().ShownPanel(), "menu");
  ASSERT_TRUE(Press("quit"));
  ASSERT_TRUE(Press("yes"));
  EXPECT_TRUE(engine::Application::QuitRequested());
}

TEST_F(MainMenuTest, UnlockingByVideo) {
  LaunchToMenu();
  OpenGarage();
  ASSERT_TRUE(Press("next"));
  ASSERT_TRUE(Press("watchVideoBtnCarUnlock"));
  // The flag is up while the video plays and marks the reward as a car unlock; it is down again
  // once the car has been handed over.
  EXPECT_TRUE(MainMenu::CarsUnlock);
  EXPECT_TRUE(Shown("TestAdvertRewarded"));
  // FreshApp sets the test adverts to 0.2 s of latency and 1 s of video, so 1.3 s covers both.
  RunFor(1.3f);
  EXPECT_FALSE(MainMenu::CarsUnlock);
  EXPECT_EQ(Prefs::GetInt("car1"), 1);
  EXPECT_EQ(Prefs::GetInt("car"), 1);
  EXPECT_TRUE(Shown("select"));
  EXPECT_FALSE(Shown("watchVideoBtnCarUnlock"));
}

TEST_F(MainMenuTest, TheDumpShowsTheMenu) {
  Prefs::SetInt("gamecoins", 345);
  LaunchToMenu();
  // Only the tile is pressed, not the select button, so the dump reports mode 1 while the panel is
  // still "menu".
  ASSERT_TRUE(Press("DrivingMode"));
  nlohmann::json menu = engine::Dump::Take()["menu"];
  EXPECT_EQ(menu["panel"], "menu");
  EXPECT_EQ(menu["index"], 0);
  EXPECT_EQ(menu["coins"], 345);
  EXPECT_EQ(menu["selectedMode"], 1);
  EXPECT_EQ(menu["control"], "Buttons");
}

// The banner advert hangs from the top edge: 50 dp, a dp being the shorter side / 411 pixels.
float BannerHeight() {
  // With a shorter side of 1080 pixels this gives 50 * 1080 / 411, about 131 pixels.
  return 50.f * static_cast<float>(std::min(engine::Screen::Width(), engine::Screen::Height())) / 411.f;
}

// Finds an element by its path below MenuCanvas, which keeps equal names in different panels
// apart. A wrong path records a failure and returns an empty rectangle, so the test goes on and
// does not crash. In these rectangles y is the lower edge and grows upwards.
engine::Rect ScreenRectOf(const char* path) {
  engine::SceneObject* canvas = engine::SceneObject::Find("MenuCanvas");
  engine::Transform* t = canvas ? canvas->GetTransform().Find(path) : nullptr;
  EXPECT_NE(t, nullptr) << path;
  return t ? t->Object().GetComponent<engine::ui::RectTransform>()->ScreenRect() : engine::Rect{};
}

TEST_F(MainMenuTest, HeadingsStayOnScreenAndBelowTheBannerOnWidePhones) {
  for (int width : {1920, 2340, 2400}) {
    SCOPED_TRACE(width);
    FreshApp();
    engine::Screen::SetSize(1080, width);  // portrait until the menu turns the phone
    LaunchToMenu();
    // The phone starts upright with this value as its height; seeing it as the width proves that
    // the menu has turned the screen.
    ASSERT_EQ(engine::Screen::Width(), width);
    const float top = static_cast<float>(engine::Screen::Height());
    for (const char* path : {"MenuPanel/HeadingFrame/Heading/Title", "MenuPanel/HeadingFrame/Heading/Subtitle"}) {
      const engine::Rect r = ScreenRectOf(path);
      EXPECT_LE(r.y + r.height, top) << path;
      EXPECT_GE(r.y, 0.f) << path;
    }
    OpenGarage();
    const engine::Rect garage = ScreenRectOf("GaragePanel/Frame/Title");
    // On a height of 1080 the title's upper edge has to stay at or below about 949, which is 1080
    // less the banner's 131.
    EXPECT_LE(garage.y + garage.height, top - BannerHeight());
    ASSERT_TRUE(Press("select"));
    RunFor(2.1f);
    const engine::Rect levels = ScreenRectOf("LevelPanel/Frame/Title");
    EXPECT_LE(levels.y + levels.height, top - BannerHeight());
    // The heading sits above the first row of level tiles.
    EXPECT_GE(levels.y, ScreenRectOf("LevelPanel/Level0").y + ScreenRectOf("LevelPanel/Level0").height);
  }
}

TEST_F(MainMenuTest, TheSettingsVolumeHandlesStandApart) {
  LaunchToMenu();
  ASSERT_TRUE(Press("setting"));
  const engine::Rect music = ScreenRectOf("SettingPanel/Frame/Card/MusicSlider/Handle");
  const engine::Rect sound = ScreenRectOf("SettingPanel/Frame/Card/SoundSlider/Handle");
  // Two empty rectangles would satisfy the gap check below as 0 >= 0, so the handle must have a
  // real height first.
  ASSERT_GT(music.height, 0.f);
  // One handle above the other, with a clear gap between them.
  EXPECT_GE(music.y - (sound.y + sound.height), 0.2f * music.height);
}

// --- Level panel ---------------------------------------------------------------------------

class LevelPanel : public MainMenuTest {
 protected:
  // A level counts as open when its button is not dimmed and the tile's second child is inactive.
  // This depends on the order in which the tile's children are built. A level without a tile
  // counts as closed.
  static bool Clickable(int level) {
    auto* o = engine::SceneObject::Find(("Level" + std::to_string(level)).c_str());
    return o && !o->GetComponent<engine::ui::Button>()->Dimmed() && !o->GetTransform().Child(1)->Object().ActiveSelf();
  }
  // Launches the app itself, so saved keys that should affect the tiles must be set before this
  // call.
  static void OpenLevels() {
    LaunchToMenu();
    OpenGarage();
    ASSERT_TRUE(Press("select"));
    RunFor(2.1f);
  }
};

TEST_F(LevelPanel, ButtonsUnlockFromTheLevelKeysOnly) {
  const int count = content::DrivingLevelCount();
  ASSERT_GE(count, 2);
  // With fewer than five levels no extra level is won, and -1 makes skipped + 1 equal 0 below, a
  // tile that is open anyway.
  const int skipped = count >= 5 ? count / 2 : -1;  // won out of order, through a skip
  // Set to the last level on purpose: if this key opened tiles, the whole panel would be open and
  // the loop below would fail.
  Prefs::SetInt("LatestLevelPlayed", count - 1);
  Prefs::SetInt("Level0", 1);
  if (skipped > 0) Prefs::SetInt(LevelKey(skipped), 1);
  Prefs::SetInt(LevelKey(count - 1), 1);  // the last level: nothing after it
  OpenLevels();
  // A tile opens from the key of the level before it, and level 0 is open regardless. With 10
  // levels the keys of 0, 5 and 9 are set, so tiles 0, 1 and 6 are open and the rest are closed.
  for (int i = 0; i < count; ++i) EXPECT_EQ(Clickable(i), i == 0 || i == 1 || i == skipped + 1) << i;
  EXPECT_EQ(engine::SceneObject::Find(("Level" + std::to_string(count)).c_str()), nullptr);
}

TEST_F(LevelPanel, ALockedTileShowsItsNumberBesideThePadlock) {
  OpenLevels();
  const int count = content::DrivingLevelCount();
  ASSERT_GE(count, 2);
  // Starts at 1 because level 0 is open and shows no padlock.
  for (int i = 1; i < count; ++i) {
    const std::string tile = "LevelPanel/Level" + std::to_string(i);
    const engine::Rect number = ScreenRectOf((tile + "/Number").c_str());
    const engine::Rect padlock = ScreenRectOf((tile + "/Lock/Padlock").c_str());
    ASSERT_TRUE(Shown(("Level" + std::to_string(i)).c_str()));
    // Two rectangles are apart when one ends before the other begins on at least one axis, so
    // above, below, left and right all pass.
    const bool apart = padlock.y + padlock.height <= number.y || number.y + number.height <= padlock.y ||
                       padlock.x + padlock.width <= number.x || number.x + number.width <= padlock.x;
    EXPECT_TRUE(apart) << tile;
  }
}

TEST_F(LevelPanel, WithNothingWonOnlyLevelZeroAndTheKeyIsCreated) {
  OpenLevels();
  // The default of -1 proves that the panel created the key with 0, not that the key is missing.
  EXPECT_EQ(Prefs::GetInt("LatestLevelPlayed", -1), 0);
  EXPECT_TRUE(Clickable(0));
  EXPECT_FALSE(Clickable(1));

  // A finger on the locked tile holds it like any button, is told what opens it, and the notice
  // goes by itself; the level is not picked.
  const engine::Rect tile = ScreenRectOf("LevelPanel/Level1");
  const engine::Vec2 centre{tile.x + tile.width / 2, tile.y + tile.height / 2};
  // Sends real pointer events where Press would only trigger the button, because the held state
  // between down and up is part of what is checked.
  engine::Input::QueuePointer(engine::PointerEventKind::Down, centre);
  RunFor(0.05f);
  EXPECT_TRUE(engine::SceneObject::Find("Level1")->GetComponent<engine::ui::Button>()->IsPressed());
  engine::Input::QueuePointer(engine::PointerEventKind::Up, centre);
  RunFor(0.05f);
  ASSERT_TRUE(Shown("LockedLevelNotice"));
  // Tiles count from 0 and the text from 1: the tile named Level1 is opened by winning level 0,
  // which the player knows as level 1.
  EXPECT_EQ(engine::SceneObject::Find("LockedLevelNotice")->GetTransform().Find("Text")->Object().GetComponent<engine::ui::Text>()->GetText(),
            "Win level 1 first");
  EXPECT_EQ(Scene(), "mainmenu");
  RunFor(2.1f);
  EXPECT_FALSE(Shown("LockedLevelNotice"));
  // Brings the time since the tap to more than 3 s, past the 2.5 s after which a picked level
  // would have left the menu.
  RunFor(1.f);
  EXPECT_EQ(Scene(), "mainmenu") << "a locked level is not played";
}

TEST_F(LevelPanel, APickLeavesForTheDrivingSceneInTwoAndAHalfSeconds) {
  // Level 0 won opens tile 1, and car 2 owned lets the garage select it after two steps forward.
  Prefs::SetInt("Level0", 1);
  Prefs::SetInt("car2", 1);
  LaunchToMenu();
  OpenGarage();
  ASSERT_TRUE(Press("next"));
  ASSERT_TRUE(Press("next"));
  ASSERT_TRUE(Press("select"));
  EXPECT_EQ(MainMenu::currentcar, 2);
  EXPECT_EQ(Prefs::GetInt("car"), 2);
  RunFor(2.1f);
  ASSERT_TRUE(Press("Level1"));
  EXPECT_EQ(MissionSelection_CS::levelno, 1);
  EXPECT_TRUE(Shown("TestAdvertRectangle"));
  EXPECT_TRUE(Shown("Loading"));
  // The interstitial is due about 1.5 s after the pick, so it is checked just before and just
  // after that moment.
  RunFor(1.45f);
  EXPECT_FALSE(Shown("TestAdvertInterstitial"));
  RunFor(0.1f);
  EXPECT_TRUE(Shown("TestAdvertInterstitial"));
  EXPECT_EQ(Scene(), "mainmenu");
  // Adds up to 1.45 + 0.1 + 0.9 = 2.45 s, plus the frame that Press ran. The next 0.05 s cross the
  // 2.5 s mark.
  RunFor(0.9f);
  EXPECT_EQ(Scene(), "mainmenu") << "2.47 s after the pick";
  RunFor(0.05f);
  EXPECT_EQ(Scene(), "gameplay");
  RunFor(0.1f);
  // Read from the driving mode's own state, which shows that both the level and the car came
  // through the scene change.
  nlohmann::json driving = engine::Dump::Peek()["driving"];
  EXPECT_EQ(driving["level"], 1);
  EXPECT_EQ(driving["car"], 2);
}

}  // namespace

// --- Round trips with the driving mode -------------------------------------------------------

TEST_F(MainMenuTest, BackFromBuyingACarTheMenuOpensOnTheGarage) {
  LaunchToMenu();
  // A static flag, so it survives the scene change. The menu is already running here, and it is
  // the one loaded next that opens on the garage.
  GManager::iscarbuy = true;
  engine::Scenes::LoadNow("mainmenu");
  // Gives the newly loaded menu the frame in which it starts.
  engine::Engine::Get().Frame();
  EXPECT_EQ(Menu().ShownPanel(), "garage");
  EXPECT_TRUE(Shown("GarageCamera"));
  EXPECT_FALSE(Shown("MainMenuCamera"));
}

TEST_F(MainMenuTest, AnEarnedRewardInTheDrivingSceneServesTheSkipAndKeepsTheCarFlag) {
  ASSERT_GE(content::DrivingLevelCount(), 2);
  LaunchToMenu();
  MissionSelection_CS::levelno = 0;
  engine::Scenes::LoadNow("gameplay");
  RunFor(0.5f);
  ASSERT_TRUE(GManager::gm);
  // Both rewards are pending at once, and the result depends on who is there to serve them: the
  // driving scene takes the skip, while the car flag waits for a menu.
  MainMenu::CarsUnlock = true;
  GManager::LevelSkip = true;
  adsManager::Instance->videoRewardDone();
  EXPECT_TRUE(MainMenu::CarsUnlock) << "no menu in this scene";
  EXPECT_FALSE(GManager::LevelSkip);
  // The skip stores the current level 0 as won and moves the level number on to 1, which is why at
  // least two levels are required above.
  EXPECT_EQ(Prefs::GetInt("Level0"), 1);
  EXPECT_EQ(MissionSelection_CS::levelno, 1);
}

TEST_F(MainMenuTest, TheMenusOwnLevelChoiceLeavesByTheNextBuildIndexAfterSixSeconds) {
  LaunchToMenu();
  Menu().level_selection(3);
  EXPECT_EQ(MainMenu::currentlevel, 3);
  EXPECT_EQ(Menu().ShownPanel(), "loading");
  RunFor(5.9f);
  EXPECT_EQ(Scene(), "mainmenu");
  RunFor(0.2f);
  EXPECT_EQ(Scene(), "gameplay");
  // Fixes the order of the registered scenes: the driving scene must come directly after the menu,
  // since this route leaves by index and not by name.
  EXPECT_EQ(engine::Scenes::Active().buildIndex, engine::Scenes::IndexOf("mainmenu") + 1);
}

TEST_F(MainMenuTest, RewardAddsTwoHundredCoinsAndStopsAtTheLargestBalance) {
  LaunchToMenu();
  // Set after the launch, so 250 shows that the reward adds to the stored balance and not to the
  // one the menu read at its start.
  Prefs::SetInt("gamecoins", 50);
  Menu().reward();
  EXPECT_EQ(Prefs::GetInt("gamecoins"), 250);
  // Adding 200 here would pass the largest int by 190, so the balance stops at the maximum and
  // does not wrap to a negative number.
  Prefs::SetInt("gamecoins", std::numeric_limits<int>::max() - 10);
  Menu().reward();
  EXPECT_EQ(Prefs::GetInt("gamecoins"), std::numeric_limits<int>::max());
}

namespace {

// Held sideways, a notch takes a strip off the left or the right side: every button of the menu,
// the garage and the level panel keeps out of it, as does the coin counter.
TEST_F(MainMenuTest, ButtonsAndTheCoinCounterKeepOutOfTheNotch) {
  LaunchToMenu();
  const float width = static_cast<float>(engine::Screen::Width()), height = static_cast<float>(engine::Screen::Height());
  ASSERT_GT(width, height) << "the menu is landscape";
  const struct {
    const char* side;
    // The part of the screen that stays usable. A strip of 120 pixels is cut from one side: from
    // the left, x starts at 120; from the right, x ends at width - 120.
    engine::Rect safe;
  } notches[] = {{"left", {120, 0, width - 120, height}}, {"right", {0, 0, width - 120, height}}};
  auto checkScreen = [](const char* screen, const engine::Rect& safe) {
    SCOPED_TRACE(screen);
    // Lets a few frames pass so that the layout takes up the safe area before anything is
    // measured.
    RunFor(0.1f);
    int seen = 0;
    for (const engine::ui::ButtonOnScreen& b : engine::ui::ButtonsOnScreen()) {
      ++seen;
      EXPECT_GE(b.rect.x, safe.x) << b.button->GetObject().Name();
      EXPECT_LE(b.rect.x + b.rect.width, safe.x + safe.width) << b.button->GetObject().Name();
    }
    // Without this, a screen that reported no buttons would pass, as the loop would check nothing.
    EXPECT_GT(seen, 1);
    const engine::Rect coins = engine::ui::RectOf(*engine::SceneObject::Find("Coins"))->ScreenRect();
    EXPECT_GE(coins.x, safe.x);
    EXPECT_LE(coins.x + coins.width, safe.x + safe.width);
  };
  for (const auto& notch : notches) {
    SCOPED_TRACE(std::string(notch.side) + " notch");
    // Changed while the menu is running and without a new launch, so the layout has to follow a
    // notch that moves from one side to the other.
    engine::Screen::SetSafeArea(notch.safe);
    checkScreen("menu", notch.safe);
    OpenGarage();
    checkScreen("garage", notch.safe);
    ASSERT_TRUE(Press("select"));
    RunFor(2.1f);
    ASSERT_EQ(Menu().ShownPanel(), "levels");
    checkScreen("levels", notch.safe);
    // Walks back through the garage to the menu, because the next round opens the garage from
    // there.
    ASSERT_TRUE(Press("back"));
    RunFor(1.f);
    ASSERT_TRUE(Press("back"));
    RunFor(1.f);
    ASSERT_EQ(Menu().ShownPanel(), "menu");
  }
}

}  // namespace

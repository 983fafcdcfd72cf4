// The first drive shows the controls of the scheme in use, with their keys on a desktop, until the
// player closes the help; it does not come back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/BackAction.h"
#include "engine/Application.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "tests/driving/DrivingTestScene.h"

namespace {

using namespace driving_test;

class ControlsHelp : public DrivingScene {
 protected:
  void TearDown() override {
    engine::Application::SetDesktop(true);  // a platform fact: it outlives engine resets
    DrivingScene::TearDown();
  }
  static engine::SceneObject* Help() { return engine::SceneObject::Find("ControlsHelp"); }
  // The texts the help shows, in the order of its columns.
  static std::vector<std::string> Texts(const char* name) {
    std::vector<std::string> out;
    for (int i = 0; i < 4; ++i)
      if (engine::Transform* t = Help()->GetTransform().Find("Control" + std::to_string(i) + "/" + name))
        out.push_back(t->Object().GetComponent<engine::ui::Text>()->GetText());
    return out;
  }
  static bool Shown(const char* path) {
    engine::Transform* t = Help()->GetTransform().Find(path);
    return t && t->Object().ActiveInHierarchy();
  }
};

TEST_F(ControlsHelp, TheFirstDriveShowsEachControlWithItsKeysUntilClosed) {
  Load(1);
  ASSERT_NE(Help(), nullptr);
  EXPECT_EQ(Texts("Caption"), (std::vector<std::string>{"STEER", "GAS", "REVERSE", "BRAKE"}));
  EXPECT_EQ(Texts("Keys"),
            (std::vector<std::string>{"\u2190 \u2192  or  A D", "\u2191  or  W", "\u2193  or  S"}));
  EXPECT_TRUE(Shown("Control3/SpaceKey"));
  EXPECT_TRUE(Shown("Control0/Arrows/SteerLeft"));
  EXPECT_FALSE(Shown("Control0/SteeringWheel"));
  // The car drives while it is up.
  Hold("up", 1.f);
  EXPECT_GT(Car()->GetComponent<Tarnwick::CarController>()->Speed(), 1.f);

  ASSERT_TRUE(engine::ui::PressButton("CloseControlsHelp"));
  engine::Engine::Get().RunFrames(1);
  EXPECT_EQ(Help(), nullptr);
  Load(0);
  EXPECT_EQ(Help(), nullptr);
}

TEST_F(ControlsHelp, OnAPhoneItShowsThePadsWithoutKeys) {
  engine::Application::SetDesktop(false);
  Load(0);
  ASSERT_NE(Help(), nullptr);
  EXPECT_EQ(Texts("Caption"), (std::vector<std::string>{"STEER", "GAS", "REVERSE"}));
  EXPECT_TRUE(Texts("Keys").empty());
}

TEST_F(ControlsHelp, TheSteeringPictureFollowsTheScheme) {
  engine::Prefs::SetString("control", "Steering");
  Load(0);
  engine::Engine::Get().RunFrames(1);
  EXPECT_TRUE(Shown("Control0/SteeringWheel"));
  EXPECT_FALSE(Shown("Control0/Arrows"));
  gm()->ControlSetting("Buttons");
  engine::Engine::Get().RunFrames(1);
  EXPECT_FALSE(Shown("Control0/SteeringWheel"));
  EXPECT_TRUE(Shown("Control0/Arrows"));
}

TEST_F(ControlsHelp, TheBackKeyClosesItBeforeItPauses) {
  content::InstallBackAction();
  Load(0);
  Key("escape", true);
  Key("escape", false);
  EXPECT_EQ(Help(), nullptr);
  Run(1.f);
  EXPECT_EQ(Panel(), "none");
  EXPECT_EQ(engine::Prefs::GetInt("DrivingControlsHelp"), 1);
}

}  // namespace

// The on-screen controls of the driving scene follow the control scheme and sit where the kit
// reads the touches.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/ui/Canvas.h"
#include "kit/ControlSettings.h"
#include "tests/driving/DrivingTestScene.h"

namespace {

using namespace driving_test;
using engine::SceneObject;

class Controls : public DrivingScene {
 protected:
  void SetUp() override {
    DrivingScene::SetUp();
    engine::Screen::SetSize(1920, 1080);
  }
  static bool Shown(const char* name) {
    SceneObject* o = SceneObject::Find(name);
    return o && o->ActiveInHierarchy();
  }
};

TEST_F(Controls, EachSchemeShowsItsOwnPads) {
  struct Case {
    const char* scheme;
    bool buttons, wheel;
  };
  for (const Case& c : {Case{"Buttons", true, false}, Case{"Steering", false, true}}) {
    SCOPED_TRACE(c.scheme);
    engine::Prefs::SetString("control", c.scheme);
    Load(0);
    EXPECT_EQ(Shown("SteerLeft"), c.buttons);
    EXPECT_EQ(Shown("SteerRight"), c.buttons);
    EXPECT_EQ(Shown("SteeringWheel"), c.wheel);
    EXPECT_TRUE(Shown("Gas"));
    EXPECT_TRUE(Shown("Brake"));
  }
}

TEST_F(Controls, HoldingTheDrawnPadsDrivesAndSteersTheCar) {
  engine::Prefs::SetString("control", "Buttons");
  Load(0);
  auto centre = [](const char* name) {
    engine::Rect r = engine::ui::RectOf(*SceneObject::Find(name))->ScreenRect();
    return engine::Vec2{r.x + 0.5f * r.width, r.y + 0.5f * r.height};
  };
  engine::Input::QueuePointer(engine::PointerEventKind::Down, centre("Gas"), 0);
  engine::Input::QueuePointer(engine::PointerEventKind::Down, centre("SteerRight"), 1);
  Run(1.5f);
  auto* car = Car()->GetComponent<Tarnwick::CarController>();
  EXPECT_GT(car->Speed(), 2.f);
  EXPECT_GT(car->Steering(), 0.5f);
  EXPECT_GT(Car()->GetTransform().Position().x, 0.2f) << "turned right, towards +x";
}

}  // namespace

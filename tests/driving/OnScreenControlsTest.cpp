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

// Each test picks its control scheme and loads a level itself; the fixture only fixes the screen.
class Controls : public DrivingScene {
 protected:
  void SetUp() override {
    DrivingScene::SetUp();
    // The base SetUp runs first, and the size is set before a test loads a level. The notch test's
    // rectangles are written for this size: 120 + 1800 = 1920.
    engine::Screen::SetSize(1920, 1080);
  }
  // False both for a name that is not in the scene and for an object switched off, itself or
  // through a parent.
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
    // The scheme is stored before the level loads, and the pads are checked straight after the
    // load, with no frame run in between.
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
  // Reads where a pad is drawn now, so it is called after Load, and the name has to exist because
  // the result of Find is dereferenced at once.
  auto centre = [](const char* name) {
    engine::Rect r = engine::ui::RectOf(*SceneObject::Find(name))->ScreenRect();
    return engine::Vec2{r.x + 0.5f * r.width, r.y + 0.5f * r.height};
  };
  // Two fingers, ids 0 and 1, go down and are not lifted, so gas and steering are both held for
  // the whole run.
  engine::Input::QueuePointer(engine::PointerEventKind::Down, centre("Gas"), 0);
  engine::Input::QueuePointer(engine::PointerEventKind::Down, centre("SteerRight"), 1);
  Run(1.5f);
  auto* car = Car()->GetComponent<Tarnwick::CarController>();
  EXPECT_GT(car->Speed(), 2.f);
  EXPECT_GT(car->Steering(), 0.5f);
  EXPECT_GT(Car()->GetTransform().Position().x, 0.2f) << "turned right, towards +x";
}

// Held sideways, a notch takes a strip off the left or the right side: the pads, the counters and
// the pause button keep out of it, and the pads still take touches where they are drawn.
TEST_F(Controls, PadsCountersAndPauseKeepOutOfTheNotch) {
  auto rectOf = [](const char* name) { return engine::ui::RectOf(*SceneObject::Find(name))->ScreenRect(); };
  // Each notch takes 120 pixels: the left one leaves x from 120 to 1920, the right one x from 0 to
  // 1800.
  const struct {
    const char* side;
    engine::Rect safe;
  } notches[] = {{"left", {120, 0, 1800, 1080}}, {"right", {0, 0, 1800, 1080}}};
  for (const auto& notch : notches) {
    for (const char* scheme : {"Buttons", "Steering"}) {
      SCOPED_TRACE(std::string(notch.side) + " notch, " + scheme);
      engine::Screen::SetSafeArea(notch.safe);
      engine::Prefs::SetString("control", scheme);
      Load(0);
      Run(0.1f);
      const bool buttons = std::string(scheme) == "Buttons";
      // Both schemes share one list of fixed length, so with the wheel the last place just repeats
      // "Gas".
      for (const char* name : {"LevelTag", "Hits", "Coins", "pause", "Gas", "Brake", buttons ? "SteerLeft" : "SteeringWheel",
                               buttons ? "SteerRight" : "Gas"}) {
        const engine::Rect r = rectOf(name);
        EXPECT_GE(r.x, notch.safe.x) << name;
        EXPECT_LE(r.x + r.width, notch.safe.x + notch.safe.width) << name;
      }
      if (!buttons) continue;
      const engine::Rect steer = rectOf("SteerLeft");
      // The touch goes to the middle of the rectangle as drawn inside the safe area; if the touch
      // zone had stayed behind, the steering would not pass -0.5.
      engine::Input::QueuePointer(engine::PointerEventKind::Down, {steer.x + 0.5f * steer.width, steer.y + 0.5f * steer.height}, 0);
      Run(0.5f);
      EXPECT_LT(Car()->GetComponent<Tarnwick::CarController>()->Steering(), -0.5f) << "the drawn left pad does not steer";
      // Lifts finger 0 and runs briefly, so that the next pass can put the same finger down
      // afresh.
      engine::Input::QueuePointer(engine::PointerEventKind::Up, {steer.x + 0.5f * steer.width, steer.y + 0.5f * steer.height}, 0);
      Run(0.1f);
    }
  }
}

}  // namespace

// The shipped levels as the player sees them in the game framing: every car on the screen, none
// under a button of the interface, so that a swipe on any car reaches that car.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "content/PuzzleScene.h"
#include "engine/Collider.h"
#include "engine/ui/Canvas.h"
#include "src/puzzle/presentation/CameraController.h"

namespace {

struct ScreenShape {
  int width, height;
};

struct Button {
  std::string name;
  engine::Rect box;
};

// The buttons of the game interface that take presses, with the replay and skip buttons shown.
std::vector<Button> InterfaceButtons() {
  std::vector<Button> out;
  engine::SceneObject* canvas = engine::SceneObject::Find("GameUI");
  if (!canvas) return out;
  std::vector<engine::ui::Button*> buttons;
  canvas->GetComponentsInChildren<engine::ui::Button>(buttons);
  for (engine::ui::Button* b : buttons)
    if (b->GetObject().ActiveInHierarchy()) out.push_back({b->GetObject().Name(), engine::ui::RectOf(b->GetObject())->ScreenRect()});
  return out;
}

// The corners of a car's body box on the screen, at the ground and at the roof.
std::vector<Vec2> CarOutline(MovableController& car) {
  std::vector<Vec2> out;
  engine::BoxCollider* box = car.GetObject().GetComponentInChildren<engine::BoxCollider>();
  if (!box) return out;
  const engine::Transform& t = box->GetObject().GetTransform();
  const Vec3 c = box->Center(), h = box->Size() * 0.5f;
  engine::Camera* camera = CameraController::MainCamera();
  for (float x : {-1.f, 1.f})
    for (float y : {-1.f, 1.f})
      for (float z : {-1.f, 1.f}) {
        const Vec3 s = camera->WorldToScreenPoint(t.TransformPoint(c + Vec3{h.x * x, h.y * y, h.z * z}));
        out.push_back({s.x, s.y});
      }
  return out;
}

class LotFraming : public PuzzleScene, public ::testing::WithParamInterface<ScreenShape> {
 protected:
  void SetUp() override {
    width_ = GetParam().width;
    height_ = GetParam().height;
    PuzzleScene::SetUp();
  }
};

TEST_P(LotFraming, EveryCarOfEveryShippedLevelIsOnScreenAndClearOfTheButtons) {
  const int levels = content::PuzzleLevels()->LevelsCount();
  ASSERT_GT(levels, 0);
  for (int index = 0; index < levels; ++index) {
    Open(index);
    Play();
    Tarnwick::UIController::SetReplayButtonVisibility(true);
    Tarnwick::UIController::SetSkipButtonVisibility(true);
    Run(0.7f);
    const std::vector<Button> buttons = InterfaceButtons();
    for (const char* shown : {"ReplayButton", "GamePlayMenuReward", "ShopButton", "MainMenu"})
      ASSERT_TRUE(std::any_of(buttons.begin(), buttons.end(), [&](const Button& b) { return b.name == shown; })) << shown;
    for (int i = 0; i < LevelObjectsSpawner::MovablesCount(); ++i) {
      MovableController* car = LevelObjectsSpawner::GetCar(i);
      if (!car || !car->GetObject().ActiveInHierarchy()) continue;
      for (Vec2 p : CarOutline(*car)) {
        for (const Button& b : buttons) {
          EXPECT_FALSE(b.box.Contains(p)) << "level index " << index << ": car " << i << " lies under " << b.name;
        }
        EXPECT_TRUE(p.x >= 0 && p.x <= width_ && p.y >= 0 && p.y <= height_)
            << "level index " << index << ": car " << i << " reaches off the screen at (" << p.x << ", " << p.y << ")";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Portrait, LotFraming, ::testing::Values(ScreenShape{1080, 1920}, ScreenShape{1080, 2340}),
                         [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

}  // namespace

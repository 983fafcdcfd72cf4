// The start panel as drawn: on the first level, with "TAP TO PLAY" at its largest, the caption's
// letters stay inside the lot, clear of the kerbs standing at its sides.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "content/Scenes.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/platform/GlRenderer.h"
#include "engine/platform/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "src/puzzle/flow/LevelController.h"
#include "src/puzzle/presentation/CameraController.h"
#include "src/puzzle/presentation/EnvironmentController.h"
#include "src/puzzle/presentation/EnvironmentStartPanel.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kWidth = 360, kHeight = 640;

class StartPanelPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Application::SetPersistentDataPath(folder_);
    engine::Prefs::Open(folder_);
    engine::Screen::SetSize(kWidth, kHeight);
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    window_ = std::make_unique<engine::platform::Window>();
    std::string error;
    if (!window_->Open(kWidth, kHeight, "test", error, true)) GTEST_SKIP() << "no offscreen GL ES context: " << error;
    renderer_ = std::make_unique<engine::platform::GlRenderer>();
    ASSERT_TRUE(renderer_->Ready()) << renderer_->Error();
    content::RegisterScenes();
  }
  void TearDown() override {
    renderer_.reset();
    window_.reset();
    engine::Engine::Reset();
  }

  testsupport::TempFolder folder_{"start-panel"};
  std::unique_ptr<engine::platform::Window> window_;
  std::unique_ptr<engine::platform::GlRenderer> renderer_;
};

TEST_F(StartPanelPicture, TapToPlayAtItsLargestStaysClearOfTheKerbs) {
  engine::Prefs::SetInt("StartTutorial", 3);
  engine::Scenes::LoadNow("Game");
  engine::Engine::Get().RunSeconds(3.f, 1.f / 60);
  EnvironmentController* environment = LevelController::Environment();
  ASSERT_NE(environment, nullptr);
  EnvironmentStartPanel* panel = environment->GetStartPanel();
  ASSERT_TRUE(panel && panel->tapToPlayText);
  engine::Transform& caption = panel->tapToPlayText->GetTransform();
  // Its entrance overshoots well past its full size (further than the pulse that follows ever
  // grows it): wait for the top of that overshoot.
  float previous = 0;
  bool peaked = false;
  for (int frame = 0; frame < 60 * 8 && !peaked; ++frame) {
    engine::Engine::Get().Frame(1.f / 60);
    const float scale = caption.LocalScale().x;
    peaked = previous > std::max(1.f, panel->growthScale) && scale < previous;
    previous = scale;
  }
  ASSERT_TRUE(peaked) << "the caption never reached the top of its pulse";
  // The caption's letters are what changes when it is taken away.
  auto picture = [] {
    engine::Engine::Get().Frame(1.f / 60);
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  };
  const std::vector<unsigned char> with = picture();
  panel->tapToPlayText->GetObject().SetActive(false);
  const std::vector<unsigned char> without = picture();

  // The lot's sides at the caption's depth, and the caption's rows, on the screen.
  engine::Camera* camera = CameraController::MainCamera();
  ASSERT_NE(camera, nullptr);
  const Tarnwick::Level* level = LevelController::CurrentLevel();
  ASSERT_NE(level, nullptr);
  const Vec3 centre = caption.Position();
  const float left = camera->WorldToScreenPoint({0, centre.y, centre.z}).x;
  const float right = camera->WorldToScreenPoint({static_cast<float>(level->Size().x), centre.y, centre.z}).x;
  ASSERT_LT(left, right);

  auto ink = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
    return std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) + std::abs(with[i + 2] - without[i + 2]) > 60;
  };
  // Only the rows of the caption's box.
  Vec3 corners[4];
  engine::ui::RectOf(panel->tapToPlayText->GetObject())->WorldCorners(corners);
  float bottom = kHeight, top = 0;
  for (const Vec3& c : corners) {
    const float y = camera->WorldToScreenPoint(c).y;
    bottom = std::min(bottom, y), top = std::max(top, y);
  }
  int inkLeft = kWidth, inkRight = -1;
  for (int y = std::max(0, static_cast<int>(bottom)); y <= std::min(kHeight - 1, static_cast<int>(top)); ++y)
    for (int x = 0; x < kWidth; ++x)
      if (ink(x, y)) inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);

  ASSERT_GE(inkRight, 0) << "no caption drawn";
  // A clear gap on both sides: letters cut off by a kerb run right up to the lot's side.
  const float gap = (right - left) * 0.02f;
  EXPECT_GT(inkLeft, left + gap) << "lot from " << left << " to " << right << ", caption from " << inkLeft;
  EXPECT_LT(inkRight, right - gap) << "lot from " << left << " to " << right << ", caption to " << inkRight;
}

}  // namespace

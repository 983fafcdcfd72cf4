// The puzzle as drawn. The start panel: on the first level, with "TAP TO PLAY" at its largest, the
// caption's letters stay inside the lot, clear of the kerbs standing at its sides. A big lot: its
// cars in the several body colours of the car skin, their glass and tyres in their own colours.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "content/PuzzleScene.h"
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
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/LevelController.h"
#include "src/puzzle/presentation/CameraController.h"
#include "src/puzzle/presentation/EnvironmentController.h"
#include "src/puzzle/presentation/EnvironmentStartPanel.h"
#include "src/store/CarSkinProduct.h"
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

// Hue in degrees, saturation and value of a colour.
struct Hsv {
  float h, s, v;
};
Hsv ToHsv(float r, float g, float b) {
  const float hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
  float h = 0;
  if (d > 0) h = hi == r ? 60 * std::fmod((g - b) / d + 6, 6.f) : hi == g ? 60 * ((b - r) / d + 2) : 60 * ((r - g) / d + 4);
  return {h, hi > 0 ? d / hi : 0, hi};
}
Hsv ToHsv(const unsigned char* p) { return ToHsv(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f); }

TEST_F(StartPanelPicture, ABigLotShowsTheSkinsBodyColoursWithGlassAndTyresKept) {
  const auto levels = content::PuzzleLevels();
  ASSERT_TRUE(levels);
  int big = -1;
  for (int i = 0; i < levels->LevelsCount() && big < 0; ++i)
    if (levels->GetLevel(i)->MovableObjects().size() >= 40) big = i;
  ASSERT_GE(big, 0) << "no lot of 40 cars or more";
  engine::Prefs::SetInt("settings_ActualLevelID", big);
  engine::Prefs::SetInt("settings_CurrentLevelID", big);
  engine::Prefs::SetInt("StartTutorial", 3);
  engine::Scenes::LoadNow("Game");
  engine::Engine::Get().RunSeconds(1.f, 1.f / 60);
  GameController::StartGame();
  engine::Engine::Get().RunSeconds(3.f, 1.f / 60);
  // The cars alone, over a plain grey, with no interface in front.
  engine::Camera* camera = CameraController::MainCamera();
  ASSERT_NE(camera, nullptr);
  camera->SetCullingMask(1u << Layers::kCars);
  camera->SetBackgroundColor({0.5f, 0.5f, 0.5f, 1});
  for (const auto& object : engine::SceneObject::All())
    if (object->GetComponent<engine::ui::Canvas>()) object->SetActive(false);
  engine::Engine::Get().Frame(1.f / 60);
  std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

  // The default car skin's palette, seen through the lot's light: every colour on the lot, each
  // on a good share of the painted pixels.
  const Tarnwick::CarSkinProduct* skin = GameController::CharacterSkinProduct();
  ASSERT_TRUE(skin);
  std::vector<float> paints;
  for (const Color& c : skin->Palette().BodyColors()) paints.push_back(ToHsv(c.r, c.g, c.b).h);
  ASSERT_GE(paints.size(), 4u) << "the default skin has a palette of several colours";
  std::vector<int> painted(paints.size());
  int glass = 0, tyres = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    const Hsv c = ToHsv(&pixels[i]);
    if (c.s > 0.45f && c.v > 0.3f)
      for (size_t k = 0; k < paints.size(); ++k) {
        const float off = std::fabs(c.h - paints[k]);
        painted[k] += std::min(off, 360 - off) < 9 ? 1 : 0;
      }
    // The pale blue glass, and the near-black grey tyres (painted, they would turn a dark hue).
    glass += c.h > 185 && c.h < 215 && c.s > 0.15f && c.s < 0.42f && c.v > 0.6f ? 1 : 0;
    tyres += c.v < 0.25f && c.s < 0.3f ? 1 : 0;
  }
  for (size_t k = 0; k < paints.size(); ++k) EXPECT_GT(painted[k], 300) << "hardly any body at hue " << paints[k];
  EXPECT_GT(glass, 1500) << "the glass took the paint";
  EXPECT_GT(tyres, 200) << "the tyres took the paint";
}

}  // namespace

// The window as a phone, on an offscreen GL context: it turns with the screen whenever the game
// sets the orientation (size, viewport, pointer mapping), follows vsync and the sleep time-out,
// keeps the safe area on the notch side, and turns window events into engine input (touch
// slots, back key, paced feeding for recorded sessions).
#include <gtest/gtest.h>

#include <SDL.h>
#include <GLES3/gl3.h>


#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/platform/GlRenderer.h"
#include "engine/platform/Window.h"
#include "tests/support/TempFolder.h"

using namespace engine;
using engine::platform::GlRenderer;
using engine::platform::InputEvent;
using engine::platform::Window;

namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Screen::SetSize(270, 480);
    Screen::SetOrientation(ScreenOrientation::Portrait);
    window = std::make_unique<Window>();
    std::string error;
    if (!window->Open(270, 480, "test", error, true)) GTEST_SKIP() << "no offscreen GL ES context: " << error;
  }
  void TearDown() override {
    renderer.reset();
    window.reset();
    Engine::Reset();
  }
  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void PushMouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  void PushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
  void PushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    Push(e);
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<GlRenderer> renderer;
};

TEST_F(WindowTest, TurnsWithTheScreenAndKeepsViewportAndPointerInStep) {
  renderer = std::make_unique<GlRenderer>();
  ASSERT_TRUE(renderer->Ready()) << renderer->Error();
  auto* cam = SceneObject::Create("cam")->AddComponent<Camera>();
  cam->SetBackgroundColor({1, 0, 0, 1});

  // The menu locks landscape during a frame; the window has turned by the time it is drawn.
  Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
  Engine::Get().Frame(1.f / 60);
  EXPECT_EQ(window->DrawableWidth(), 480);
  EXPECT_EQ(window->DrawableHeight(), 270);
  EXPECT_EQ(Screen::Width(), 480);
  EXPECT_EQ(Screen::Height(), 270);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 480);
  EXPECT_EQ(viewport[3], 270);
  EXPECT_FLOAT_EQ(cam->Aspect(), 480.f / 270.f);
  // The camera's background reaches the far right of the turned frame.
  unsigned char px[4] = {};
  glReadPixels(470, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);

  // A click near the top-left corner lands near the top-left of the turned screen.
  PushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  ASSERT_TRUE(window->PumpEvents());
  window->FeedInput();
  Engine::Get().Frame(1.f / 60);
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FLOAT_EQ(Input::MousePosition().x, 10.f);
  EXPECT_FLOAT_EQ(Input::MousePosition().y, 250.f);

  // Back to portrait for the puzzle.
  Screen::SetOrientation(ScreenOrientation::Portrait);
  Engine::Get().Frame(1.f / 60);
  EXPECT_EQ(window->DrawableWidth(), 270);
  EXPECT_EQ(window->DrawableHeight(), 480);
  EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
}

TEST_F(WindowTest, AScreenSizeNoWindowCanHaveIsHeldToOneItCan) {
  Screen::SetSize(0, -5);
  window->Follow();
  EXPECT_GE(window->DrawableWidth(), 1);
  EXPECT_GE(window->DrawableHeight(), 1);
  EXPECT_EQ(Screen::Width(), window->DrawableWidth());
  EXPECT_EQ(Screen::Height(), window->DrawableHeight());
}

TEST_F(WindowTest, FollowsVsyncAndSleepTimeoutWhenTheyChange) {
  Screen::SetSleepTimeout(Screen::kNeverSleep);
  Engine::Get().Frame(1.f / 60);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  Screen::SetSleepTimeout(30);
  Engine::Get().Frame(1.f / 60);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());

  Screen::SetVSyncCount(0);
  Engine::Get().Frame(1.f / 60);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
}

TEST_F(WindowTest, SafeAreaLeavesOutTheNotchOnEachSide) {
  window->SetSafeInset(40);
  EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 270, 440}));
  Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
  window->Follow();
  EXPECT_EQ(Screen::SafeArea(), (Rect{40, 0, 440, 270}));
  Screen::SetOrientation(ScreenOrientation::LandscapeRight);
  window->Follow();
  window->SetSafeInset(40);
  EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 440, 270}));
}

TEST_F(WindowTest, TouchesTakeTheLowestFreeFingerAndMouseCopiesOfTouchesAreSkipped) {
  PushFinger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f);
  PushMouse(SDL_MOUSEBUTTONDOWN, 135, 120, SDL_TOUCH_MOUSEID);
  PushFinger(SDL_FINGERDOWN, 77, 0.1f, 0.9f);
  PushFinger(SDL_FINGERUP, 9001, 0.5f, 0.25f);
  PushFinger(SDL_FINGERDOWN, 5, 0.2f, 0.2f);
  PushFinger(SDL_FINGERMOTION, 123456, 0.3f, 0.3f);  // a touch that began before the window saw it
  PushKey(SDLK_AC_BACK, true);
  ASSERT_TRUE(window->PumpEvents());
  const auto& fed = window->FeedInput();
  ASSERT_EQ(fed.size(), 5u);
  struct Want {
    PointerEventKind kind;
    int finger;
    Vec2 at;
  } want[] = {{PointerEventKind::Down, 0, {135, 360}},
              {PointerEventKind::Down, 1, {27, 48}},
              {PointerEventKind::Up, 0, {135, 360}},
              {PointerEventKind::Down, 0, {54, 384}}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(fed[i].kind, InputEvent::Kind::Pointer) << i;
    EXPECT_EQ(fed[i].pointer, want[i].kind) << i;
    EXPECT_EQ(fed[i].finger, want[i].finger) << i;
    EXPECT_NEAR(fed[i].position.x, want[i].at.x, 1e-3f) << i;
    EXPECT_NEAR(fed[i].position.y, want[i].at.y, 1e-3f) << i;
  }
  EXPECT_EQ(fed[4].kind, InputEvent::Kind::Key);
  EXPECT_EQ(fed[4].key, "escape");
  EXPECT_TRUE(Input::TouchSupported());
}

TEST_F(WindowTest, PacedFeedingGivesEachChangeItsOwnFrameAndFoldsMoves) {
  PushMouse(SDL_MOUSEBUTTONDOWN, 100, 100);
  for (int x : {110, 120, 130}) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = 100;
    Push(e);
  }
  PushKey(SDLK_SPACE, true);
  PushMouse(SDL_MOUSEBUTTONUP, 130, 100);
  ASSERT_TRUE(window->PumpEvents());
  auto pointers = [](const std::vector<InputEvent>& fed) {
    std::vector<InputEvent> out;
    for (const auto& e : fed)
      if (e.kind == InputEvent::Kind::Pointer || e.kind == InputEvent::Kind::Key) out.push_back(e);
    return out;
  };
  auto f1 = pointers(window->FeedInput(true));
  ASSERT_EQ(f1.size(), 1u);
  EXPECT_EQ(f1[0].pointer, PointerEventKind::Down);
  auto f2 = pointers(window->FeedInput(true));
  ASSERT_EQ(f2.size(), 1u);
  EXPECT_EQ(f2[0].pointer, PointerEventKind::Move);
  EXPECT_FLOAT_EQ(f2[0].position.x, 130.f);
  auto f3 = pointers(window->FeedInput(true));
  ASSERT_EQ(f3.size(), 1u);
  EXPECT_EQ(f3[0].kind, InputEvent::Kind::Key);
  auto f4 = pointers(window->FeedInput(true));
  ASSERT_EQ(f4.size(), 1u);
  EXPECT_EQ(f4[0].pointer, PointerEventKind::Up);
  EXPECT_TRUE(window->FeedInput(true).empty());
}

// A link pressed in a shown window goes to the desktop's opener; a hidden window (the pictures of
// a headless run) only logs it, so that a test or a picture run never starts a browser.
TEST(WindowLinks, OnlyAShownWindowHandsALinkToTheDesktop) {
  namespace fs = std::filesystem;
  const testsupport::TempFolder dir("links");
  const fs::path opener = dir / "xdg-open", opened = dir / "opened";
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir.Path().string() + ":" + path).c_str(), 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  for (bool hidden : {true, false}) {
    Engine::Reset();
    Window window;
    if (!window.Open(270, 480, "links", error, hidden)) break;
    Application::OpenURL(hidden ? "https://example.org/hidden" : "https://example.org/shown");
  }
  // The desktop's opener runs detached: wait for the shown window's link.
  std::string text;
  for (int i = 0; i < 100 && error.empty() && text.find('\n') == std::string::npos; ++i) {
    SDL_Delay(50);
    std::ifstream in(opened);
    std::stringstream read;
    read << in.rdbuf();
    text = read.str();
  }
  setenv("PATH", path.c_str(), 1);
  Application::SetUrlOpener({});
  Engine::Reset();
  if (!error.empty()) GTEST_SKIP() << "no offscreen GL ES context: " << error;
  EXPECT_EQ(text, "https://example.org/shown\n");
}

}  // namespace

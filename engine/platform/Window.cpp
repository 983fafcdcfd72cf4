#include "engine/platform/Window.h"

#include <SDL.h>
#include <GLES3/gl3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>

#include "engine/Application.h"
#include "engine/Log.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebPage.h"
#endif

// Sections: key names; opening; following the screen; events; presenting and pictures.

namespace engine::platform {
namespace {

// ---- key names ----

std::string KeyName(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_SPACE: return "space";
    // A phone's back key is the game's back action, as Escape is on a keyboard.
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return "escape";
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "return";
    case SDLK_LCTRL: return "left ctrl";
    case SDLK_RCTRL: return "right ctrl";
    case SDLK_LSHIFT: return "left shift";
    case SDLK_RSHIFT: return "right shift";
    default: break;
  }
  std::string name = SDL_GetKeyName(key);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

bool IsLandscape(ScreenOrientation o) {
  return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

}  // namespace

// ---- opening ----

Window::~Window() {
  if (window_) Engine::Get().RemoveSystem(this);
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Open(int width, int height, const std::string& title, std::string& error, bool hidden) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  flags_ = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (hidden) flags_ |= SDL_WINDOW_HIDDEN;
  title_ = title;
  const char* driver = SDL_GetCurrentVideoDriver();
  fixedSurface_ = driver && std::string(driver) == "offscreen";
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags_);
  if (!window_) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = SDL_GetError();
    return false;
  }
  UpdateSize();
  Follow();
  // The desktop's opener gets the URL as one argument, never through a shell. A hidden window
  // draws the pictures of a headless run, which logs its links and opens none.
  if (!hidden) Application::SetUrlOpener([](const std::string& url) { SDL_OpenURL(url.c_str()); });
  const std::string platform = SDL_GetPlatform();
  Application::SetDesktop(platform != "Android" && platform != "iOS");
  Engine::Get().AddSystem(this);
  return true;
}

void Window::UpdateSize() {
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  Screen::SetSize(width_, height_);
  ApplySafeArea();
}

// ---- following the screen ----

void Window::Follow() {
  if (!window_) return;
  // The game turned the screen (or set its size): the window turns with it, keeping the
  // ratio of window units to pixels of a high-density display.
  if (Screen::Width() != width_ || Screen::Height() != height_) {
#ifdef __EMSCRIPTEN__
    // In a browser the page shapes the canvas for the orientation and SDL follows its size; a
    // page cannot turn the phone.
    web::ShapeCanvas(Screen::Width() > Screen::Height());
#else
    int winW = 1, winH = 1;
    SDL_GetWindowSize(window_, &winW, &winH);
    float unitsPerPixel = width_ > 0 ? static_cast<float>(winW) / static_cast<float>(width_) : 1.f;
    // A screen size no window can have (none, or past any display) is held to what one can.
    static constexpr int kMaxSide = 8192;
    auto side = [unitsPerPixel](int pixels) {
      return std::clamp(static_cast<int>(static_cast<float>(pixels) * unitsPerPixel + 0.5f), 1, kMaxSide);
    };
    int w = side(Screen::Width()), h = side(Screen::Height());
    if (fixedSurface_)
      Remake(w, h);
    else
      SDL_SetWindowSize(window_, w, h);
#endif
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    // A window system that refused the size has the last word; the screen reports what is shown.
    if (Screen::Width() != width_ || Screen::Height() != height_) Screen::SetSize(width_, height_);
    ApplySafeArea();
  }
  if (Screen::VSyncCount() != vsync_) {
    vsync_ = Screen::VSyncCount();
    // A page's frames always come with the browser's animation frame (SDL would otherwise move
    // the loop to a timer), so the setting only counts on the desktop.
#ifndef __EMSCRIPTEN__
    if (SDL_GL_SetSwapInterval(vsync_ > 0 ? 1 : 0) != 0) Log::Info(std::string("Window: vsync setting not taken: ") + SDL_GetError());
#endif
  }
  if (Screen::SleepTimeout() != sleep_) {
    sleep_ = Screen::SleepTimeout();
    if (sleep_ == Screen::kNeverSleep)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  }
  glViewport(0, 0, width_, height_);
}

// An offscreen surface keeps the size it was made with, so a turned screen needs a new window;
// the context (and every buffer and texture in it) moves over to it.
void Window::Remake(int width, int height) {
  SDL_Window* turned = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags_);
  if (turned && SDL_GL_MakeCurrent(turned, context_) == 0) {
    SDL_DestroyWindow(window_);
    window_ = turned;
    return;
  }
  Log::Warning(std::string("Window: cannot turn the offscreen window: ") + SDL_GetError());
  if (turned) SDL_DestroyWindow(turned);
  SDL_GL_MakeCurrent(window_, context_);
}

void Window::SetSafeInset(int pixels) {
  safeInset_ = std::max(0, pixels);
  ApplySafeArea();
}

void Window::ApplySafeArea() {
  auto w = static_cast<float>(width_), h = static_cast<float>(height_);
  auto inset = std::min(static_cast<float>(safeInset_), IsLandscape(Screen::Orientation()) ? w : h);
  switch (Screen::Orientation()) {
    case ScreenOrientation::LandscapeLeft: Screen::SetSafeArea({inset, 0, w - inset, h}); break;
    case ScreenOrientation::LandscapeRight: Screen::SetSafeArea({0, 0, w - inset, h}); break;
    default: Screen::SetSafeArea({0, 0, w, h - inset}); break;
  }
}

// ---- events ----

Vec2 Window::ToScreen(float windowX, float windowY) const {
  int winW = 1, winH = 1;
  SDL_GetWindowSize(window_, &winW, &winH);
  // Window units may differ from drawable pixels on high-density screens.
  float sx = static_cast<float>(width_) / static_cast<float>(std::max(1, winW));
  float sy = static_cast<float>(height_) / static_cast<float>(std::max(1, winH));
  return {windowX * sx, static_cast<float>(height_) - windowY * sy};
}

int Window::FingerSlot(int64_t sdlFinger, FingerChange change) {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i].down && fingers_[i].id == sdlFinger) {
      if (change == FingerChange::Release) fingers_[i].down = false;
      return static_cast<int>(i);
    }
  if (change != FingerChange::Press) return -1;
  // A new touch takes the lowest free slot, so the first finger down is the pointer.
  size_t slot = 0;
  while (slot < fingers_.size() && fingers_[slot].down) ++slot;
  if (slot == fingers_.size()) fingers_.push_back({});
  fingers_[slot] = {true, sdlFinger};
  return static_cast<int>(slot);
}

void Window::Translate(const SDL_Event& e) {
  InputEvent ev;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches arrive as touches; the copies SDL makes of them as mouse clicks are skipped.
      if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return;
      ev.pointer = e.type == SDL_MOUSEBUTTONDOWN ? PointerEventKind::Down : PointerEventKind::Up;
      ev.position = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      queue_.push_back({InputEvent::Kind::MouseMotion, {}, {}, 0, {}, false,
                        {static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)}});
      if (!(e.motion.state & SDL_BUTTON_LMASK)) return;
      ev.pointer = PointerEventKind::Move;
      ev.position = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_MOUSEWHEEL:
      ev.kind = InputEvent::Kind::Wheel;
      ev.delta = {0, static_cast<float>(e.wheel.y)};
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      Input::SetTouchSupported(true);
      FingerChange change = e.type == SDL_FINGERDOWN ? FingerChange::Press
                            : e.type == SDL_FINGERUP ? FingerChange::Release
                                                     : FingerChange::Move;
      int slot = FingerSlot(static_cast<int64_t>(e.tfinger.fingerId), change);
      // A move or release of a touch that began before the window saw it has no slot.
      if (slot < 0) return;
      bool release = change == FingerChange::Release;
      ev.pointer = e.type == SDL_FINGERDOWN ? PointerEventKind::Down : release ? PointerEventKind::Up : PointerEventKind::Move;
      ev.position = {e.tfinger.x * static_cast<float>(width_), (1.f - e.tfinger.y) * static_cast<float>(height_)};
      ev.finger = slot;
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) return;
      ev.kind = InputEvent::Kind::Key;
      ev.key = KeyName(e.key.keysym.sym);
      ev.down = e.type == SDL_KEYDOWN;
      break;
    default: return;
  }
  queue_.push_back(std::move(ev));
}

bool Window::PumpEvents() {
  if (!window_) return false;
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) open = false;
    if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Engine::Get().SetFocus(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Engine::Get().SetFocus(false);
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
      continue;
    }
    Translate(e);
  }
  return open;
}

const std::vector<InputEvent>& Window::FeedInput(bool paced) {
  fed_.clear();
  auto discrete = [](const InputEvent& e) { return e.kind == InputEvent::Kind::Pointer || e.kind == InputEvent::Kind::Key; };
  auto isMove = [](const InputEvent& e, int finger) {
    return e.kind == InputEvent::Kind::Pointer && e.pointer == PointerEventKind::Move && e.finger == finger;
  };
  // Paced, this frame takes everything up to the first press, release, key change or run of
  // moves of one finger; of such a run only the last move is fed.
  size_t end = queue_.size(), last = queue_.size();
  if (paced) {
    size_t first = 0;
    while (first < queue_.size() && !discrete(queue_[first])) ++first;
    if (first < queue_.size()) {
      end = last = first + 1;
      if (isMove(queue_[first], queue_[first].finger))
        for (size_t j = first + 1; j < queue_.size(); ++j) {
          if (!discrete(queue_[j])) continue;
          if (!isMove(queue_[j], queue_[first].finger)) break;
          end = last = j + 1;
        }
    }
  }
  for (size_t i = 0; i < end; ++i) {
    const InputEvent& e = queue_[i];
    if (paced && discrete(e) && i + 1 != last) continue;
    switch (e.kind) {
      case InputEvent::Kind::Pointer: Input::QueuePointer(e.pointer, e.position, e.finger); break;
      case InputEvent::Kind::Key: Input::QueueKey(e.key, e.down); break;
      case InputEvent::Kind::Wheel: Input::QueueWheel(e.delta.y); break;
      case InputEvent::Kind::MouseMotion: Input::QueueMouseMotion(e.delta); break;
    }
    fed_.push_back(e);
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(end));
  return fed_;
}

// ---- presenting and pictures ----

void Window::DrawUnsafeStrip() {
  if (safeInset_ <= 0) return;
  Rect safe = Screen::SafeArea();
  auto sx = static_cast<int>(safe.x), sw = static_cast<int>(safe.width), sh = static_cast<int>(safe.height);
  auto blacken = [](int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    glScissor(x, y, w, h);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  glEnable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  blacken(0, sh, width_, height_ - sh);
  blacken(0, 0, sx, height_);
  blacken(sx + sw, 0, width_ - sx - sw, height_);
  glDisable(GL_SCISSOR_TEST);
}

void Window::Present() {
  if (!window_) return;
  DrawUnsafeStrip();
  SDL_GL_SwapWindow(window_);
  // An offscreen surface has nothing to swap, so nothing would hand the frame's work to the
  // rasteriser: it would pile up frame after frame.
  if (fixedSurface_) glFinish();
}

bool Window::Screenshot(const std::filesystem::path& file) {
  if (!window_ || width_ <= 0 || height_ <= 0) return false;
  DrawUnsafeStrip();
  std::vector<unsigned char> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // The picture is opaque whatever the blending left in the alpha channel.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  // GL rows run bottom-up; PNG rows top-down.
  stbi_flip_vertically_on_write(1);
  return stbi_write_png(file.string().c_str(), width_, height_, 4, pixels.data(), width_ * 4) != 0;
}

}  // namespace engine::platform

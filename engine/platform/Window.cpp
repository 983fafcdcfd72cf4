#include "engine/platform/Window.h"

#include <SDL.h>
#include <GLES3/gl3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"

namespace engine::platform {
namespace {

std::string KeyName(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_SPACE: return "space";
    case SDLK_ESCAPE: return "escape";
    case SDLK_RETURN: return "return";
    case SDLK_LCTRL: return "left ctrl";
    case SDLK_LSHIFT: return "left shift";
    default: break;
  }
  std::string name = SDL_GetKeyName(key);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

}  // namespace

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Open(int width, int height, const std::string& title, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = SDL_GetError();
    return false;
  }
  SDL_GL_SetSwapInterval(Screen::VSyncCount() > 0 ? 1 : 0);
  UpdateSize();
  // The desktop's opener gets the URL as one argument, never through a shell.
  Application::SetUrlOpener([](const std::string& url) { SDL_OpenURL(url.c_str()); });
  return true;
}

void Window::UpdateSize() {
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  Screen::SetSize(width_, height_);
  Screen::SetOrientation(width_ > height_ ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait);
}

bool Window::PumpEvents() {
  SDL_Event e;
  int winW = 1, winH = 1;
  SDL_GetWindowSize(window_, &winW, &winH);
  // Window coordinates are top-left and may differ from drawable pixels on high-density screens.
  auto toScreen = [&](float x, float y) {
    float sx = static_cast<float>(width_) / static_cast<float>(winW);
    float sy = static_cast<float>(height_) / static_cast<float>(winH);
    return Vec2{x * sx, static_cast<float>(height_) - y * sy};
  };
  bool open = true;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          Input::QueuePointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerEventKind::Down : PointerEventKind::Up,
                              toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::QueueMouseMotion({static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)});
        if (e.motion.state & SDL_BUTTON_LMASK)
          Input::QueuePointer(PointerEventKind::Move, toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEWHEEL: Input::QueueWheel(static_cast<float>(e.wheel.y)); break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        Input::SetTouchSupported(true);
        PointerEventKind kind = e.type == SDL_FINGERDOWN ? PointerEventKind::Down
                                : e.type == SDL_FINGERUP ? PointerEventKind::Up
                                                         : PointerEventKind::Move;
        Vec2 p{e.tfinger.x * static_cast<float>(width_), (1.f - e.tfinger.y) * static_cast<float>(height_)};
        Input::QueuePointer(kind, p, static_cast<int>(e.tfinger.fingerId));
        break;
      }
      case SDL_KEYDOWN:
        if (!e.key.repeat) Input::QueueKey(KeyName(e.key.keysym.sym), true);
        break;
      case SDL_KEYUP: Input::QueueKey(KeyName(e.key.keysym.sym), false); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Engine::Get().SetFocus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Engine::Get().SetFocus(false);
        break;
      default: break;
    }
  }
  return open;
}

void Window::Clear() {
  glViewport(0, 0, width_, height_);
  glClearColor(0.36f, 0.72f, 0.95f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Window::Present() { SDL_GL_SwapWindow(window_); }

bool Window::Screenshot(const std::filesystem::path& file) {
  if (width_ <= 0 || height_ <= 0) return false;
  std::vector<unsigned char> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run bottom-up; PNG rows top-down.
  stbi_flip_vertically_on_write(1);
  return stbi_write_png(file.string().c_str(), width_, height_, 4, pixels.data(), width_ * 4) != 0;
}

}  // namespace engine::platform

// The desktop window: an SDL2 window with an OpenGL ES 3 context, turning window events into
// engine input (screen origin bottom-left) and focus changes.
#pragma once
#include <filesystem>
#include <string>

struct SDL_Window;

namespace engine::platform {

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens a window of the given size in pixels; on failure returns false and says why.
  bool Open(int width, int height, const std::string& title, std::string& error);
  // Feeds pending window events to the engine; returns false once the window was closed.
  bool PumpEvents();
  // Clears to the background colour; a renderer draws between Clear and Present.
  void Clear();
  void Present();
  // Writes what the window shows now as a PNG.
  bool Screenshot(const std::filesystem::path& file);
  int DrawableWidth() const { return width_; }
  int DrawableHeight() const { return height_; }

 private:
  void UpdateSize();
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace engine::platform

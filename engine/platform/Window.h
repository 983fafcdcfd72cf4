// The desktop window as a phone: an SDL2 window with an OpenGL ES 3 context that follows the
// engine's screen at any time (a fixed orientation turns the window, vsync and the sleep
// time-out follow their settings), and that turns window events into engine input: the left
// mouse button is the first touch, touch screens give real touches, keys keep their engine
// names and the phone's back key reads as "escape". Screen pixels have their origin at the
// bottom-left; the window system's top-left coordinates are converted here.
//
// Input waits in a queue until FeedInput hands it to the engine, so a session recorder can see
// exactly what each frame received.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Math.h"

struct SDL_Window;
union SDL_Event;

namespace engine::platform {

// One input event as the engine receives it.
struct InputEvent {
  enum class Kind { Pointer, Key, Wheel, MouseMotion };
  Kind kind = Kind::Pointer;
  PointerEventKind pointer = PointerEventKind::Down;
  Vec2 position;     // pointer: screen pixels
  int finger = 0;    // pointer: 0 is the mouse and the first touch
  std::string key;   // key: engine key name
  bool down = false; // key
  Vec2 delta;        // wheel (x unused) and mouse motion
};

class Window final : public EngineSystem {
 public:
  Window() = default;
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens a window of the given size in pixels (hidden windows still draw, for pictures of
  // scripted runs); on failure returns false and says why. The engine's screen takes the
  // window's pixel size; its orientation stays what the game set.
  bool Open(int width, int height, const std::string& title, std::string& error, bool hidden = false);
  bool IsOpen() const { return window_ != nullptr; }

  // Reads pending window events into the input queue; returns false once the window was closed.
  bool PumpEvents();
  // Hands queued input to the engine for the next frame and returns what it handed over. Paced,
  // a frame gets at most one press, release, move or key change (moves of the same finger in a
  // row fold into the last), so that a script replaying them one a frame sees the same frames.
  const std::vector<InputEvent>& FeedInput(bool paced = false);

  // Makes the window match the engine's screen: size and orientation (when the game turned the
  // screen), vsync and the sleep time-out. Runs before every render; cheap when nothing changed.
  void Follow();
  void OnRender() override { Follow(); }

  // A simulated unsafe strip (a phone's notch and status bar) of `pixels` along the top in
  // portrait, the left in landscape-left and the right in landscape-right; drawn black and
  // kept out of Screen::SafeArea. 0 (the default) leaves the whole window safe.
  void SetSafeInset(int pixels);

  // Shows the frame drawn since the last Present.
  void Present();
  // Writes what the back buffer holds now (draw first) as a PNG.
  bool Screenshot(const std::filesystem::path& file);
  int DrawableWidth() const { return width_; }
  int DrawableHeight() const { return height_; }

  // Engine pointer position of a window-system position (top-left origin, window units).
  Vec2 ToScreen(float windowX, float windowY) const;

 private:
  void UpdateSize();
  void Remake(int width, int height);
  void ApplySafeArea();
  void DrawUnsafeStrip();
  void Translate(const SDL_Event& e);
  enum class FingerChange { Press, Move, Release };
  // The engine finger of a window-system touch; -1 for a touch the window never saw begin.
  int FingerSlot(int64_t sdlFinger, FingerChange change);

  SDL_Window* window_ = nullptr;
  std::string title_;
  uint32_t flags_ = 0;
  bool fixedSurface_ = false;  // the driver's surfaces do not resize (offscreen)
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  int vsync_ = -1, sleep_ = -3, safeInset_ = 0;
  std::vector<InputEvent> queue_, fed_;
  struct FingerSlotState {
    bool down = false;
    int64_t id = 0;  // the window system's finger id
  };
  std::vector<FingerSlotState> fingers_;  // engine finger = slot index
};

}  // namespace engine::platform

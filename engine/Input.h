// Input state for one frame: the pointer (mouse button 0 and the first touch are the same
// pointer), touches, keys and wheel. The window layer or the script runner queues events;
// they take effect at the start of the next frame. Screen pixels, origin bottom-left, y up.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;  // movement since the previous report
  float deltaTime = 0;  // seconds since the previous report
  TouchPhase phase = TouchPhase::Began;
};

enum class PointerEventKind { Down, Move, Up };

class Input {
 public:
  // Queueing, from the window layer or the script runner.
  static void QueuePointer(PointerEventKind kind, Vec2 screenPos, int finger = 0);
  static void QueueKey(std::string_view key, bool down);
  static void QueueWheel(float delta);
  static void QueueMouseMotion(Vec2 delta);

  // Queries.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vec2 MousePosition();
  static int TouchCount();
  static Touch GetTouch(int index);
  static const std::vector<Touch>& Touches();
  // Keys by name: "left", "right", "up", "down", "space", "escape", "return", "a".."z", "0".."9".
  static bool GetKey(std::string_view key);
  static bool GetKeyDown(std::string_view key);
  static bool GetKeyUp(std::string_view key);
  static bool AnyKey();
  // Pointer movement this frame in pixels, and the wheel.
  static Vec2 MouseDelta();
  static float Wheel();
  // Touch input comes from a touch screen (phones) rather than a mouse.
  static bool TouchSupported();
  static void SetTouchSupported(bool v);

  // Engine internals.
  static void BeginFrame();
  static void Reset();
};

}  // namespace engine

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
  // Whether `key` is a name the window layer gives a key (see kKeyNamesHelp).
  static bool IsKeyName(std::string_view key);
  static constexpr std::string_view kKeyNamesHelp =
      "left, right, up, down, space, escape, return, tab, backspace, delete, left ctrl, right ctrl, left shift, "
      "right shift, a to z, 0 to 9, f1 to f12";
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
  // Keys by name: "left", "right", "up", "down", "space", "escape", "return", "left ctrl",
  // "left shift", "a".."z", "0".."9", and the mouse buttons "mouse 0" (the pointer: mouse
  // button 0 or the first touch), "mouse 1" (right) and "mouse 2" (middle). The window queues
  // the right and middle buttons as keys with those names.
  static constexpr std::string_view kMouse0 = "mouse 0", kMouse1 = "mouse 1", kMouse2 = "mouse 2";
  // The key name of a mouse button 0..2, or "" for another number.
  static std::string_view MouseButtonKey(int button);
  static bool GetKey(std::string_view key);
  static bool GetKeyDown(std::string_view key);
  static bool GetKeyUp(std::string_view key);
  static bool AnyKey();
  // Pointer movement this frame in pixels, and the wheel.
  static Vec2 MouseDelta();
  static float Wheel();
  // Axes: "Mouse X" and "Mouse Y" (pointer movement this frame, pixels x 0.1), "Mouse
  // ScrollWheel" (wheel notches x 0.1), "Horizontal" and "Vertical" (arrow keys or a/d and s/w,
  // moving towards -1, 0 or 1 at 3 units a second and jumping to 0 when reversed). An unknown
  // name reads 0 and is logged.
  static float GetAxis(std::string_view name);
  // The same without easing: "Horizontal" and "Vertical" read -1, 0 or 1.
  static float GetAxisRaw(std::string_view name);
  // Buttons: "Fire1" (pointer button 0 or "left ctrl"), "Jump" ("space"), "Submit"
  // ("return"), "Cancel" ("escape"). An unknown name reads false and is logged.
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);

  // Touch input comes from a touch screen (phones) rather than a mouse.
  static bool TouchSupported();
  static void SetTouchSupported(bool v);
};

}  // namespace engine

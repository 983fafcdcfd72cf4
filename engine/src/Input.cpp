/*
 * Queues input events as they arrive and turns them into per-frame state that the Input queries
 * read. InputFrame::Begin clears last frame's edges, applies events until one has to wait, copies
 * the fingers into the touch list and eases the key axes. Between two Begin calls, queued events
 * stay invisible to the queries. Finger 0 also acts as the mouse, supplying its position and
 * button 0.
 */
#include "engine/Input.h"

#include "internal/InputFrame.h"

#include <algorithm>
#include <set>

#include "engine/Contract.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {
namespace {

// One record serves all kinds, and kind decides which fields count. For Motion, pos holds a
// movement rather than a place.
struct Event {
  enum Kind { Pointer, Key, Wheel, Motion } kind = Pointer;
  PointerEventKind pointer = PointerEventKind::Down;
  Vec2 pos;
  int finger = 0;
  std::string key;
  bool down = false;
  float amount = 0;
};

struct Finger {
  Touch touch;
  float lastReport = 0;
  // Keeps a lifted finger in the list for one more frame, so its Ended phase can be read before
  // Begin drops it.
  bool endedThisFrame = false;
};

struct State {
  std::vector<Event> queue;
  std::vector<Finger> fingers;
  std::vector<Touch> touches;
  // held lasts until the key is released, while pressed and released cover a single frame. The
  // transparent comparison allows a lookup by string_view without building a string.
  std::set<std::string, std::less<>> held, pressed, released;
  bool button = false, buttonDown = false, buttonUp = false;
  Vec2 mouse, mouseDelta;
  float wheel = 0;
  bool touchSupported = false;
  float horizontal = 0, vertical = 0;  // eased axes
  std::set<std::string, std::less<>> reportedNames;
};

State& S() {
  static State s;
  return s;
}

// The pointer is good only until the fingers vector next grows or shrinks.
Finger* FindFinger(int id) {
  for (auto& f : S().fingers)
    if (f.touch.fingerId == id) return &f;
  return nullptr;
}

void ApplyPointer(const Event& e) {
  State& s = S();
  float now = Time::RealNow();
  Finger* f = FindFinger(e.finger);
  switch (e.pointer) {
    case PointerEventKind::Down:
      // A second Down for a finger that is still down reuses its entry and begins the touch again.
      if (!f) {
        s.fingers.push_back({});
        f = &s.fingers.back();
      }
      f->touch = Touch{e.finger, e.pos, {}, 0, TouchPhase::Began};
      f->lastReport = now;
      f->endedThisFrame = false;
      if (e.finger == 0) {
        s.button = true;
        s.buttonDown = true;
      }
      break;
    case PointerEventKind::Move:
      // Without a Down there is no touch to move, but finger 0 still moves the mouse below.
      if (f && !f->endedThisFrame) {
        // Movements within a frame add up: going from 10 to 12 to 15 gives 5.
        f->touch.deltaPosition = f->touch.deltaPosition + (e.pos - f->touch.position);
        f->touch.deltaTime = now - f->lastReport;
        f->touch.position = e.pos;
        // A finger pressed this frame stays Began even if it moves, so the press is not hidden.
        if (f->touch.phase != TouchPhase::Began) f->touch.phase = TouchPhase::Moved;
        f->lastReport = now;
      }
      break;
    case PointerEventKind::Up:
      if (f) {
        f->touch.deltaPosition = f->touch.deltaPosition + (e.pos - f->touch.position);
        f->touch.position = e.pos;
        f->touch.phase = TouchPhase::Ended;
        f->endedThisFrame = true;
      }
      if (e.finger == 0) {
        s.button = false;
        s.buttonUp = true;
      }
      break;
  }
  // Done for presses and releases as well as moves, so a press at a new place also counts as mouse
  // movement.
  if (e.finger == 0) {
    s.mouseDelta = s.mouseDelta + (e.pos - s.mouse);
    s.mouse = e.pos;
  }
}

// Opposite keys cancel out, and two keys for the same direction count once.
float KeyAxis(std::string_view negA, std::string_view negB, std::string_view posA, std::string_view posB) {
  auto held = [](std::string_view k) { return Input::GetKey(k); };
  float v = 0;
  if (held(negA) || held(negB)) v -= 1;
  if (held(posA) || held(posB)) v += 1;
  return v;
}

float RawHorizontal() { return KeyAxis("left", "a", "right", "d"); }
float RawVertical() { return KeyAxis("down", "s", "up", "w"); }

// Keyboard axes glide like a desktop engine's: 3 units a second towards the keys' value, back
// to 0 at the same rate, and through 0 at once when the direction reverses.
float EaseAxis(float current, float target, float dt) {
  constexpr float kRate = 3.f;
  if (target != 0 && current != 0 && (target > 0) != (current > 0)) current = 0;
  // With dt = 0.1 an axis heading for 1 goes 0.3, 0.6, 0.9, 1; min and max stop it from
  // overshooting. From 0.6 with target -1 it drops to 0 and reaches -0.3 in the same call.
  float step = kRate * dt;
  if (current < target) return std::min(current + step, target);
  if (current > target) return std::max(current - step, target);
  return current;
}

void EaseAxes() {
  State& s = S();
  // Real time is used so that the axes keep gliding when the time scale is 0.
  float dt = Time::RealDelta();
  s.horizontal = EaseAxis(s.horizontal, RawHorizontal(), dt);
  s.vertical = EaseAxis(s.vertical, RawVertical(), dt);
}

void ReportUnknown(std::string_view kind, std::string_view name) {
  // The insert succeeds only the first time, so polling a wrong name every frame logs it once
  // until Reset.
  if (S().reportedNames.insert(std::string(name)).second)
    Log::Error("Input " + std::string(kind) + " \"" + std::string(name) + "\" is not defined");
}

// Key of a named button, besides the pointer for "Fire1"; null for an unknown name.
const char* ButtonKey(std::string_view name) {
  if (name == "Fire1") return "left ctrl";
  if (name == "Jump") return "space";
  if (name == "Submit") return "return";
  if (name == "Cancel") return "escape";
  return nullptr;
}

}  // namespace

bool Input::IsKeyName(std::string_view key) {
  static constexpr std::string_view kNamed[] = {"left",      "right",      "up",        "down",       "space",
                                                "escape",    "return",     "tab",       "backspace",  "delete",
                                                "left ctrl", "right ctrl", "left shift", "right shift"};
  for (std::string_view named : kNamed)
    if (key == named) return true;
  if (key.size() == 1) return (key[0] >= 'a' && key[0] <= 'z') || (key[0] >= '0' && key[0] <= '9');
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f') {
    int n = 0;
    for (char c : key.substr(1)) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    // "f12" gives 12 and passes; "f13" is out of range, and "f05" fails on its leading zero. A
    // lone "f" was already accepted as a letter.
    return key[1] != '0' && n >= 1 && n <= 12;
  }
  return false;
}

// The two key axes skip the easing and give -1, 0 or 1; other names behave as in GetAxis.
float Input::GetAxisRaw(std::string_view name) {
  if (name == "Horizontal") return RawHorizontal();
  if (name == "Vertical") return RawVertical();
  return GetAxis(name);
}

float Input::GetAxis(std::string_view name) {
  State& s = S();
  // Mouse and wheel axes are a tenth of the frame's movement, so 20 units give 2.
  if (name == "Mouse X") return s.mouseDelta.x * 0.1f;
  if (name == "Mouse Y") return s.mouseDelta.y * 0.1f;
  if (name == "Mouse ScrollWheel") return s.wheel * 0.1f;
  if (name == "Horizontal") return s.horizontal;
  if (name == "Vertical") return s.vertical;
  ReportUnknown("axis", name);
  return 0;
}

bool Input::GetButton(std::string_view name) {
  const char* key = ButtonKey(name);
  if (!key) {
    ReportUnknown("button", name);
    return false;
  }
  // "Fire1" answers to its key or to the pointer, whichever is down.
  return GetKey(key) || (name == "Fire1" && S().button);
}

bool Input::GetButtonDown(std::string_view name) {
  const char* key = ButtonKey(name);
  if (!key) {
    ReportUnknown("button", name);
    return false;
  }
  return GetKeyDown(key) || (name == "Fire1" && S().buttonDown);
}

bool Input::GetButtonUp(std::string_view name) {
  const char* key = ButtonKey(name);
  if (!key) {
    ReportUnknown("button", name);
    return false;
  }
  return GetKeyUp(key) || (name == "Fire1" && S().buttonUp);
}

// Only appends; the event takes effect in a later Begin, in the order of queueing.
void Input::QueuePointer(PointerEventKind kind, Vec2 screenPos, int finger) {
  Event e;
  e.kind = Event::Pointer;
  e.pointer = kind;
  e.pos = screenPos;
  e.finger = finger;
  S().queue.push_back(std::move(e));
}

void Input::QueueKey(std::string_view key, bool down) {
  Event e;
  e.kind = Event::Key;
  e.key = std::string(key);
  e.down = down;
  S().queue.push_back(std::move(e));
}

void Input::QueueWheel(float delta) {
  Event e;
  e.kind = Event::Wheel;
  e.amount = delta;
  S().queue.push_back(std::move(e));
}

void Input::QueueMouseMotion(Vec2 delta) {
  Event e;
  e.kind = Event::Motion;
  e.pos = delta;
  S().queue.push_back(std::move(e));
}

// Call once a frame after the clock has advanced, because touch times and axis easing read it.
void internal::InputFrame::Begin() {
  State& s = S();
  // Drop fingers that ended last frame; the rest become stationary until they move again.
  std::erase_if(s.fingers, [](const Finger& f) { return f.endedThisFrame; });
  for (auto& f : s.fingers) {
    f.touch.phase = TouchPhase::Stationary;
    f.touch.deltaPosition = {};
  }
  // Only the edges and movements are cleared; button and held carry over from frame to frame.
  s.buttonDown = s.buttonUp = false;
  s.pressed.clear();
  s.released.clear();
  s.mouseDelta = {};
  s.wheel = 0;
  // A press and a release of the same finger in one batch are split across frames, and so are a
  // release and the next press, so that every press and every release is seen in a frame.
  auto nextFrame = [](const Event& e) {
    if (e.kind != Event::Pointer) return false;
    const Finger* f = FindFinger(e.finger);
    if (!f) return false;
    // For Down and Up in one batch, Down applies now and Up waits. Next frame the phase has become
    // Stationary, so Up goes through. A further Down then waits until the ended finger has been
    // dropped.
    if (e.pointer == PointerEventKind::Up) return f->touch.phase == TouchPhase::Began && !f->endedThisFrame;
    return e.pointer == PointerEventKind::Down && f->endedThisFrame;
  };
  size_t i = 0;
  for (; i < s.queue.size(); ++i) {
    const Event& e = s.queue[i];
    // Stopping here holds back all later events, keys and wheel included, so their order is kept.
    if (nextFrame(e)) break;
    switch (e.kind) {
      case Event::Pointer: ApplyPointer(e); break;
      case Event::Key:
        if (e.down) {
          // A repeated down for a key already held fails to insert and so is no new press. Keys
          // are not split across frames: a quick tap shows in both pressed and released.
          if (s.held.insert(e.key).second) s.pressed.insert(e.key);
        } else if (s.held.erase(e.key)) {
          s.released.insert(e.key);
        }
        break;
      case Event::Wheel: s.wheel += e.amount; break;
      case Event::Motion: s.mouseDelta = s.mouseDelta + e.pos; break;
    }
  }
  // Removes just the applied events; the one that had to wait is first in line next frame.
  s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(i));
  s.touches.clear();
  for (auto& f : s.fingers) s.touches.push_back(f.touch);
  // Comes after the events, so keys pressed this frame already pull the axes.
  EaseAxes();
}

// Numbers other than 0 to 2 give an empty name, which the button queries answer with false.
std::string_view Input::MouseButtonKey(int button) {
  switch (button) {
    case 0: return kMouse0;
    case 1: return kMouse1;
    case 2: return kMouse2;
    default: return {};
  }
}

// Button 0 is the pointer; the others arrive as keys named after them.
bool Input::GetMouseButton(int button) {
  if (button == 0) return S().button;
  std::string_view key = MouseButtonKey(button);
  return !key.empty() && S().held.count(key) > 0;
}
bool Input::GetMouseButtonDown(int button) {
  if (button == 0) return S().buttonDown;
  std::string_view key = MouseButtonKey(button);
  return !key.empty() && S().pressed.count(key) > 0;
}
bool Input::GetMouseButtonUp(int button) {
  if (button == 0) return S().buttonUp;
  std::string_view key = MouseButtonKey(button);
  return !key.empty() && S().released.count(key) > 0;
}
Vec2 Input::MousePosition() { return S().mouse; }
int Input::TouchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int index) {
  auto& t = S().touches;
  if (!ENGINE_EXPECT(index >= 0 && index < static_cast<int>(t.size()), "Input::GetTouch takes an index 0..TouchCount()-1"))
    return Touch{};
  // The index is a position in this frame's list, not a finger id, and may mean another finger
  // next frame.
  return t[static_cast<size_t>(index)];
}
// Refers to the live list, which the next Begin rebuilds; copy it to keep it longer.
const std::vector<Touch>& Input::Touches() { return S().touches; }
// The name for button 0 is answered from the pointer state, matching GetMouseButton(0).
bool Input::GetKey(std::string_view key) { return key == kMouse0 ? S().button : S().held.count(key) > 0; }
bool Input::GetKeyDown(std::string_view key) { return key == kMouse0 ? S().buttonDown : S().pressed.count(key) > 0; }
bool Input::GetKeyUp(std::string_view key) { return key == kMouse0 ? S().buttonUp : S().released.count(key) > 0; }
bool Input::AnyKey() { return !S().held.empty() || S().button; }
Vec2 Input::MouseDelta() { return S().mouseDelta; }
float Input::Wheel() { return S().wheel; }
bool Input::TouchSupported() { return S().touchSupported; }
void Input::SetTouchSupported(bool v) { S().touchSupported = v; }

void internal::InputFrame::Reset() {
  // Touch support survives the reset; waiting events, held keys, fingers and the record of
  // reported names do not.
  bool touch = S().touchSupported;
  S() = State{};
  S().touchSupported = touch;
}

}  // namespace engine

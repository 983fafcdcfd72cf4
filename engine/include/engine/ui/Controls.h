// Interactive controls: buttons and sliders, and the listener lists they fire.
#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {

// A list of listeners, called in the order they were added.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  int AddListener(Listener fn) {
    listeners_.push_back({nextId_, std::move(fn)});
    return nextId_++;
  }
  void RemoveListener(int id) { std::erase_if(listeners_, [id](auto& l) { return l.first == id; }); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }
  void Invoke(Args... args) {
    // A copy: a listener may add or remove listeners.
    auto copy = listeners_;
    for (auto& l : copy) l.second(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

// Base of controls: interactable by its own flag and by the canvas groups above it.
class Selectable : public Component {
 public:
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  // Own flag, groups above, and active and enabled.
  bool IsInteractable() const;
  // Held down by the pointer right now: drawn darker, so a finger sees that it took the touch.
  bool IsPressed() const { return pressed_; }
  // Switched off by its own flag, or dimmed: drawn greyed out, so a player sees that its action
  // is not available now (a canvas group that blocks input during a transition greys nothing).
  bool LooksUnavailable() const { return !interactable_ || dimmed_; }
  // Greyed out while it still takes taps, so that its handler can say why nothing happens.
  bool Dimmed() const { return dimmed_; }
  void SetDimmed(bool v) { dimmed_ = v; }

 protected:
  bool pressed_ = false;

 private:
  bool interactable_ = true;
  bool dimmed_ = false;
};

class Button final : public Selectable,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public ISubmitHandler {
 public:
  const char* TypeName() const override { return "Button"; }
  UiEvent<> onClick;
  // A tap on the button while its own flag switches it off (and nothing above blocks input):
  // where the game says why nothing can happen ("Win level 3 first").
  UiEvent<> onRefusedClick;

  // Fires onClick when interactable; returns whether it did.
  bool Press();

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnDisable() override { pressed_ = false; }
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider final : public Selectable, public IPointerDownHandler, public IDragHandler {
 public:
  const char* TypeName() const override { return "Slider"; }
  UiEvent<float> onValueChanged;

  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  // Changing the range keeps the value inside it (and reports the change).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool WholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool v);
  float Value() const { return value_; }
  // Clamped to the range (rounded when whole numbers); onValueChanged fires when it changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float NormalizedValue() const;
  void SetNormalizedValue(float n);
  SliderDirection Direction() const { return direction_; }
  void SetDirection(SliderDirection d) { direction_ = d; }
  // The fill and handle whose anchors follow the value.
  void SetFillRect(RectTransform* r) { fill_ = Ref<RectTransform>(r); }
  void SetHandleRect(RectTransform* r) { handle_ = Ref<RectTransform>(r); }

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

 private:
  float Constrain(float v) const;
  void Assign(float v, bool notify);
  void UpdateVisuals();
  void SetFromPointer(Vec2 screen);

  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
  SliderDirection direction_ = SliderDirection::LeftToRight;
  Ref<RectTransform> fill_, handle_;
};

// Presses the active, interactable button whose object is named `name` and that sits under no
// disabled canvas (the topmost by canvas sort order when several match). False when none.
bool PressButton(std::string_view name);

// An active, interactable button under enabled canvases as a finger meets it: its box on the
// screen (pixels, origin bottom-left) and whether a touch inside that box reaches it, or what
// takes the touch instead (an element drawn above it, or nothing when it is off the screen).
struct ButtonOnScreen {
  Button* button = nullptr;
  Rect rect;
  bool reachable = false;
  bool onScreen = false;             // some of its box lies on the screen
  Vec2 touchPoint;                   // where a finger reaches it, when reachable
  SceneObject* blocker = nullptr;    // the element over its centre, when not reachable
};
// Every such button whose box meets the screen, in hierarchy order.
std::vector<ButtonOnScreen> ButtonsOnScreen();

// Presses the button named `name` as a finger would: only where it is the topmost element that
// takes the pointer (its centre first, then points towards its edges). `found` is false when no
// active, interactable button has that name; `pressed` is false when every such button is
// covered or off the screen, and `blocker` then names what takes the touch over its centre.
struct TouchPress {
  bool found = false, pressed = false, onScreen = false;
  SceneObject* blocker = nullptr;
};
TouchPress PressButtonByTouch(std::string_view name);

}  // namespace engine::ui

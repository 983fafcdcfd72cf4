/*
 * Implements buttons and sliders, and finds and presses buttons by name. A control reacts only if
 * its own flag, its active state and the groups above it all allow it. Slider values change in one
 * place, Assign, which constrains the value, moves the visuals and then tells listeners. Buttons
 * can be pressed directly by name or as a finger would, and the second way asks the event system
 * what lies on top at several points of the button.
 */
#include "engine/ui/Controls.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {

bool Selectable::IsInteractable() const {
  // StateOf walks all the ancestors, so the cheaper tests go first.
  return interactable_ && IsActiveAndEnabled() && StateOf(GetObject()).interactable;
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

void Button::OnPointerDown(PointerEventData&) { pressed_ = IsInteractable(); }
// Cleared without asking IsInteractable, so a button disabled while held does not stay pressed.
void Button::OnPointerUp(PointerEventData&) { pressed_ = false; }
void Button::OnPointerClick(PointerEventData&) {
  if (Press()) return;
  // A refused click is reported only when the button's own flag is the cause. An inactive button,
  // or one under a group that is not interactable, stays silent.
  if (!Interactable() && IsActiveAndEnabled() && StateOf(GetObject()).interactable) onRefusedClick.Invoke();
}
void Button::OnSubmit(BaseEventData&) { Press(); }

// ---- slider ----

float Slider::Constrain(float v) const {
  // The limits may come either way round: min 10 and max 0 still clamp to 0 through 10, with 10 as
  // the normalized 0.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = Clamp(v, lo, hi);
  return whole_ ? Round(v) : v;
}

void Slider::Assign(float v, bool notify) {
  float c = Constrain(v);
  // An unchanged value ends here without an event, which also stops a listener that sets the same
  // value again from looping.
  if (c == value_) return;
  value_ = c;
  // The value and the visuals are up to date before listeners run, so a handler that reads the
  // slider sees the new state.
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Assign(v, true); }
void Slider::SetValueWithoutNotify(float v) { Assign(v, false); }

// Assigning the current value again pulls it into the new range: a value of 2 under a minimum
// raised to 5 becomes 5, and listeners hear of it.
void Slider::SetMinValue(float v) {
  min_ = v;
  Assign(value_, true);
}
void Slider::SetMaxValue(float v) {
  max_ = v;
  Assign(value_, true);
}
void Slider::SetWholeNumbers(bool v) {
  whole_ = v;
  Assign(value_, true);
}

// Equal limits would divide by zero, so they give 0.
float Slider::NormalizedValue() const { return max_ == min_ ? 0.f : Clamp01((value_ - min_) / (max_ - min_)); }

void Slider::SetNormalizedValue(float n) { SetValue(Lerp(min_, max_, Clamp01(n))); }

void Slider::UpdateVisuals() {
  float n = NormalizedValue();
  bool reverse = direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
  bool vertical = direction_ == SliderDirection::BottomToTop || direction_ == SliderDirection::TopToBottom;
  auto set = [&](RectTransform* r, bool isFill) {
    if (!r) return;
    Vec2 lo{0, 0}, hi{1, 1};
    float& low = vertical ? lo.y : lo.x;
    float& high = vertical ? hi.y : hi.x;
    if (isFill) {
      if (reverse) low = 1.f - n;
      else high = n;
    } else {
      low = high = reverse ? 1.f - n : n;
    }
    r->SetAnchors(lo, hi);
  };
  set(fill_.Get(), true);
  set(handle_.Get(), false);
}

void Slider::SetFromPointer(Vec2 screen) {
  RectTransform* rt = RectOf(GetObject());
  if (!rt) return;
  Rect r = rt->ScreenRect();
  bool vertical = direction_ == SliderDirection::BottomToTop || direction_ == SliderDirection::TopToBottom;
  float span = vertical ? r.height : r.width;
  // A rect without extent has no position to read and would divide by zero.
  if (span <= 0) return;
  // The pointer's share of the slider's screen box: x 150 on a box from 100 and 200 wide gives
  // 0.25, or 0.75 when reversed below. Drags past the ends are clamped by SetNormalizedValue.
  float n = vertical ? (screen.y - r.y) / span : (screen.x - r.x) / span;
  if (direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom) n = 1.f - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

// ---- pressing by name ----

bool PressButton(std::string_view name) {
  Button* best = nullptr;
  int bestSort = 0;
  for (auto& o : SceneObject::All()) {
    if (o->Name() != name || !o->ActiveInHierarchy()) continue;
    Button* b = o->GetComponent<Button>();
    if (!b || !b->IsInteractable()) continue;
    GroupState s = StateOf(*o);
    if (!s.canvasesEnabled) continue;
    // The highest sort order wins. On a tie the first one found stays, as only a strictly higher
    // order replaces it.
    if (!best || s.sortOrder > bestSort) {
      best = b;
      bestSort = s.sortOrder;
    }
  }
  return best && best->Press();
}

// ---- touching like a finger ----

namespace {

// The comparisons are strict, so rects that merely share an edge do not meet.
bool Meets(Rect a, Rect b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Fills in where a finger reaches `b`, or what takes the touch over its centre.
void Reach(ButtonOnScreen& b, EventSystem& events) {
  // The centre first, then points a fifth of the way in from the edges and corners.
  static constexpr Vec2 kPoints[] = {{0.5f, 0.5f}, {0.5f, 0.2f}, {0.5f, 0.8f}, {0.2f, 0.5f}, {0.8f, 0.5f},
                                     {0.2f, 0.2f}, {0.8f, 0.2f}, {0.2f, 0.8f}, {0.8f, 0.8f}};
  const Rect screen{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
  SceneObject* self = &b.button->GetObject();
  bool first = true;
  for (Vec2 f : kPoints) {
    const Vec2 p{b.rect.x + f.x * b.rect.width, b.rect.y + f.y * b.rect.height};
    // Points off the screen are skipped, so a button that is partly outside can still be reached
    // through its visible part.
    if (!screen.Contains(p)) continue;
    b.onScreen = true;
    SceneObject* top = events.RaycastTop(p);
    // The hit may be a child, such as a label, so the nearest click handler at or above it is
    // compared with the button.
    if (top && HandlerInParents<IPointerClickHandler>(top) == self) {
      b.reachable = true;
      b.touchPoint = p;
      return;
    }
    // Comes from the first point on the screen, which is the centre unless that lies outside. It
    // is null if nothing was hit there.
    if (first) b.blocker = top;
    first = false;
  }
}

std::vector<ButtonOnScreen> Candidates(std::string_view name, bool onlyNamed) {
  std::vector<ButtonOnScreen> out;
  EventSystem& events = EventSystem::Current();
  // RaycastTop reads the targets as last built, so they must be brought up to date before Reach
  // runs.
  events.Refresh();
  const Rect screen{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
  for (auto& o : SceneObject::All()) {
    if ((onlyNamed && o->Name() != name) || !o->ActiveInHierarchy()) continue;
    Button* b = o->GetComponent<Button>();
    if (!b || !b->IsInteractable() || !StateOf(*o).canvasesEnabled) continue;
    RectTransform* rt = RectOf(*o);
    if (!rt) continue;
    ButtonOnScreen entry;
    entry.button = b;
    entry.rect = rt->ScreenRect();
    // A button asked for by name is kept even off the screen, which lets PressButtonByTouch tell
    // one out of view from one not found.
    if (!Meets(entry.rect, screen) && !onlyNamed) continue;
    Reach(entry, events);
    out.push_back(entry);
  }
  return out;
}

}  // namespace

std::vector<ButtonOnScreen> ButtonsOnScreen() { return Candidates({}, false); }

TouchPress PressButtonByTouch(std::string_view name) {
  TouchPress result;
  std::vector<ButtonOnScreen> named = Candidates(name, true);
  result.found = !named.empty();
  for (ButtonOnScreen& b : named)
    if (b.reachable) {
      result.pressed = b.button->Press();
      return result;
    }
  if (!named.empty()) {
    // With no button in reach, the first candidate's obstacle and visibility are reported for all
    // of that name.
    result.blocker = named.front().blocker;
    result.onScreen = named.front().onScreen;
  }
  return result;
}

}  // namespace engine::ui

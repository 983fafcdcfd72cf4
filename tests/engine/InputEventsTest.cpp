// Pointer events queued faster than frames run: every press and release is seen in a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"

using namespace engine;

namespace {

const char* PhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Stationary: return "still";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Canceled: return "canceled";
  }
  return "?";
}

// What one finger looks like in each of the next `frames` frames.
std::vector<std::string> Watch(int finger, int frames) {
  std::vector<std::string> seen;
  for (int i = 0; i < frames; ++i) {
    Engine::Get().Frame();
    // An empty string after the loop means the finger has no touch this frame. If several touches
    // carried the same id, the last one would win.
    std::string s;
    for (const Touch& t : Input::Touches())
      if (t.fingerId == finger) s = PhaseName(t.phase);
    // Only finger 0 is checked against mouse button 0, so other fingers yield a bare phase name.
    if (finger == 0 && Input::GetMouseButtonDown(0)) s += "+down";
    if (finger == 0 && Input::GetMouseButtonUp(0)) s += "+up";
    // A quiet frame is stored as "-", so the result has exactly `frames` entries and a gap between
    // events shows up in the comparison.
    seen.push_back(s.empty() ? "-" : s);
  }
  return seen;
}

TEST(InputEventsTest, MouseButtonsHaveKeyNames) {
  Engine::Reset();
  Input::QueuePointer(PointerEventKind::Down, {10, 10});
  // Button 1 is pressed through its key name, while button 0 comes from the pointer event. Both
  // must answer to both kinds of query.
  Input::QueueKey(Input::MouseButtonKey(1), true);
  Engine::Get().Frame();
  EXPECT_TRUE(Input::GetKey("mouse 0") && Input::GetKeyDown("mouse 0"));
  EXPECT_TRUE(Input::GetMouseButton(1) && Input::GetMouseButtonDown(1) && Input::GetKey("mouse 1"));
  EXPECT_FALSE(Input::GetMouseButton(2) || Input::GetKey("mouse 2"));
  Input::QueuePointer(PointerEventKind::Up, {10, 10});
  Input::QueueKey("mouse 1", false);
  Engine::Get().Frame();
  EXPECT_TRUE(Input::GetKeyUp(Input::kMouse0) && !Input::GetKey(Input::kMouse0));
  EXPECT_TRUE(Input::GetMouseButtonUp(1) && !Input::GetMouseButton(1));
  EXPECT_EQ(Input::MouseButtonKey(2), "mouse 2");
  EXPECT_EQ(Input::MouseButtonKey(3), "");
  // Button numbers outside the known range read as not held.
  EXPECT_FALSE(Input::GetMouseButton(-1) || Input::GetMouseButton(7));
}

TEST(InputEventsTest, TwoTapsQueuedInOneBatchArriveAsTwoPressesAndTwoReleases) {
  using V = std::vector<std::string>;
  for (int finger : {0, 1}) {
    Engine::Reset();
    // All four events are queued before a frame runs. Each frame may consume only one of them for
    // the finger, otherwise a press and its release would merge. Frames 1 to 4 show the two taps
    // and frame 5 shows nothing left over.
    for (int tap = 0; tap < 2; ++tap) {
      Input::QueuePointer(PointerEventKind::Down, {10, 10}, finger);
      Input::QueuePointer(PointerEventKind::Up, {10, 10}, finger);
    }
    V expected = finger == 0 ? V{"began+down", "ended+up", "began+down", "ended+up", "-"}
                             : V{"began", "ended", "began", "ended", "-"};
    EXPECT_EQ(Watch(finger, 5), expected) << "finger " << finger;
  }
  Engine::Reset();
}

}  // namespace

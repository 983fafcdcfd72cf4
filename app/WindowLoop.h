// One frame of the windowed game: window events into engine input, the frame, and, when a
// session is being recorded, what the frame received into the recorder. Shared by the game's
// window loop and the tests that play it through the window.
#pragma once
#include "app/ScriptRunner.h"
#include "app/SessionRecorder.h"
#include "engine/Engine.h"
#include "engine/platform/Window.h"

namespace app {

// A live frame of `dt` seconds, every queued event fed at once.
inline void LiveFrame(engine::platform::Window& window, float dt) {
  window.FeedInput();
  engine::Engine::Get().Frame(dt);
}

// A recorded frame: whole frames of the runner's length and one input change a frame, so the
// script replays frame for frame.
inline void RecordedFrame(engine::platform::Window& window, SessionRecorder& recorder) {
  using Kind = engine::platform::InputEvent::Kind;
  recorder.BeforeFrame();
  for (const auto& ev : window.FeedInput(true)) {
    if (ev.kind == Kind::Pointer) recorder.Pointer(ev.pointer, ev.position, ev.finger);
    if (ev.kind == Kind::Key) recorder.Key(ev.key, ev.down);
  }
  engine::Engine::Get().Frame(ScriptRunner::kFrame);
  recorder.AfterFrame();
}

}  // namespace app

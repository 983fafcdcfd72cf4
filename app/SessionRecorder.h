// Writes a session played in the window as a runner script: what it starts from (seed, screen
// size, launch options, every preference entry), then each press, move, release and key change
// on the frame it reached the game, with the idle frames between them. The script replayed
// headless (`lotwhirl --script FILE --data-dir EMPTY_FOLDER`) runs the same frames on the same
// input, so it ends in the state the window showed: the tool behind every bug report.
//
// The recorded game must run frames of exactly ScriptRunner::kFrame and receive at most one
// press, move, release or key change per frame (the window's paced input does that), because
// the runner gives each such command a frame of its own.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

#include "engine/Input.h"
#include "engine/Math.h"

namespace app {

class SessionRecorder {
 public:
  explicit SessionRecorder(std::ostream& out) : out_(out) {}

  // The header: seed, screen size, the advertising option and the preference entries now held.
  void Begin(uint64_t seed, const std::string& ads);
  // Input the next frame receives (call before the frame runs).
  void Pointer(engine::PointerEventKind kind, engine::Vec2 position, int finger);
  void Key(const std::string& name, bool down);
  // Call once before each frame: notes a screen size the player changed by resizing the window.
  void BeforeFrame();
  // Call once after each frame.
  void AfterFrame();
  // Writes the frames still pending, a final dump, and the state as the window left it (a
  // comment, for comparing with the replay's dump).
  void Finish();

 private:
  void FlushIdle();
  void Event(const std::string& line);

  std::ostream& out_;
  std::string pending_;  // the command of the frame about to run
  long idle_ = 0;        // frames run since the last command
  int screenW_ = 0, screenH_ = 0;
  bool finished_ = false;
};

}  // namespace app

/*
 * Keeps a failure flag that Report raises and Any reads; TakeNotice returns true once after a
 * failure, then false until the reset hook clears both flags.
 */
#include "engine/SaveProblems.h"

#include "engine/Reset.h"

namespace engine {
namespace {

struct State {
  bool failed = false;
  bool noticed = false;
};

State& S() {
  static State state;
  static const ResetHook resetHook{[] { state = State{}; }};
  return state;
}

}  // namespace

void SaveProblems::Report() { S().failed = true; }

bool SaveProblems::Any() { return S().failed; }

bool SaveProblems::TakeNotice() {
  State& s = S();
  if (!s.failed || s.noticed) return false;
  s.noticed = true;
  return true;
}

}  // namespace engine

/*
 * Hands callers the installed session, or one shared empty PuzzleSession until there is one; the
 * last Install wins, and the session must outlive its use.
 */
#include "src/puzzle/session/PuzzleSession.h"

#include "src/puzzle/core/GameConfigurations.h"

namespace {

PuzzleSession* installed = nullptr;

}  // namespace

PuzzleSession& PuzzleSession::Current() {
  static PuzzleSession nothingPlayed;
  return installed ? *installed : nothingPlayed;
}

PuzzleSession::Install::Install(PuzzleSession& session) { installed = &session; }

const GameConfigurations& PuzzleSession::Configurations() const {
  static const GameConfigurations kNone;
  return kNone;
}

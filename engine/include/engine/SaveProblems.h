// Saves that did not reach the disk this run (a full disk, a read-only or vanished data folder):
// whoever saves reports the failure here, and the game tells the player once that progress
// cannot be saved. The savers log the details and try again themselves.
#pragma once

namespace engine {

class SaveProblems {
 public:
  static void Report();
  // Whether any save failed this run.
  static bool Any();
  // True once after the first failure of the run, so that the player is told once.
  static bool TakeNotice();
};

}  // namespace engine

// The level panel of the driving mode: unlocks the button of every level whose predecessor has
// been won and leaves for the driving scene with the chosen level.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "src/common/HandOff.h"

class MissionSelection_CS final : public engine::Component {
 public:
  const char* TypeName() const override { return "MissionSelection_CS"; }

  // The level to play, from 0; the driving mode reads it and advances it.
  static inline int& levelno = HandOff::levelno;
  static void ResetStatics() { levelno = 0; }

  // One button per driving level, in level order; child 1 of each is its lock icon.
  std::vector<engine::Ref<engine::SceneObject>> levelbuttons;
  engine::Ref<engine::SceneObject> loading;

  void OnStart() override;
  void level_selection(int level);
  engine::Routine waitforinterstitial();
};

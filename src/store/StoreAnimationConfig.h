// The store screen's open and close animations: twelve lists of stages, six that open the store
// and six (ending in "Back") that close it. A list runs its stages one after another; the lists
// run side by side.
//
// Asset (assets/store/store_animation.json): one object with the twelve lists by name, each an
// array of stages {"delay": s, "duration": s, "ease": easing id, "minValue": v, "maxValue": v},
// values as [x, y, z] (scale), [r, g, b] or [r, g, b, a] (colour), [x, y] (position) or a number
// (fade). A list left out is empty. "backDuration" is not read: it is always the longest closing
// list.
#pragma once
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/common/DataFile.h"
#include "src/common/Types.h"

namespace Tarnwick {

struct AnimationStage {
  float delay = 0;
  float duration = 0;
  Ease::Type ease = Ease::Type::Linear;
};

template <class T>
struct AnimationStageOf : AnimationStage {
  T minValue{};
  T maxValue{};
};

using AnimationStageScale = AnimationStageOf<Vec3>;
using AnimationStageColor = AnimationStageOf<Color>;
using AnimationStageAnchoredPosition = AnimationStageOf<Vec2>;
using AnimationStageFade = AnimationStageOf<float>;

class StoreAnimationConfig {
 public:
  std::vector<AnimationStageScale> circleScale;
  std::vector<AnimationStageColor> circleColor;
  std::vector<AnimationStageScale> circleScaleBack;
  std::vector<AnimationStageColor> circleColorBack;
  std::vector<AnimationStageAnchoredPosition> panelPosition;
  std::vector<AnimationStageFade> panelFade;
  std::vector<AnimationStageAnchoredPosition> panelPositionBack;
  std::vector<AnimationStageFade> panelFadeBack;
  std::vector<AnimationStageAnchoredPosition> previewPosition;
  std::vector<AnimationStageFade> previewFade;
  std::vector<AnimationStageAnchoredPosition> previewPositionBack;
  std::vector<AnimationStageFade> previewFadeBack;
  // Seconds until every closing list has ended.
  float backDuration = 0;

  // The sum of delay and duration over the list.
  template <class Stage>
  static float GetListDuration(const std::vector<Stage>& stages) {
    float total = 0;
    for (const AnimationStage& s : stages) total += s.delay + s.duration;
    return total;
  }

  // Recomputes backDuration; call after changing any list.
  void OnValuesChanged();

  // Throws DataFileError naming the source and the entry.
  static std::shared_ptr<StoreAnimationConfig> FromJson(const nlohmann::json& asset, const std::string& source);
  // Null, with the reason in *error, when the file cannot be used.
  static std::shared_ptr<StoreAnimationConfig> LoadFile(const std::filesystem::path& path, std::string* error);
};

}  // namespace Tarnwick

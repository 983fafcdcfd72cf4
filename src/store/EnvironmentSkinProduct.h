// An environment skin: the environment template around the lot and one obstacle template per
// obstacle kind.
#pragma once
#include <optional>
#include <vector>

#include "engine/Template.h"
#include "src/store/StoreProduct.h"

namespace Tarnwick {

class EnvironmentSkinProduct : public StoreProduct {
 public:
  EnvironmentSkinProduct(Fields fields, std::optional<engine::Template> skinTemplate,
                         std::vector<engine::Template> obstacleTemplates);

  bool IsUnlocked() const override;
  bool CanBeUnlocked() const override { return true; }
  // Applies the skin one frame later, once the store has finished its own work on this frame.
  void Unlock() override;

  const engine::Template* SkinTemplate() const { return skinTemplate_ ? &*skinTemplate_ : nullptr; }
  // The template for an obstacle kind, or null outside the array.
  const engine::Template* GetObstacleObject(int index) const;
  const std::vector<engine::Template>& ObstacleTemplates() const { return obstacleTemplates_; }

 private:
  std::optional<engine::Template> skinTemplate_;
  std::vector<engine::Template> obstacleTemplates_;
};

}  // namespace Tarnwick

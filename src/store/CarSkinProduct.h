// A car skin: one car template per car kind, indexed like the kinds of the level data, and the
// palette the cars of a lot are painted from.
#pragma once
#include <vector>

#include "engine/Template.h"
#include "src/common/ColorPack.h"
#include "src/store/StoreProduct.h"

namespace Tarnwick {

class CarSkinProduct : public StoreProduct {
 public:
  CarSkinProduct(Fields fields, std::vector<engine::Template> movableTemplates, ColorPack palette = {});

  bool IsUnlocked() const override;
  bool CanBeUnlocked() const override { return true; }
  // Applies the skin to the running puzzle.
  void Unlock() override;

  // The template for a car kind, or null outside the array.
  const engine::Template* GetMovableObject(int index) const;
  const std::vector<engine::Template>& MovableTemplates() const { return movableTemplates_; }
  // The cars' body colours; empty, each car keeps the colour of its template.
  const ColorPack& Palette() const { return palette_; }

 private:
  std::vector<engine::Template> movableTemplates_;
  ColorPack palette_;
};

}  // namespace Tarnwick

#include "src/puzzle/core/Obstacle.h"

#include <utility>

namespace {
Obstacle::TemplateLookup& Lookup() {
  static Obstacle::TemplateLookup lookup;
  return lookup;
}
}  // namespace

void Obstacle::SetTemplateLookup(TemplateLookup lookup) { Lookup() = std::move(lookup); }

const engine::Template* Obstacle::Template() const {
  const auto& lookup = Lookup();
  return lookup ? lookup(ShopIndex()) : nullptr;
}

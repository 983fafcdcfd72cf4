#include "src/puzzle/core/MovableObject.h"

#include <utility>

namespace {
MovableObject::TemplateLookup& Lookup() {
  static MovableObject::TemplateLookup lookup;
  return lookup;
}
}  // namespace

void MovableObject::SetTemplateLookup(TemplateLookup lookup) { Lookup() = std::move(lookup); }

const engine::Template* MovableObject::Template() const {
  const auto& lookup = Lookup();
  return lookup ? lookup(ShopIndex()) : nullptr;
}

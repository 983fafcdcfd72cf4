/*
 * Picks body colours by list position, at random or by wrapping a car's index: with three colours,
 * car 4 gets colour 1.
 */
#include "src/common/ColorPack.h"

#include "engine/Random.h"

Color ColorPack::GetRandomBodyColor() const {
  if (bodyColors_.empty()) return Color::White();
  return bodyColors_[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(bodyColors_.size())))];
}

Color ColorPack::BodyColorOf(std::size_t carIndex, Color fallback) const {
  return bodyColors_.empty() ? fallback : bodyColors_[carIndex % bodyColors_.size()];
}

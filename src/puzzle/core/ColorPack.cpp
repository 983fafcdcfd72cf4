/*
 * Draws by index, so a colour listed twice comes up twice as often.
 */
#include "src/puzzle/core/ColorPack.h"

#include "engine/Random.h"

Color ColorPack::GetRandomBodyColor() const {
  if (bodyColors_.empty()) return Color::White();
  return bodyColors_[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(bodyColors_.size())))];
}

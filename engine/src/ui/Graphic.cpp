/*
 * Multiplies a graphic's own alpha by that of its groups.
 */
#include "engine/ui/Graphic.h"

#include "engine/SceneObject.h"

namespace engine::ui {

Color Graphic::EffectiveColor() const {
  Color c = color_;
  c.a *= StateOf(GetObject()).alpha;
  return c;
}

}  // namespace engine::ui

// The interface event system's layout cache, and what engine code and benchmarks may reach of
// it: engine internals, not for game code.
#pragma once
#include <cstdint>

#include "engine/ui/EventSystem.h"

namespace engine {
class Transform;
}

namespace engine::ui::internal {

// One object the last layout reached, in the order it went: enough to tell whether the same
// walk would now find the same tree.
struct LayoutNode {
  const Transform* transform = nullptr;
  uint32_t children = 0;  // counted only where the walk went on to the children
  bool active = false;
  bool descended = false;
};

struct EventSystemAccess {
  // Lays out every canvas and collects the hit list afresh, whatever changed.
  static void Rebuild(EventSystem& es) { es.Rebuild(); }
  // Delivers this frame's pointer events now.
  static void ProcessPointers(EventSystem& es) { es.ProcessPointers(); }
};

}  // namespace engine::ui::internal

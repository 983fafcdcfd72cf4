// What engine code and engine tests may read of a component's life beyond its public face.
#pragma once
#include "engine/Component.h"

namespace engine::internal {

struct ComponentAccess {
  // OnCreate has run (the object was active once).
  static bool Created(const Component& c) { return c.Created(); }
  // OnStart has run: the component takes part in updates.
  static bool Started(const Component& c) { return c.Started(); }
};

}  // namespace engine::internal

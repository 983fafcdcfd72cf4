/*
 * Holds the one shared clock, built on the first call.
 */
#include "engine/Time.h"

namespace engine {

Time::Clock& Time::c() {
  static Clock clock;
  return clock;
}

}  // namespace engine

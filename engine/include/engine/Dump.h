// The state dump of the script runner: one JSON object per dump. Subsystems add their own
// sections ("puzzle", "menu", "driving", "ads"); once published, a section's keys stay stable.
#pragma once
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Dump {
 public:
  using Section = std::function<nlohmann::json()>;
  // Adds or replaces a section; it is left out of the dump while it returns null.
  static void AddSection(const std::string& name, Section section);
  static void RemoveSection(const std::string& name);
  // The engine's own keys (scene, buildIndex, frame, time, realTime, timeScale, prefs, log)
  // and every section. `log` holds the lines logged since the previous dump.
  static nlohmann::json Take();
  // The same without consuming the log lines (for checks between dumps).
  static nlohmann::json Peek();
};

}  // namespace engine

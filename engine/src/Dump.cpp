/*
 * Builds a JSON snapshot of the active scene, the clock, the prefs and the log, then adds the
 * sections registered by name. Take and Peek share Build and differ only in which log call
 * supplies the lines.
 */
#include "engine/Dump.h"

#include <map>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace engine {
namespace {
std::map<std::string, Dump::Section>& Sections() {
  // Created on first use, so a section can be added during static initialization of another file.
  static std::map<std::string, Dump::Section> sections;
  return sections;
}
}  // namespace

void Dump::AddSection(const std::string& name, Section section) { Sections()[name] = std::move(section); }

void Dump::RemoveSection(const std::string& name) { Sections().erase(name); }

namespace {
nlohmann::json Build(bool takeLog) {
  nlohmann::json d;
  const Scene& scene = Scenes::Active();
  d["scene"] = scene.name;
  d["buildIndex"] = scene.buildIndex;
  d["frame"] = Time::FrameCount();
  d["time"] = Time::Now();
  d["realTime"] = Time::RealNow();
  d["timeScale"] = Time::Scale();
  d["prefs"] = Prefs::ToJson();
  nlohmann::json log = nlohmann::json::array();
  for (const LogLine& line : takeLog ? Log::TakeNew() : Log::Pending())
    log.push_back(std::string(LogLevelName(line.level)) + ": " + line.text);
  d["log"] = std::move(log);
  for (auto& [name, section] : Sections()) {
    nlohmann::json value = section();
    // A null value leaves the section out. Sections are merged last, so one named "time" replaces
    // the built-in entry.
    if (!value.is_null()) d[name] = std::move(value);
  }
  return d;
}
}  // namespace

nlohmann::json Dump::Take() { return Build(true); }
nlohmann::json Dump::Peek() { return Build(false); }

}  // namespace engine

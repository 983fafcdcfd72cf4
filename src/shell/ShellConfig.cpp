/*
 * Parses the configuration JSON into a local ShellConfig and publishes it in one step, only when
 * no field it reads has a wrong type. The readers accept an absent key and leave the default, but
 * a wrong type ends the load with a message. Links are checked last, where a refused one is
 * blanked and logged instead of failing the load. Get, Set and Loaded all work on one shared
 * instance and one flag.
 */
#include "src/shell/ShellConfig.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/BoundedFile.h"
#include "engine/Log.h"

namespace {

// Built on the first call, so it also works for code that runs during static initialisation of
// other files.
ShellConfig& Current() {
  static ShellConfig c;
  return c;
}

bool& LoadedFlag() {
  static bool loaded = false;
  return loaded;
}

// Holds references, so file and error must outlive it. Each method returns true to go on, which
// lets calls be chained with || and stop at the first failure, whose message stays in error.
struct Reader {
  const std::string& file;
  std::string& error;

  bool Text(const nlohmann::json& obj, const char* section, const char* key, std::string& out) {
    if (!obj.contains(key)) return true;
    if (!obj[key].is_string()) {
      error = file + ": " + section + "." + key + " must be text";
      return false;
    }
    out = obj[key].get<std::string>();
    return true;
  }
  bool Flag(const nlohmann::json& obj, const char* section, const char* key, bool& out) {
    if (!obj.contains(key)) return true;
    if (!obj[key].is_boolean()) {
      error = file + ": " + section + "." + key + " must be true or false";
      return false;
    }
    out = obj[key].get<bool>();
    return true;
  }
  bool Section(const nlohmann::json& root, const char* name, nlohmann::json& out) {
    // An absent section becomes an empty object, so the field readers simply find no keys in it.
    out = nlohmann::json::object();
    if (!root.contains(name)) return true;
    if (!root[name].is_object()) {
      error = file + ": " + name + " must be an object";
      return false;
    }
    out = root[name];
    return true;
  }
};

void CheckLink(const std::string& file, const std::string& field, std::string& url) {
  if (url.empty() || ShellConfig::IsSafeLink(url)) return;
  engine::Log::Warning(file + ": links." + field + " is not an http or https address; it will not be opened");
  url.clear();
}

}  // namespace

const ShellConfig& ShellConfig::Get() { return Current(); }
void ShellConfig::Set(ShellConfig config) {
  // Assigns into the one instance, so a reference taken earlier from Get shows the new values.
  Current() = std::move(config);
  LoadedFlag() = true;
}

bool ShellConfig::Loaded() { return LoadedFlag(); }

bool ShellConfig::IsSafeLink(const std::string& url) {
  auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
  size_t scheme = starts("https://") ? 8 : starts("http://") ? 7 : 0;
  if (scheme == 0 || url.size() == scheme) return false;
  // The unsigned type matters: where char is signed, UTF-8 bytes above 0x7f would be negative and
  // be refused as control characters.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool ShellConfig::Load(const std::filesystem::path& path, std::string& error) {
  const std::string file = path.string();
  nlohmann::json root;
  const engine::FileReadResult read = engine::ReadJsonFile(path, {}, root);
  if (read.status == engine::FileStatus::Missing) {
    error = file + ": cannot be read";
    return false;
  }
  if (!read.ok()) {
    error = read.error;
    return false;
  }
  if (!root.is_object()) {
    error = file + ": not a JSON object";
    return false;
  }
  Reader r{file, error};
  ShellConfig c;
  nlohmann::json links, ads;
  if (!r.Section(root, "links", links) || !r.Section(root, "adverts", ads)) return false;
  if (!r.Text(links, "links", "privacy", c.privacyUrl) || !r.Text(links, "links", "rate", c.rateUrl) ||
      !r.Text(links, "links", "moreGames", c.moreGamesUrl) || !r.Text(links, "links", "developer", c.developerUrl) ||
      !r.Text(links, "links", "link1", c.link1) || !r.Text(links, "links", "link2", c.link2))
    return false;
  if (links.contains("promoted")) {
    const auto& p = links["promoted"];
    // The upper bound keeps i inside the array of three below; a shorter list leaves the remaining
    // entries empty.
    if (!p.is_array() || p.size() > 3) {
      error = file + ": links.promoted must be a list of up to three addresses";
      return false;
    }
    for (size_t i = 0; i < p.size(); ++i) {
      if (!p[i].is_string()) {
        error = file + ": links.promoted[" + std::to_string(i) + "] must be text";
        return false;
      }
      c.promotedUrls[i] = p[i].get<std::string>();
    }
  }
  if (!r.Text(ads, "adverts", "appId", c.appId) || !r.Text(ads, "adverts", "banner", c.bannerId) ||
      !r.Text(ads, "adverts", "rectangle", c.rectangleId) ||
      !r.Text(ads, "adverts", "interstitial", c.interstitialId) ||
      !r.Text(ads, "adverts", "rewarded", c.rewardedId) || !r.Flag(ads, "adverts", "showTestAds", c.showTestAds) ||
      !r.Flag(ads, "adverts", "showDebugLogs", c.showDebugLogs))
    return false;
  CheckLink(file, "privacy", c.privacyUrl);
  CheckLink(file, "rate", c.rateUrl);
  CheckLink(file, "moreGames", c.moreGamesUrl);
  CheckLink(file, "developer", c.developerUrl);
  CheckLink(file, "link1", c.link1);
  CheckLink(file, "link2", c.link2);
  for (int i = 0; i < 3; ++i) CheckLink(file, "promoted[" + std::to_string(i) + "]", c.promotedUrls[i]);
  // Published last, so each failing return above leaves the values in use untouched.
  Set(std::move(c));
  return true;
}

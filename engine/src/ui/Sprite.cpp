/*
 * Finds the picture for a sprite name and keeps it. Get tries the pictures already made, then a
 * PNG file in the folder, then the painter registered under the name, so a file takes precedence
 * over a painter. Failures are remembered as well, until Register is called for that name or the
 * cache is cleared. Decoded files count against a byte budget. All calls share one state, which
 * has no lock.
 */
#include "engine/ui/Sprite.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>

#include "engine/Log.h"

namespace engine::ui {
namespace {

struct SpriteState {
  std::map<std::string, Sprites::Painter, std::less<>> painters;
  std::map<std::string, std::shared_ptr<const SpritePixels>, std::less<>> made;
  std::set<std::string, std::less<>> missing, warned;
  std::filesystem::path folder;
  uint64_t serial = 0;
  std::size_t overrideBytes = 0;
  std::size_t overrideBudget = Sprites::kDefaultOverrideBudget;
};

// Built on first use, so it is ready even for a Register call made during static initialisation.
SpriteState& S() {
  static SpriteState s;
  return s;
}

// A sprite name is a relative path of plain parts: nothing that climbs out of the folder.
bool IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  // The bound includes the end, so a name with a trailing slash gets one more round, finds an
  // empty part there and is refused.
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

void WarnOnce(const std::string& name, const std::string& message) {
  // ClearCache leaves this set alone, so a name is reported once even if its sprite is tried again
  // later.
  if (S().warned.insert(name).second) Log::Warning("Sprite '" + name + "': " + message);
}

}  // namespace

void Sprites::Register(std::string name, Painter painter) {
  // Both entries are dropped so that the next Get runs the new painter. Holders of the old picture
  // keep it through their shared pointer.
  S().made.erase(name);
  S().missing.erase(name);
  S().painters[std::move(name)] = std::move(painter);
}

void Sprites::SetFolder(std::filesystem::path folder) {
  S().folder = std::move(folder);
  ClearCache();
}

std::vector<std::string> Sprites::PaintedNames() {
  std::vector<std::string> names;
  for (const auto& [name, painter] : S().painters) names.push_back(name);
  return names;
}

void Sprites::ClearCache() {
  S().made.clear();
  S().missing.clear();
  S().overrideBytes = 0;
}

void Sprites::SetOverrideBudgetForTests(std::size_t bytes) {
  S().overrideBudget = bytes;
  ClearCache();
}

std::size_t Sprites::OverrideBytes() { return S().overrideBytes; }

bool Sprites::ReadPng(const std::filesystem::path& file, SpritePixels& out, std::string& error,
                      std::size_t maxDecodedBytes) {
  std::error_code ec;
  // Looks at the path itself without following it, so a symbolic link is refused whatever it
  // points to.
  auto status = std::filesystem::symlink_status(file, ec);
  if (ec || !std::filesystem::is_regular_file(status)) {
    error = "is not a regular file";
    return false;
  }
  auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxFileBytes) {
    error = ec ? "cannot be sized" : "is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    error = "cannot be read";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  // The header is checked before any pixel is decoded, so a huge declared size costs nothing.
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) {
    error = std::string("is not a readable picture (") + stbi_failure_reason() + ")";
    return false;
  }
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    error = "is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; sprites are at most " +
            std::to_string(kMaxSide) + " a side";
    return false;
  }
  // Four bytes are counted per pixel, so 1024 x 1024 needs 4 MB. The product is formed in size_t
  // and tested before the decoder allocates anything.
  if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 > maxDecodedBytes) {
    error = "is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the " +
            std::to_string(maxDecodedBytes >> 10) + " KB of decoded pictures left for sprite files";
    return false;
  }
  // Asking for four channels gives RGBA whatever the file holds; the channels variable receives
  // the file's own count, which is not used for the size.
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) {
    error = std::string("is damaged (") + stbi_failure_reason() + ")";
    return false;
  }
  // The output is written only after every check has passed, so a failed read leaves it as it was.
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return true;
}

std::shared_ptr<const SpritePixels> Sprites::Get(std::string_view name) {
  SpriteState& s = S();
  if (auto it = s.made.find(name); it != s.made.end()) return it->second;
  if (s.missing.count(name)) return nullptr;
  std::string key(name);
  auto pixels = std::make_shared<SpritePixels>();
  bool ok = false;
  if (!IsSafeName(name)) {
    WarnOnce(key, "the name is not a plain relative path; no sprite");
  } else if (!s.folder.empty()) {
    std::filesystem::path file = s.folder / (key + ".png");
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
      std::string error;
      // Passes on what is left of the budget. The minimum keeps the unsigned subtraction from
      // wrapping around.
      ok = ReadPng(file, *pixels, error, s.overrideBudget - std::min(s.overrideBudget, s.overrideBytes));
      if (ok) s.overrideBytes += pixels->rgba.size();
      if (!ok) WarnOnce(key, file.string() + " " + error + "; it is not used");
    }
  }
  // Also reached when a file exists but was rejected, so the painter then stands in for it.
  if (!ok && IsSafeName(name)) {
    if (auto it = s.painters.find(name); it != s.painters.end()) {
      *pixels = it->second();
      // Negative sides are raised to 0 before the cast, which would otherwise turn them into huge
      // numbers.
      size_t want = static_cast<size_t>(std::max(0, pixels->width)) * static_cast<size_t>(std::max(0, pixels->height)) * 4;
      ok = pixels->width > 0 && pixels->height > 0 && pixels->width <= kMaxSide && pixels->height <= kMaxSide &&
           pixels->rgba.size() == want;
      if (!ok) WarnOnce(key, "its painter made no usable picture");
    }
  }
  if (!ok) {
    if (IsSafeName(name) && !s.painters.count(name)) WarnOnce(key, "no sprite of that name; drawn as a plain shape");
    // Later calls for this name return at once, without touching the disk or running the painter
    // again.
    s.missing.insert(key);
    return nullptr;
  }
  // Every picture made gets a new number, starting at 1, so one made again under the same name
  // differs from its predecessor.
  pixels->serial = ++s.serial;
  s.made[key] = pixels;
  return pixels;
}

}  // namespace engine::ui

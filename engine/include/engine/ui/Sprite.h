// Named sprites for interface images: pictures of straight (not premultiplied) RGBA pixels,
// painted by code registered under a name or read from `<folder>/<name>.png`. A file in the
// folder replaces the painted picture of the same name, so an artist can swap any sprite
// without touching code. Pictures are made on first use and kept for the process.
//
// A broken file (not a PNG, truncated, too large, not a regular file) is logged once and the
// painted picture of that name, if any, is used instead; a name nobody drew reads as no sprite,
// and images without a sprite draw as plain rounded rectangles.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

struct SpritePixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from the top, 4 bytes a pixel
  // Pixels at each edge kept at their size when the image is stretched (nine-slice); 0 stretches
  // the whole picture.
  int border = 0;
  uint64_t serial = 0;        // unique per picture made, for caches of uploaded textures
};

class Sprites {
 public:
  static constexpr int kMaxSide = 2048;
  static constexpr std::uintmax_t kMaxFileBytes = 8u << 20;
  // All pictures read from the folder together decode to at most this many bytes: a folder of
  // large overrides cannot take the game's memory. Past it, files are left unread (logged once
  // each) and the painted pictures used.
  static constexpr std::size_t kDefaultOverrideBudget = 64u << 20;
  static void SetOverrideBudgetForTests(std::size_t bytes);
  // Decoded bytes of the pictures read from the folder so far.
  static std::size_t OverrideBytes();

  using Painter = std::function<SpritePixels()>;
  // Registers the code that paints `name`; a later registration of the same name replaces it.
  static void Register(std::string name, Painter painter);
  // Where sprite files are looked for (empty: nowhere).
  static void SetFolder(std::filesystem::path folder);

  // The picture of `name`, made on first use; null when there is none.
  static std::shared_ptr<const SpritePixels> Get(std::string_view name);
  // Whether `name` has a picture (makes it if needed).
  static bool Exists(std::string_view name) { return Get(name) != nullptr; }

  // Reads a PNG file with the limits above; false with the reason when it cannot be used. A
  // picture that would decode to more than maxDecodedBytes is refused before it is decoded.
  static bool ReadPng(const std::filesystem::path& file, SpritePixels& out, std::string& error,
                      std::size_t maxDecodedBytes = SIZE_MAX);

  // Names with a painter, in order.
  static std::vector<std::string> PaintedNames();

  // Forgets made pictures (painters and the folder stay: they are the program's own).
  static void ClearCache();
};

}  // namespace engine::ui

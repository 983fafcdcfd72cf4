// lotwhirl-webassets OUT_DIR: what the web build takes from the desktop's code: the home-screen
// icons (icon-192.png, icon-512.png) painted by the game's own sprite art at each size, and
// font-codepoints.txt, the characters the text renderer puts in its atlases (one U+XXXX a line),
// so the web build's fonts can keep only those.
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "content/SpriteArt.h"
#include "engine/platform/GlFont.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lotwhirl-webassets OUT_DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (int side : {192, 512}) {
    const engine::ui::SpritePixels icon = content::PaintAppIcon(side);
    const std::string file = (dir / ("icon-" + std::to_string(side) + ".png")).string();
    if (!stbi_write_png(file.c_str(), icon.width, icon.height, 4, icon.rgba.data(), icon.width * 4)) {
      std::cerr << "lotwhirl-webassets: cannot write " << file << "\n";
      return 1;
    }
  }
  std::ofstream codepoints(dir / "font-codepoints.txt", std::ios::trunc);
  for (uint32_t c : engine::platform::AtlasCodepoints()) {
    char line[16];
    std::snprintf(line, sizeof line, "U+%04X\n", static_cast<unsigned>(c));
    codepoints << line;
  }
  if (!codepoints) {
    std::cerr << "lotwhirl-webassets: cannot write " << (dir / "font-codepoints.txt").string() << "\n";
    return 1;
  }
  return 0;
}

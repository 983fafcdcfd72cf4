// lotwhirl-webicons OUT_DIR: writes the web build's home-screen icons (icon-192.png and
// icon-512.png), painted by the game's own sprite art at each size.
#include <stb_image_write.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "content/SpriteArt.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lotwhirl-webicons OUT_DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (int side : {192, 512}) {
    const engine::ui::SpritePixels icon = content::PaintAppIcon(side);
    const std::string file = (dir / ("icon-" + std::to_string(side) + ".png")).string();
    if (!stbi_write_png(file.c_str(), icon.width, icon.height, 4, icon.rgba.data(), icon.width * 4)) {
      std::cerr << "lotwhirl-webicons: cannot write " << file << "\n";
      return 1;
    }
  }
  return 0;
}

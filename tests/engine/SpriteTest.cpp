// Named sprites: a PNG in the sprite folder replaces the painted picture; a broken or unsafe
// file never stops anything (the painted picture, or none, is used and the reason logged once);
// names cannot reach outside the folder.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Sprite.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using engine::ui::SpritePixels;
using engine::ui::Sprites;

namespace {

SpritePixels Solid(int w, int h, uint8_t r) {
  SpritePixels p;
  p.width = w;
  p.height = h;
  p.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
  for (size_t i = 0; i < p.rgba.size(); i += 4) p.rgba[i] = r;
  return p;
}

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    fs::create_directories(dir / "icons");
    Sprites::SetFolder(dir);
  }
  void TearDown() override {
    Sprites::SetFolder({});
  }
  void WritePng(const fs::path& file, int w, int h, uint8_t r) {
    SpritePixels p = Solid(w, h, r);
    ASSERT_TRUE(stbi_write_png(file.string().c_str(), w, h, 4, p.rgba.data(), w * 4));
  }
  size_t Warnings(const std::string& about) {
    size_t n = 0;
    for (const auto& line : engine::Log::Lines())
      if (line.text.find(about) != std::string::npos) ++n;
    return n;
  }
  testsupport::TempFolder scratch{"sprites"};
  const fs::path dir = scratch / "sprites";
};

TEST_F(SpriteTest, FileReplacesThePaintingAndBrokenFilesFallBackToIt) {
  int painted = 0;
  Sprites::Register("icons/good", [&] { ++painted; return Solid(4, 4, 10); });
  WritePng(dir / "icons/good.png", 8, 6, 200);
  auto good = Sprites::Get("icons/good");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->width, 8);
  EXPECT_EQ(good->height, 6);
  EXPECT_EQ(good->rgba[0], 200);
  EXPECT_EQ(painted, 0);
  EXPECT_EQ(Sprites::Get("icons/good"), good) << "made once, then kept";

  // Each kind of bad file: the painting is used, one warning names the file.
  std::string truncated;
  {
    WritePng(dir / "whole.png", 16, 16, 1);
    std::ifstream in(dir / "whole.png", std::ios::binary);
    truncated.assign(std::istreambuf_iterator<char>(in), {});
    truncated.resize(truncated.size() / 2);
  }
  // A PNG header that declares 100000 x 100000 pixels.
  std::string huge = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0", 29) + "xxxx";
  struct Case {
    const char* name;
    std::string bytes;  // empty: a folder of that name
  } cases[] = {{"junk", "this is not a picture"}, {"cut", truncated}, {"huge", huge}, {"folder", ""}};
  for (const Case& c : cases) {
    std::string name = std::string("bad/") + c.name;
    fs::create_directories(dir / "bad");
    if (c.bytes.empty())
      fs::create_directories(dir / (name + ".png"));
    else
      std::ofstream(dir / (name + ".png"), std::ios::binary) << c.bytes;
    Sprites::Register(name, [] { return Solid(2, 2, 77); });
    auto got = Sprites::Get(name);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->rgba[0], 77) << c.name;
    EXPECT_EQ(Warnings(name + ".png"), 1u) << c.name;
    Sprites::ClearCache();
    Sprites::Get(name);
    EXPECT_EQ(Warnings(name + ".png"), 1u) << c.name << ": warned once per process";
  }
}

// Sprite files together decode to a bounded number of bytes: a folder of large overrides cannot
// take the game's memory. Past the bound a file is not decoded and the painting is used.
TEST_F(SpriteTest, FilesTogetherStayWithinTheirDecodedBudget) {
  EXPECT_EQ(Sprites::kDefaultOverrideBudget, std::size_t{64} << 20);
  Sprites::SetOverrideBudgetForTests(10000);  // two 32 x 32 pictures (4096 bytes each), not three
  for (const char* name : {"a", "b", "c"}) {
    WritePng(dir / (std::string(name) + ".png"), 32, 32, 200);
    Sprites::Register(name, [] { return Solid(2, 2, 77); });
  }
  EXPECT_EQ(Sprites::Get("a")->rgba[0], 200);
  EXPECT_EQ(Sprites::Get("b")->rgba[0], 200);
  auto third = Sprites::Get("c");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->width, 2) << "the painting, not the file";
  EXPECT_EQ(Sprites::OverrideBytes(), 8192u);
  EXPECT_EQ(Warnings((dir / "c.png").string() + " is 32 x 32 pixels, more than the 1 KB of decoded pictures left"), 1u);
  // Forgetting the pictures gives their room back.
  Sprites::ClearCache();
  EXPECT_EQ(Sprites::OverrideBytes(), 0u);
  EXPECT_EQ(Sprites::Get("c")->width, 32);
  Sprites::SetOverrideBudgetForTests(Sprites::kDefaultOverrideBudget);
}

TEST_F(SpriteTest, LinksUnsafeNamesAndUnusablePaintingsGiveNoSprite) {
  const fs::path outside = scratch / "outside.png";
  WritePng(outside, 4, 4, 9);
  fs::create_symlink(outside, dir / "linked.png");
  EXPECT_FALSE(Sprites::Get("linked"));
  EXPECT_GE(Warnings("not a regular file"), 1u);
  for (std::string name : {"../" + outside.stem().string(), std::string("/etc/passwd"), std::string("a//b"),
                           std::string("a\\b"), std::string("")})
    EXPECT_FALSE(Sprites::Get(name)) << name;
  EXPECT_GE(Warnings("not a plain relative path"), 1u);
  fs::remove(outside);

  Sprites::Register("empty", [] { return SpritePixels{}; });
  Sprites::Register("short", [] {
    SpritePixels p = Solid(4, 4, 1);
    p.rgba.resize(10);
    return p;
  });
  EXPECT_FALSE(Sprites::Get("empty"));
  EXPECT_FALSE(Sprites::Get("short"));
  EXPECT_FALSE(Sprites::Get("never/registered"));
  EXPECT_EQ(Warnings("no sprite of that name"), 1u);
}

}  // namespace

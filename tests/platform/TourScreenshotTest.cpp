// The game as a player meets it, drawn offscreen: the lotwhirl binary plays a first session by
// script (tests/platform/data/tour.txt: consent, start-up, menu, puzzle start, a swipe, the win
// panel, the store, the garage, a driving level) and writes a picture of each screen. Each must
// be a real picture (not one flat colour), differ from the one before, and have the shape of
// its screen (portrait for the puzzle, landscape for the menus and driving).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
};

bool Load(const fs::path& file, Picture& out) {
  int channels = 0;
  unsigned char* data = stbi_load(file.string().c_str(), &out.w, &out.h, &channels, 3);
  if (!data) return false;
  out.rgb.assign(data, data + static_cast<size_t>(out.w) * out.h * 3);
  stbi_image_free(data);
  return true;
}

// Share of the picture taken by its most common colour (in steps of 8 per channel).
double FlatShare(const Picture& p) {
  std::map<int, int> counts;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) ++counts[(p.rgb[i] >> 3) << 10 | (p.rgb[i + 1] >> 3) << 5 | (p.rgb[i + 2] >> 3)];
  int most = 0;
  for (const auto& [colour, n] : counts) most = std::max(most, n);
  return static_cast<double>(most) / static_cast<double>(p.rgb.size() / 3);
}

// Share of pixels that clearly differ between two pictures of the same size.
double ChangedShare(const Picture& a, const Picture& b) {
  if (a.w != b.w || a.h != b.h) return 1.0;
  size_t changed = 0;
  for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    int d = std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) + std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
    changed += d > 48 ? 1 : 0;
  }
  return static_cast<double>(changed) / static_cast<double>(a.rgb.size() / 3);
}

TEST(TourScreenshots, EveryScreenOfAFirstSessionIsARealPicture) {
  const testsupport::TempFolder dir("tour");
  fs::path log = dir / "log.txt";
  // The test adverts answer as on a player's phone; Mesa leaves allocations at exit.
  std::string cmd = "cd " + dir.Path().string() + " && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 " +
                    std::string(LOTWHIRL_BINARY_DIR) + "/app/lotwhirl --script " + LOTWHIRL_TEST_DATA_DIR +
                    "/tour.txt --render --screen 540x960 --seed 5 --data-dir " + (dir / "data").string() +
                    " > " + log.string() + " 2>&1";
  int status = std::system(cmd.c_str());
  std::stringstream out;
  out << std::ifstream(log).rdbuf();
  if (out.str().find("cannot open a window to render") != std::string::npos)
    GTEST_SKIP() << "no offscreen GL ES context on this machine: " << out.str();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out.str();
  EXPECT_EQ(out.str().find("skipped"), std::string::npos) << out.str();

  struct Shot {
    const char* file;
    bool landscape;
  } shots[] = {{"01-consent.png", false}, {"02-startup.png", false},      {"03-menu.png", true},
               {"04-puzzle-start.png", false}, {"05-swipe.png", false}, {"06-win.png", false},
               {"07-store.png", false},  {"08-garage.png", true},        {"09-driving.png", true}};
  Picture previous;
  for (const Shot& s : shots) {
    Picture p;
    ASSERT_TRUE(Load(dir / s.file, p)) << s.file << " was not written\n" << out.str();
    EXPECT_EQ(p.w, s.landscape ? 960 : 540) << s.file;
    EXPECT_EQ(p.h, s.landscape ? 540 : 960) << s.file;
    EXPECT_LT(FlatShare(p), 0.8) << s.file << " is nearly one flat colour";
    if (!previous.rgb.empty()) {
      EXPECT_GT(ChangedShare(previous, p), 0.05) << s.file << " looks like the screen before";
    }
    previous = std::move(p);
  }
}

}  // namespace

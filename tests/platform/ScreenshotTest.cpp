// The windowed game draws and plays on without sound: the lotwhirl binary runs the Showroom on an
// offscreen GL ES context and its screenshot shows the camera's sky, the lit floor and stands,
// and the title card; with no sound output it runs silent and says so once.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct Pixel {
  int r, g, b;
};

class Shot {
 public:
  explicit Shot(const fs::path& file) { data_ = stbi_load(file.string().c_str(), &w_, &h_, &channels_, 3); }
  ~Shot() { stbi_image_free(data_); }
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;
  bool Loaded() const { return data_ != nullptr; }
  int Width() const { return w_; }
  int Height() const { return h_; }
  // Rows from the top, as the file stores them.
  Pixel At(int x, int y) const {
    const unsigned char* p = data_ + (static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 3;
    return {p[0], p[1], p[2]};
  }

 private:
  unsigned char* data_ = nullptr;
  int w_ = 0, h_ = 0, channels_ = 0;
};

bool Near(Pixel p, Pixel q, int tolerance) {
  return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Screenshot, ShowroomFrameShowsSkyFloorStandsAndTitle) {
  const testsupport::TempFolder dir("shot");
  fs::path png = dir / "showroom.png", log = dir / "stderr.txt";
  // No display and no sound card here: an offscreen GL context and OpenAL's null output. Mesa
  // and SDL leave allocations behind at exit that are not ours to chase.
  std::string cmd = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 " +
                    std::string(LOTWHIRL_BINARY_DIR) + "/app/lotwhirl --start-scene Showroom --frames 5" +
                    " --screen 720x1280 --data-dir " + dir.Path().string() + " --screenshot " + png.string() + " 2> " +
                    log.string();
  int status = std::system(cmd.c_str());
  std::string err = ReadAll(log);
  if (err.find("cannot open a window") != std::string::npos)
    GTEST_SKIP() << "no offscreen GL ES context on this machine: " << err;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
  ASSERT_TRUE(fs::exists(png)) << err;

  Shot shot(png);
  ASSERT_TRUE(shot.Loaded());
  // The window is half the phone's size.
  ASSERT_EQ(shot.Width(), 360);
  ASSERT_EQ(shot.Height(), 640);

  std::set<int> colours;
  int standPixels = 0;
  for (int y = 0; y < shot.Height(); y += 2)
    for (int x = 0; x < shot.Width(); x += 2) {
      Pixel p = shot.At(x, y);
      colours.insert(p.r << 16 | p.g << 8 | p.b);
      // The stands are saturated; the floor, the sky and the card are not.
      if (std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 90) ++standPixels;
    }
  EXPECT_GT(colours.size(), 200u) << "the frame is nearly flat";
  EXPECT_GT(standPixels, 2000) << "hardly any lit stand or model is on the screen";

  // Sky at the top corner, floor at the bottom corner: the image is the right way up.
  EXPECT_TRUE(Near(shot.At(2, 2), {158, 209, 247}, 12)) << shot.At(2, 2).r << "," << shot.At(2, 2).g << "," << shot.At(2, 2).b;
  Pixel floor = shot.At(2, shot.Height() - 3);
  EXPECT_FALSE(Near(floor, shot.At(2, 2), 20)) << "the floor is missing";
  EXPECT_GT(floor.r + floor.g + floor.b, 3 * 150) << "the floor is dark";

  // The title card is near-white with dark blue letters across its middle.
  int cardWhite = 0, titleInk = 0;
  for (int y = 20; y < 70; ++y)
    for (int x = 60; x < 300; ++x) {
      Pixel p = shot.At(x, y);
      if (p.r > 235 && p.g > 235 && p.b > 235) ++cardWhite;
      if (p.b > p.r + 60 && p.r < 110) ++titleInk;
    }
  EXPECT_GT(cardWhite, 1000);
  EXPECT_GT(titleInk, 300);
}

// Without a sound device the windowed game plays on, silent, and says so once.
TEST(WindowedGame, RunsSilentlyWithoutASoundDeviceAndSaysSoOnce) {
  const testsupport::TempFolder dir("silent");
  fs::path log = dir / "stderr.txt";
  std::string cmd = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=no-such-output ASAN_OPTIONS=detect_leaks=0 " +
                    std::string(LOTWHIRL_BINARY_DIR) + "/app/lotwhirl --frames 120 --screen 540x960 --data-dir " +
                    (dir / "data").string() + " 2> " + log.string();
  int status = std::system(cmd.c_str());
  std::string err = ReadAll(log);
  if (err.find("cannot open a window") != std::string::npos) GTEST_SKIP() << "no offscreen GL ES context: " << err;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
  size_t first = err.find("runs silent");
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("runs silent", first + 1), std::string::npos) << err;
}

// Looking for a sound card that is not there, the sound libraries would print lines of their own
// (ALSA's configuration walk, OpenAL Soft's backends): they stay quiet unless OpenAL Soft's log is
// asked for.
TEST(WindowedGame, TheSoundLibrariesSpeakOnlyWhenAskedTo) {
  struct Case {
    const char* env;
    bool libraryLines;
  };
  for (const Case& c : {Case{"ALSOFT_DRIVERS=alsa", false}, Case{"ALSOFT_DRIVERS=no-such-output", false},
                        Case{"ALSOFT_DRIVERS=no-such-output ALSOFT_LOGLEVEL=2", true}}) {
    const testsupport::TempFolder dir("quiet");
    const fs::path log = dir / "stderr.txt";
    const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 ") + c.env + " " +
                            LOTWHIRL_BINARY_DIR + "/app/lotwhirl --frames 5 --screen 540x960 --data-dir " +
                            (dir / "data").string() + " 2> " + log.string();
    const int status = std::system(cmd.c_str());
    const std::string err = ReadAll(log);
    if (err.find("cannot open a window") != std::string::npos) GTEST_SKIP() << "no offscreen GL ES context: " << err;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.env << "\n" << err;
    const bool lines = err.find("ALSA lib") != std::string::npos || err.find("AL lib") != std::string::npos;
    EXPECT_EQ(lines, c.libraryLines) << c.env << "\n" << err;
  }
}

}  // namespace

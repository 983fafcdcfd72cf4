// Sprite files as an artist might drop them in: 57 pictures of 2048 x 2048 pixels (a few KB each
// on disk, 16 MB each decoded) over the names the game paints. Every name is asked for once, as
// a session that visits every screen would. Reported: the decoded bytes the sprite cache keeps
// of the files, how many files were used, and how far the process's peak resident set grew.
#include <benchmark/benchmark.h>
#include <stb_image_write.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"

namespace {

namespace fs = std::filesystem;
using engine::ui::Sprites;

constexpr int kFiles = 57;
constexpr int kSide = 2048;

double PeakResidentMB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One solid picture, copied under every name: large when decoded, small on disk.
fs::path WriteFolder(std::vector<std::string>& names) {
  const fs::path folder = fs::temp_directory_path() / ("lotwhirl-bench-sprites-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<unsigned char> pixels(static_cast<size_t>(kSide) * kSide * 4, 200);
  const fs::path first = folder / "override-0.png";
  stbi_write_png(first.string().c_str(), kSide, kSide, 4, pixels.data(), kSide * 4);
  for (int i = 0; i < kFiles; ++i) {
    names.push_back("override-" + std::to_string(i));
    if (i > 0) fs::copy_file(first, folder / (names.back() + ".png"));
    Sprites::Register(names.back(), [] {
      engine::ui::SpritePixels painted;
      painted.width = painted.height = 8;
      painted.rgba.assign(8 * 8 * 4, 255);
      return painted;
    });
  }
  return folder;
}

void BM_SpriteOverrides(benchmark::State& state) {
  std::vector<std::string> names;
  const fs::path folder = WriteFolder(names);
  Sprites::SetFolder(folder);
  const double before = PeakResidentMB();
  int used = 0;
  for (auto _ : state) {
    Sprites::ClearCache();
    used = 0;
    for (const std::string& name : names) used += Sprites::Get(name)->width == kSide;
  }
  state.counters["files_used"] = used;
  state.counters["decoded_MB"] = static_cast<double>(Sprites::OverrideBytes()) / (1 << 20);
  state.counters["unbounded_decoded_MB"] = static_cast<double>(kFiles) * kSide * kSide * 4 / (1 << 20);
  state.counters["peak_rss_growth_MB"] = PeakResidentMB() - before;
  Sprites::SetFolder({});
  fs::remove_all(folder);
}

BENCHMARK(BM_SpriteOverrides)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// How long the level generator takes to reach five partway swipes on a 15x15 lot, over fixed
// seeds: every seed's time (or that it missed within the limit) and the median.
//   build/release/bench/bench_level_generator [--seeds N] [--cars N] [--seconds S]
// The benchmarks' smoke run (any --benchmark_* flag) runs the first seed alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "LevelGenerator.h"
#include "src/puzzle/core/LevelAssets.h"

int main(int argc, char** argv) {
  int seeds = 5, cars = 20;
  double seconds = 60;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark_", 12) == 0) seeds = 1;
    if (i + 1 >= argc) continue;
    if (std::strcmp(argv[i], "--seeds") == 0) seeds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--cars") == 0) cars = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
  }
  const auto db = Tarnwick::LoadLevelDatabase(std::filesystem::path(LOTWHIRL_ASSETS_DIR) / "puzzle" / "levels.json");
  constexpr int kPartway = 5;
  std::vector<double> times;
  int reached = 0;
  for (int seed = 1; seed <= seeds; ++seed) {
    levels_tool::GeneratorOptions options;
    options.size = {15, 15};
    options.cars = cars;
    options.seed = static_cast<uint32_t>(seed);
    options.targetPartway = kPartway;
    options.seconds = seconds;
    options.rounds = std::numeric_limits<int>::max();
    levels_tool::GeneratorReport report;
    const auto start = std::chrono::steady_clock::now();
    try {
      levels_tool::GenerateLevel(*db, options, &report);
    } catch (const std::exception& e) {
      std::printf("seed %d: %s\n", seed, e.what());
      times.push_back(std::numeric_limits<double>::infinity());
      continue;
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool hit = report.partway >= kPartway && took <= seconds;
    reached += hit;
    times.push_back(hit ? took : std::numeric_limits<double>::infinity());
    std::printf("seed %d: %d partway, %d cars, depth %d, %.1f s%s\n", seed, report.partway, report.cars, report.depth, took,
                hit ? "" : " (missed)");
  }
  std::sort(times.begin(), times.end());
  const double median = times.size() % 2 ? times[times.size() / 2] : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
  std::printf("15x15, %d cars: %d of %d seeds reached %d partway swipes within %.0f s; median time %s\n", cars, reached, seeds, kPartway,
              seconds, median == std::numeric_limits<double>::infinity() ? "over the limit" : (std::to_string(median) + " s").c_str());
  return 0;
}

// A benchmark's own minimum time, for the runs that measure. A benchmark's MinTime overrides
// --benchmark_min_time, so a fixed one would also stretch the test script's brief smoke run
// (--benchmark_min_time=0.01). Given as ->Apply(bench::MinTimeWhenMeasuring<2>), it applies only
// when the command line (or the BENCHMARK_MIN_TIME variable) gives none. A program using it ends
// with LOTWHIRL_BENCHMARK_MAIN() in place of BENCHMARK_MAIN(), or calls bench::RunBenchmarks.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace bench {

namespace detail {
inline std::vector<std::pair<benchmark::internal::Benchmark*, double>>& MeasuringTimes() {
  static std::vector<std::pair<benchmark::internal::Benchmark*, double>> times;
  return times;
}
}  // namespace detail

// `b` runs for at least `Seconds` unless the run was given a minimum time of its own.
template <int Seconds>
void MinTimeWhenMeasuring(benchmark::internal::Benchmark* b) {
  detail::MeasuringTimes().emplace_back(b, Seconds);
}

// The library's main, with the minimum times above applied when the run gives none.
inline int RunBenchmarks(int argc, char** argv) {
  bool given = std::getenv("BENCHMARK_MIN_TIME") != nullptr;
  for (int i = 1; i < argc; ++i) given |= std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!given)
    for (auto& [b, seconds] : detail::MeasuringTimes()) b->MinTime(seconds);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench

#define LOTWHIRL_BENCHMARK_MAIN() \
  int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }

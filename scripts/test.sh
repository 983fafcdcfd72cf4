#!/usr/bin/env bash
# Sets up the machine, builds the Release and sanitizer configurations, runs every test in both,
# then runs each fuzz target over a fixed number of inputs. JOBS caps every build and test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

# No display and no sound card in CI: everything under test runs headless.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
jobs=${JOBS:-$(nproc)}
# The reference files of real peers, where the shared folder beside the checkout holds them.
if [ -z "${LOTWHIRL_FIXTURES_DIR:-}" ] && [ -d "$root/../shared/fixtures/nrbf" ]; then
  export LOTWHIRL_FIXTURES_DIR="$root/../shared/fixtures"
fi

for config in release asan; do
  echo "== $config: build"
  "$root/scripts/build.sh" "$config"
  echo "== $config: test"
  (cd "$root/build/$config" && ctest --output-on-failure -j "$jobs" --timeout 600)
done

# Benchmarks run once, briefly, so they keep building and working; their numbers are read by hand.
echo "== benchmarks (smoke run)"
for bench in "$root"/build/release/bench/bench_*; do
  [ -x "$bench" ] || continue
  "$bench" --benchmark_min_time=0.01 >/dev/null || { echo "benchmark failed: $bench" >&2; exit 1; }
done

echo "== fuzz"
"$root/scripts/build.sh" fuzz
for src in "$root"/tests/fuzz/*.cpp; do
  [ -e "$src" ] || continue
  name=$(basename "$src" .cpp)
  corpus="$root/tests/fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  "$root/build/fuzz/tests/fuzz/$name" -runs=20000 -seed=1 -max_len=4096 "$work" 2>&1 | tail -n 3
  rm -rf "$work"
done
echo "== all tests passed"

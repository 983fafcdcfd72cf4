#!/usr/bin/env bash
# build.sh CONFIG [TARGET...]: configures and builds one configuration into build/CONFIG, all of
# it or only the targets named.
#   release   optimised, with tests and benchmarks
#   asan      address + undefined-behaviour sanitizers, with tests
#   fuzz      clang libFuzzer targets only
# JOBS caps the parallel jobs (default: every core). LOTWHIRL_FIXTURES_DIR names a folder of
# reference files written by real peers for the tests (default: the copy in tests/fixtures).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
shift $(( $# > 0 ? 1 : 0 ))
jobs=${JOBS:-$(nproc)}
case "$config" in
  release) args=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOTWHIRL_SANITIZE=ON -DLOTWHIRL_BENCH=OFF) ;;
  fuzz)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
                 -DLOTWHIRL_FUZZ=ON -DLOTWHIRL_TESTS=ON -DLOTWHIRL_BENCH=OFF) ;;
  *) echo "build.sh: unknown configuration '$config'" >&2; exit 2 ;;
esac
[ -n "${LOTWHIRL_FIXTURES_DIR:-}" ] && args+=("-DLOTWHIRL_FIXTURES_DIR=$LOTWHIRL_FIXTURES_DIR")
cmake -S "$root" -B "$root/build/$config" "${args[@]}" >/dev/null
targets=("$@")
if [ "$config" = fuzz ] && [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/tests/fuzz/*.cpp; do [ -e "$src" ] && targets+=("$(basename "$src" .cpp)"); done
fi
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$root/build/$config" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$root/build/$config" -j "$jobs"
fi

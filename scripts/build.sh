#!/usr/bin/env bash
# build.sh CONFIG: configures and builds one configuration into build/CONFIG.
#   release   optimised, with tests and benchmarks
#   asan      address + undefined-behaviour sanitizers, with tests
#   fuzz      clang libFuzzer targets only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
jobs=$(nproc)
case "$config" in
  release) args=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOTWHIRL_SANITIZE=ON -DLOTWHIRL_BENCH=OFF) ;;
  fuzz)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
                 -DLOTWHIRL_FUZZ=ON -DLOTWHIRL_TESTS=ON -DLOTWHIRL_BENCH=OFF) ;;
  *) echo "build.sh: unknown configuration '$config'" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$config" "${args[@]}" >/dev/null
if [ "$config" = fuzz ]; then
  targets=$(cd "$root/tests/fuzz" && ls *.cpp 2>/dev/null | sed 's/\.cpp$//' | tr '\n' ' ')
  [ -n "$targets" ] && cmake --build "$root/build/$config" -j "$jobs" --target $targets
else
  cmake --build "$root/build/$config" -j "$jobs"
fi

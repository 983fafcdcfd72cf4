#!/bin/bash
# Composes every level recipe (tools/levels/recipes/level_NNN.json) again and compares the result
# with the shipped level file of the same name; with --write it writes the files instead.
#   scripts/compose_levels.sh [--write] [build-dir]    (default build/release; lotwhirl-levels must be built)
# A composition takes minutes on a large lot, so this is a maintainer's check, not a test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
write=0
if [[ "${1:-}" == "--write" ]]; then write=1; shift; fi
tool=${1:-$root/build/release}/tools/lotwhirl-levels
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for recipe in "$root"/tools/levels/recipes/level_*.json; do
  name=$(basename "$recipe")
  shipped=$root/assets/puzzle/levels/$name
  if ((write)); then
    "$tool" compose "$recipe" -o "$shipped"
  else
    "$tool" compose "$recipe" -o "$scratch/$name"
    if cmp -s "$scratch/$name" "$shipped"; then
      echo "$name: as shipped"
    else
      echo "$name: differs from $shipped"
      status=1
    fi
  fi
done
exit $status

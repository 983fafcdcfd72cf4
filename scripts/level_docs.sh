#!/bin/bash
# Redraws docs/levels/: a picture of every shipped level, the table of their measures and the curve.
#   scripts/level_docs.sh [build-dir]    (default build/release; lotwhirl-levels must be built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build/release}/tools/lotwhirl-levels
out=$root/docs/levels
count=$(python3 -c "import json,sys; print(len(json.load(open(sys.argv[1]))['levels']))" "$root/assets/puzzle/levels.json")
rm -f "$out"/level_*.png
for ((i = 0; i < count; ++i)); do
  "$tool" render "$i" -o "$(printf '%s/level_%03d.png' "$out" "$i")" --cell 32
done
{
  sed -n '1,/^<!-- measures -->$/p' "$out/README.md"
  echo
  "$tool" analyse --markdown --plot "$out/curve.png"
  echo
  echo "Pictures (row 0 at the top, grid coordinates in the border):"
  echo
  echo "| | | | |"
  echo "|---|---|---|---|"
  for ((i = 0; i < count; i += 4)); do
    pics="|" names="|"
    for ((j = i; j < i + 4; ++j)); do
      if ((j < count)); then
        pics+=" ![level $j]($(printf 'level_%03d.png' "$j")) |"
        names+=" level $j |"
      else
        pics+=" |" names+=" |"
      fi
    done
    echo "$pics"
    echo "$names"
  done
} > "$out/README.md.new"
mv "$out/README.md.new" "$out/README.md"

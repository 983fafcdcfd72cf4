#!/usr/bin/env bash
# Refreshes the pictures in docs/pictures/ from the game itself: builds, plays the first-session
# tour of the offscreen screenshot test (tests/platform/data/tour.txt) without a display, with the
# default test adverts on as a player sees them, and keeps the screens the README shows. Run it
# when the look changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$root/build/release/app/lotwhirl" \
  --script "$root/tests/platform/data/tour.txt" --render --screen 540x960 --seed 5 \
  --data-dir "$work/data")
mkdir -p "$root/docs/pictures"
for shot in 02-startup 03-menu 04-puzzle-start 05-swipe 06-win 07-store 08-garage 09-driving; do
  cp "$work/$shot.png" "$root/docs/pictures/$shot.png"
done
echo "pictures.sh: docs/pictures refreshed"

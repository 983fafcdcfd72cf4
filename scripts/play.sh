#!/usr/bin/env bash
# Sets up the machine, builds the game alone (no tests, no benchmarks) and starts it. Extra
# arguments go to the game. JOBS caps the build's parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release lotwhirl
game="$root/build/release/app/lotwhirl"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  # No display: the window opens in a virtual X server, where no screen shows it.
  display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x1280x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  cat >&2 <<EOF
play.sh: no display here, so the game's window is in a virtual X server (Xvfb, display :$display)
  that no screen shows. To see the game, run play.sh where there is a display (or over ssh -X);
  for a picture, run a second game without any display:
    SDL_VIDEODRIVER=offscreen $game --frames 300 --screenshot shot.png
  (the frame after 5 s, as a PNG), or drive it by a script with screenshot commands (README,
  "The executable"). Stop this one with Ctrl+C here; the virtual X server stops with it.
EOF
  DISPLAY=":$display" "$game" "$@"
  exit
fi
exec "$game" "$@"

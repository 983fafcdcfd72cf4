#!/usr/bin/env bash
# Sets up the machine, builds the game and starts it. Extra arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release
game="$root/build/release/app/lotwhirl"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  echo "play.sh: no display found; starting the game in a virtual X server" >&2
  exec xvfb-run -a -s "-screen 0 1280x1280x24" "$game" "$@"
fi
exec "$game" "$@"

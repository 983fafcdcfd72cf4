#!/usr/bin/env bash
# setup.sh [web]: installs every Debian package the project needs; with "web", also those of the
# web build and its browser test (scripts/web.sh). Quick when all of them are already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libsdl2-dev libgles-dev libegl-dev libopenal-dev
  libbullet-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core libcli11-dev libfast-float-dev
)
if [ "${1:-}" = web ]; then
  packages+=(emscripten chromium dpkg-dev fonttools)
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi

# Another apt or dpkg may hold the lock (unattended upgrades, a parallel setup): wait for it.
apt_get() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

echo "setup: installing ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"

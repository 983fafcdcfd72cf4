#!/usr/bin/env bash
# libraries.sh: builds SDL2 and Bullet for the web (Emscripten) from the Debian source packages of
# the versions this machine's own packages have, once, into a cache outside the clone keyed by
# those versions. Prints the cache folder of the two installs. Later builds and CI runs reuse them.
#   LOTWHIRL_WEB_CACHE  the cache (default: ${XDG_CACHE_HOME:-~/.cache}/lotwhirl-web)
set -euo pipefail
cache=${LOTWHIRL_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lotwhirl-web}
jobs=${JOBS:-3}
mkdir -p "$cache"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# The upstream part of a Debian version: 2.26.5+dfsg-1 -> 2.26.5.
upstream() { dpkg-query -W -f='${Version}' "$1" | sed -E 's/^[0-9]+://; s/[+~-].*$//'; }
sdl_version=$(upstream libsdl2-dev)
bullet_version=$(upstream libbullet-dev)
sdl_prefix="$cache/sdl2-$sdl_version"
bullet_prefix="$cache/bullet-$bullet_version"

# apt-get source with a deb-src list of our own: the same mirrors and suites the machine's binary
# packages come from, in a lists folder of its own, so the system's apt configuration is untouched.
fetch_source() {  # PACKAGE VERSION DEST
  local apt="$cache/apt"
  mkdir -p "$apt/lists/partial" "$3"
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(IDENTIFIER)' |
    awk '$4 == "Packages" { print "deb-src " $1 " " $2 " " $3 }' | sort -u >"$apt/sources.list"
  local opts=(-o Dir::Etc::sourcelist="$apt/sources.list" -o Dir::Etc::sourceparts=-
              -o Dir::State::Lists="$apt/lists" -o APT::Sandbox::User=root)
  [ -e "$apt/lists/.updated" ] || { apt-get "${opts[@]}" update -qq && touch "$apt/lists/.updated"; }
  (cd "$3" && apt-get "${opts[@]}" source -qq --download-only "$1=$2" >/dev/null)
  (cd "$3" && dpkg-source --no-check -x ./*.dsc src >/dev/null)
}

build_sdl() {
  [ -e "$sdl_prefix/.done" ] && return
  echo "web libraries: building SDL2 $sdl_version for the web (once)" >&2
  local work="$cache/work/sdl2"
  rm -rf "$work" "$sdl_prefix"
  fetch_source libsdl2 "$(dpkg-query -W -f='${Version}' libsdl2-dev)" "$work"
  emcmake cmake -S "$work/src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$sdl_prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >/dev/null
  cmake --build "$work/build" -j "$jobs" >/dev/null
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
  touch "$sdl_prefix/.done"
}

build_bullet() {
  [ -e "$bullet_prefix/.done" ] && return
  echo "web libraries: building Bullet $bullet_version for the web (once)" >&2
  local work="$cache/work/bullet"
  rm -rf "$work" "$bullet_prefix"
  fetch_source bullet "$(dpkg-query -W -f='${Version}' libbullet-dev)" "$work"
  # The same precision as the desktop package, only the three libraries the game links.
  emcmake cmake -S "$work/src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$bullet_prefix" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF >/dev/null
  cmake --build "$work/build" -j "$jobs" --target BulletDynamics BulletCollision LinearMath >/dev/null
  mkdir -p "$bullet_prefix/lib" "$bullet_prefix/include"
  find "$work/build" -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' -o -name 'libLinearMath.a' |
    xargs -I{} cp {} "$bullet_prefix/lib/"
  (cd "$work/src/src" && find . -name '*.h' -exec cp --parents {} "$bullet_prefix/include/" \;)
  rm -rf "$work"
  touch "$bullet_prefix/.done"
}

build_sdl
build_bullet
echo "$cache"

#!/usr/bin/env bash
# web.sh build | serve [PORT] | test | bench: the game as a web page for phones' browsers.
#   build  installs what the web build needs (scripts/setup.sh web; SDL2 and Bullet built for the
#          web once into the cache, scripts/web/libraries.sh), builds the game with Emscripten in
#          build/web/cmake and puts the site together in build/web/site (sizes in build/web/sizes.json)
#   serve  serves build/web/site on 127.0.0.1 (port 8080 unless given) for a browser
#   test   builds, then plays the page in headless Chromium (tests/web/browser_test.cjs)
#   bench  builds, then measures the page beside the desktop game (bench/web/web_bench.cjs)
# LOTWHIRL_WEB_CACHE is the cache (default ~/.cache/lotwhirl-web); LOTWHIRL_NATIVE_BUILD the
# desktop build whose tool paints the icons and lists the fonts' characters (default
# build/release); JOBS the parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${LOTWHIRL_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lotwhirl-web}
native=${LOTWHIRL_NATIVE_BUILD:-$root/build/release}
jobs=${JOBS:-$(nproc)}
web="$root/build/web"
export LOTWHIRL_WEB_CACHE="$cache" JOBS="$jobs"
# emcc's JavaScript optimiser needs Debian's acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}

build() {
  "$root/scripts/setup.sh" web
  local libs
  libs=$("$root/scripts/web/libraries.sh")
  # The icons (painted by the game's sprite art) and the text renderer's characters come from the
  # desktop build's lotwhirl-webassets.
  if [ ! -d "$native" ]; then cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null; fi
  cmake --build "$native" -j "$jobs" --target lotwhirl-webassets
  "$native/tools/lotwhirl-webassets" "$web/assets"
  # The fonts are most of the download in full; the page carries only the characters drawn.
  mkdir -p "$web/fonts"
  local face
  for face in DejaVuSans DejaVuSans-Bold; do
    local from=/usr/share/fonts/truetype/dejavu/$face.ttf to="$web/fonts/$face.ttf"
    if [ ! -e "$to" ] || [ "$from" -nt "$to" ] || ! cmp -s "$web/assets/font-codepoints.txt" "$web/fonts/codepoints.txt"; then
      pyftsubset "$from" --unicodes-file="$web/assets/font-codepoints.txt" --no-hinting --output-file="$to"
    fi
  done
  cp "$web/assets/font-codepoints.txt" "$web/fonts/codepoints.txt"
  emcmake cmake -S "$root" -B "$web/cmake" -DCMAKE_BUILD_TYPE=Release -DLOTWHIRL_WEB_LIBS="$libs" \
    -DLOTWHIRL_WEB_FONTS="$web/fonts" >/dev/null
  cmake --build "$web/cmake" -j "$jobs" --target lotwhirl
  node "$root/scripts/web/site.mjs" "$web/cmake/app" "$root/app/web" "$web/assets" "$web/site" >/dev/null
  echo "web.sh: built $web/site ($(node -e "const s=require('$web/sizes.json');console.log(s.gzip+' bytes gzip, '+s.brotli+' brotli')"))"
}

# puppeteer-core from the npm registry, once per version of tests/web/package.json, into the cache.
node_modules() {
  local dir="$cache/node-$(sha256sum "$root/tests/web/package.json" | cut -c1-12)"
  if [ ! -e "$dir/.done" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$root/tests/web/package.json" "$dir/"
    (cd "$dir" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
    touch "$dir/.done"
  fi
  echo "$dir/node_modules"
}

case "${1:-}" in
  build) build ;;
  serve) exec node "$root/scripts/web/serve.mjs" "$web/site" "${2:-8080}" ;;
  test)
    build
    NODE_PATH="$(node_modules):$NODE_PATH" node "$root/tests/web/browser_test.cjs" "$web" ;;
  bench)
    build
    # The desktop's side of the comparison, from the same sources.
    cmake --build "$native" -j "$jobs" --target bench_render_frame lotwhirl
    NODE_PATH="$(node_modules):$NODE_PATH" node "$root/bench/web/web_bench.cjs" "$web" "$native" ;;
  *) echo "usage: web.sh build | serve [PORT] | test | bench" >&2; exit 2 ;;
esac

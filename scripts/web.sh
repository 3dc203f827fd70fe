#!/usr/bin/env bash
# The demo in a browser: builds the page into build-web/site/ and serves it on
# 127.0.0.1 until stopped (Ctrl-C).
#
#   bash scripts/web.sh               build, then serve; prints the address
#   bash scripts/web.sh --build-only  build only
#   bash scripts/web.sh --test [ENGINE...]
#                                     build, then run the browser test in
#                                     chromium, firefox and webkit (or those named)
#
# Installs what is missing (Debian's emscripten and chromium; for the test
# firefox-esr, webkit2gtk-driver and xvfb too; the C libraries' sources), builds the C libraries for wasm once (kept in build-web/clibs-*,
# rebuilt only when their build or the page's SDL drivers change), the
# desktop's asset generator (build/), and the page. build-web/site/ is a
# self-contained static folder: copy it to any static host, in any subfolder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

mode=serve
case "${1:-}" in
  "") ;;
  --build-only) mode=build ;;
  --test) mode=test ;;
  *) mode=usage ;;
esac
[ $# -gt 1 ] && [ "$mode" != test ] && mode=usage
if [ "$mode" = usage ]; then
  echo "usage: bash scripts/web.sh [--build-only | --test [chromium|firefox|webkit ...]]" >&2
  exit 2
fi
[ $# -gt 0 ] && shift
for engine in "$@"; do
  case "$engine" in
    chromium | firefox | webkit) ;;
    *) echo "web.sh: no browser engine named '$engine' (chromium, firefox, webkit)" >&2; exit 2 ;;
  esac
done

source scripts/lib.sh
packages=(emscripten chromium)
[ "$mode" = test ] && packages+=(firefox-esr webkit2gtk-driver xvfb xauth)
command -v npm >/dev/null || packages+=(npm)
need_packages "${packages[@]}"

start=$(date +%s)

# The desktop build writes the assets (and, for the test, the reference tools).
bash scripts/deps.sh
targets=(assets web-icons)
[ "$mode" = test ] && targets+=(capture framehash)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target "${targets[@]}" >/dev/null

# The wasm libraries, keyed by what builds them.
key=$(cat scripts/clibs.sh web/clibs.sh web/sdl/* | sha1sum | cut -c1-12)
clibs=build-web/clibs-$key
if [ ! -f "$clibs/.done" ]; then
  find build-web -maxdepth 1 -name 'clibs-*' ! -name "clibs-$key" -exec rm -rf {} + 2>/dev/null || true
  echo "Building SDL 1.2, SDL_mixer, libogg and libvorbis for wasm (once)..."
  bash scripts/clibs.sh wasm "$clibs"
fi

# The page, rebuilt when the demo's code, the page, the assets or the version change.
site=build-web/site
stamp=$( (cd "$root" && find src web -type f | sort | xargs cat; echo "$key"; grep '^project(' CMakeLists.txt;
  cat build/run/gfx/* build/run/data/* build/run/quick5.ogg build/web-icons/*) | sha1sum | cut -c1-40)
if [ "$(cat "$site/.stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "Building the page..."
  bash web/build.sh "$clibs" build/run build/web-icons "$site"
  echo "$stamp" >"$site/.stamp"
fi
size=$(du -cb "$site"/* | tail -n 1 | cut -f1)
echo "Page built in $(($(date +%s) - start)) s: $site/ ($size bytes)"

case "$mode" in
  build) ;;
  test)
    (cd tests/web && { [ -d node_modules/puppeteer-core ] && [ -d node_modules/pngjs ] && [ -d node_modules/axe-core ] ||
      npm ci --no-audit --no-fund --loglevel=error; })
    node tests/web/web_test.mjs "$site" build/run build-web/test-out "$@"
    ;;
  serve)
    port=$(python3 -c 'import socket
for p in range(8080, 8180):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", p)); print(p); break
    except OSError: pass')
    echo "ZORVANE is at http://127.0.0.1:$port/ (Ctrl-C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
    ;;
esac

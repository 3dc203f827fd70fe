#!/usr/bin/env bash
# Compiles the demo's own code (src/) and the page's entry point with emcc and
# links them with the wasm libraries into one static folder.
#
#   bash web/build.sh CLIBS_PREFIX RUN_DIR ICON_DIR OUT_DIR
#
# RUN_DIR holds the assets the generator wrote (gfx/, data/, quick5.ogg);
# they are packed into zorvane.data. ICON_DIR holds the generator's web icons
# (icon-192.png, icon-512.png). OUT_DIR gets the page and its scripts,
# zorvane.js, zorvane.wasm, zorvane.data, the manifest with its icons and the
# service worker that keeps them all for offline visits: everything a static
# host serves.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
abs() { mkdir -p "$1" && (cd "$1" && pwd); }
clibs=$(abs "$1") run=$(abs "$2") icons=$(abs "$3") out=$(abs "$4")
export NODE_PATH=/usr/share/nodejs # emcc's optimizer needs Debian's acorn
obj=$(dirname "$out")/obj
rm -rf "$obj" "$out"
mkdir -p "$obj" "$out"

warn=(-Wall -Wextra -Werror)
inc=(-I"$clibs/include/SDL" -I"$clibs/include" -I"$root/src/gfx" -I"$root/src/font" -I"$root/src/effects" -I"$root/src/demo" -I"$root/src/platform" -I"$root/tools/framehash")
# The clone's folder stays out of the page (assert's file names): any clone of one commit gives the same bytes.
cxx=(emcc -O2 -std=c++17 -ffile-prefix-map="$root/"= "${warn[@]}" "${inc[@]}")

# The .cpp files of library $2 as src/$1/CMakeLists.txt lists them, so the
# page compiles exactly what the desktop's library holds.
sources() {
  tr '\n' ' ' <"$root/src/$1/CMakeLists.txt" | grep -o "add_library($2 STATIC[^)]*)" |
    grep -o '[A-Za-z0-9_./-]*\.cpp' | sed "s|^|$root/src/$1/|"
}

# Two emcc runs side by side; the effects round every double operation as on
# the desktop (-ffp-contract=off).
(cd "$obj" && "${cxx[@]}" -c $(sources gfx gfx) $(sources font font) $(sources demo demo) "$root/src/platform/posix.cpp" "$here/main.cpp") &
first=$!
(cd "$obj" && "${cxx[@]}" -ffp-contract=off -c $(sources effects effects) &&
  emcc -O2 "${warn[@]}" -c "$root/src/platform/glibc_rand.c")
wait "$first"

exports='["_webStart","_webFrame","_webStop","_webRenderAt","_webFrameHashes","_webShowSeconds","_webMusicVolume","_webMusicFading","_webMusicPlaying","_webKey","_webAudioPull","_webTogglePause","_webPaused","_webSeek","_webScreenHash","_webScreenRGBA"]'
# (The libraries are linked by path: emcc takes -lSDL for its own JavaScript SDL.)
# Linked in the output folder under a plain name: the packager writes the
# name it was given into zorvane.js, and a path would differ between clones.
(cd "$out" && emcc -O2 "$obj"/*.o "$clibs"/lib/lib{SDL_mixer,vorbisfile,vorbis,ogg,SDL}.a \
  -sMODULARIZE=1 -sEXPORT_NAME=createZorvane -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 \
  -sEXPORTED_FUNCTIONS="$exports" -sEXPORTED_RUNTIME_METHODS='["UTF8ToString"]' \
  -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 --no-entry \
  --preload-file "$run/gfx@gfx" --preload-file "$run/data@data" --preload-file "$run/quick5.ogg@quick5.ogg" \
  -o zorvane.js)
# The packager also names the data with a random UUID (a key for a cache the
# page does not use): one made from the data itself repeats with it.
uuid=$(sha256sum "$out/zorvane.data" | cut -c1-32 | sed 's/\(.\{8\}\)\(.\{4\}\)\(.\{4\}\)\(.\{4\}\)/\1-\2-\3-\4-/')
[ "$(grep -o '"package_uuid":"[0-9a-f-]*"' "$out/zorvane.js" | wc -l)" = 1 ] ||
  { echo "web/build.sh: zorvane.js does not name its data package once" >&2; exit 1; }
sed -i "s/\"package_uuid\":\"[0-9a-f-]*\"/\"package_uuid\":\"$uuid\"/" "$out/zorvane.js"
cp "$here"/page/*.html "$here"/page/*.js "$here"/page/*.webmanifest "$icons"/icon-192.png "$icons"/icon-512.png "$out/"

# The offline cache is named from the project's version (set once, in the
# top-level CMakeLists.txt) and a hash of every file just written.
version=$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "web/build.sh: no project version in $root/CMakeLists.txt" >&2; exit 1; }
node "$here/offline.mjs" "$out" "$version" >/dev/null

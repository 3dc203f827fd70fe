#!/usr/bin/env bash
# Writes the release's zorvane.nfo and file_id.diz into DIR, from the commit checked out.
#
#   bash tools/release/info.sh DIR
#
# The show's words come from its own tables (show_text.cpp, compiled here
# against the timeline's header), the options and keys from the built
# program's --help (build/run/zorvane), the date from the commit
# (SOURCE_DATE_EPOCH when set). info.py checks what it writes.
set -euo pipefail
[ $# = 1 ] || { echo "usage: bash tools/release/info.sh DIR" >&2; exit 2; }
out=$(cd "$1" && pwd)
cd "$(dirname "$0")/../.."
[ -x build/run/zorvane ] || { echo "info.sh: build the demo first (build/run/zorvane)" >&2; exit 1; }
version=$(sed -n 's/^project(zorvane_demo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -Wall -Wextra -Werror $(pkg-config --cflags sdl) -Isrc/demo tools/release/show_text.cpp -o "$tmp/show_text"
"$tmp/show_text" >"$tmp/show.txt"
build/run/zorvane --help >"$tmp/help.txt"
python3 tools/release/info.py --version "$version" --date "$(date -u -d "@$epoch" +%F)" \
  --commit "$(git rev-parse --short=12 HEAD)" --show-text "$tmp/show.txt" --help-text "$tmp/help.txt" \
  --licence LICENSE --out "$out"

#!/usr/bin/env bash
# The release in one command: every platform's package, the source, a 1080p video,
# screenshots, the info files and their checksums, in one folder.
#
#   bash scripts/release.sh [--out DIR]   build build-release/zorvane-<version>/ (or DIR)
#   bash scripts/release.sh --twice       the whole release in two fresh clones, every file compared
#
# Made from the commit checked out, so the tracked files must be as committed.
# Each part prints one line when done (its size and time); a part that fails
# ends the release with its name and the last lines of its log
# (build-release/logs/PART.log). The folder is made beside its target and
# moved in place only when complete. Every archive takes its times from the
# commit (SOURCE_DATE_EPOCH), so two runs on one commit give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/lib.sh

usage() { echo "usage: bash scripts/release.sh [--out DIR] | --twice" >&2; exit 2; }
out= twice=0
while [ $# -gt 0 ]; do
  case "$1" in
    --out) [ $# -ge 2 ] && [ -n "$2" ] || usage; out=$2; shift 2 ;;
    --twice) twice=1; shift ;;
    *) usage ;;
  esac
done

version=$(sed -n 's/^project(zorvane_demo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release.sh: no project version in CMakeLists.txt" >&2; exit 1; }
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: the tracked files differ from the commit; commit or stash first:" >&2
  git status --short --untracked-files=no >&2
  exit 1
fi
commit=$(git rev-parse --short=12 HEAD)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
name=zorvane-$version
started=$(date +%s)

# Two clones of this commit, each released on its own, then compared file by file.
if [ "$twice" = 1 ]; then
  work=$(mktemp -d /tmp/zorvane-twice.XXXXXX)
  for side in a b; do
    git clone -q "$root" "$work/$side"
    echo "== release in $work/$side"
    bash "$work/$side/scripts/release.sh" || { echo "release.sh --twice: the release in $work/$side failed" >&2; exit 1; }
  done
  a=$work/a/build-release/$name b=$work/b/build-release/$name
  same=0 differ=0
  while IFS= read -r file; do
    if cmp -s "$a/$file" "$b/$file"; then same=$((same + 1)); else differ=$((differ + 1)); echo "DIFFERS: $file"; fi
  done < <(cd "$a" && find . -type f | LC_ALL=C sort)
  only=$(diff <(cd "$a" && find . | LC_ALL=C sort) <(cd "$b" && find . | LC_ALL=C sort) || true)
  [ -z "$only" ] || { echo "the two folders hold other files:"; echo "$only"; differ=$((differ + 1)); }
  echo "--twice: $same files the same, $differ differing ($(seconds "$started") s; the clones are in $work)"
  [ "$differ" = 0 ]
  exit
fi

out=${out:-build-release/$name}
mkdir -p "$(dirname "$out")" build-release/logs
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
logs=$root/build-release/logs
stage=$(mktemp -d "$(dirname "$out")/.$(basename "$out").part.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/screenshots"

# part NAME FILE... -- COMMAND...: runs the command with its output in the
# part's log; the line after it gives the files' size and the time it took.
part() {
  local part=$1 files=() t0 size
  shift
  while [ "$1" != -- ]; do files+=("$1"); shift; done
  shift
  t0=$(date +%s)
  if ! "$@" >"$logs/$part.log" 2>&1; then
    echo "release.sh: $part failed; the last lines of $logs/$part.log:" >&2
    tail -n 25 "$logs/$part.log" >&2
    exit 1
  fi
  size=
  [ ${#files[@]} = 0 ] || size="$( (cd "$stage" && du -cb "${files[@]}") | tail -n 1 | cut -f1) bytes"
  printf '%-12s %5s s  %18s  %s\n' "$part" "$(seconds "$t0")" "$size" "${files[*]}"
}

native() {
  bash scripts/deps.sh
  need_packages zip unzip python3
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
  cmake --build build -j"$(nproc)" --target installable capture
}

win64() {
  bash scripts/windows.sh
  cp "build-win/$name-win64.zip" "$stage/"
}

gp2x() {
  bash scripts/gp2x.sh
  cp "build-gp2x/$name-gp2x.zip" "$stage/"
}

# CPack's package, then unpacked and built again by dpkg-deb: that clamps
# every time to SOURCE_DATE_EPOCH and gives every file to root, as Debian's
# reproducible builds ask, whatever CPack's version does itself.
deb() {
  local deb=zorvane_${version}_amd64.deb tree
  rm -f "build/$deb"
  (cd build && cpack -G DEB)
  tree=$(mktemp -d)
  dpkg-deb -R "build/$deb" "$tree/pkg"
  find "$tree/pkg" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  dpkg-deb --root-owner-group -Zxz -b "$tree/pkg" "$stage/$deb"
  rm -rf "$tree"
}

web() {
  local site=$stage/.web/$name-web
  bash scripts/web.sh --build-only
  grep -q "\"zorvane-$version-" build-web/site/sw.js ||
    { echo "the service worker's cache is not named for $version"; return 1; }
  mkdir -p "$site"
  cp -r build-web/site/. "$site/"
  rm -f "$site/.stamp"
  sed "s/@VERSION@/$version/" dist/web/HOSTING.txt | sed 's/$/\r/' >"$site/HOSTING.txt"
  pack_zip "$site" "$stage/$name-web.zip"
  rm -rf "$stage/.web"
}

# The tracked tree at the commit; git archive takes the commit's time for every file.
src() {
  git archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$stage/$name-src.tar.gz"
}

# The ×4 picture, the largest whole factor in 1920x1080, centred on black.
video() {
  (cd build/run && ./capture --video "$stage/$name-1080p60.mp4" --canvas 1920x1080 --fps 60)
}

# One moment of each scene, half-way between whole seconds (clear of the
# bob trails' skipped frame): the fire, the bobs, the plasma with its
# words, the logo and its scroller, the credits, a greeting.
moments=(fire:22.5 bobs:52.5 plasma:76.5 logo:105.5 credits:124.5 greetings:129.5)
screenshots() {
  local x1=() x3=() m
  for m in "${moments[@]}"; do
    x1+=(--at "${m#*:}" --png "$stage/screenshots/${m%%:*}.png")
    x3+=(--at "${m#*:}" --png "$stage/screenshots/${m%%:*}-x3.png")
  done
  (cd build/run && ./capture "${x1[@]}" && ./capture --scale 3 "${x3[@]}" &&
    ./capture --sheet "$stage/screenshots/contact_sheet.png")
}

# The info files from the program's own tables and help, checked as written.
info() { bash tools/release/info.sh "$stage"; }

# Everything but the video in one zip, with checksums of what it holds.
all() {
  local one=$stage/.all/$name
  mkdir -p "$one"
  (cd "$stage" && cp -r screenshots zorvane.nfo file_id.diz "$name"-win64.zip "$name"-gp2x.zip \
    "zorvane_${version}_amd64.deb" "$name"-web.zip "$name"-src.tar.gz "$one/")
  write_sums "$one"
  pack_zip "$one" "$stage/$name.zip"
  rm -rf "$stage/.all"
}

sums() {
  write_sums "$stage" && (cd "$stage" && sha256sum --quiet -c SHA256SUMS)
}

echo "Releasing $name from commit $commit ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC) into $out"
part native -- native
part win64 "$name-win64.zip" -- win64
part gp2x "$name-gp2x.zip" -- gp2x
part deb "zorvane_${version}_amd64.deb" -- deb
part web "$name-web.zip" -- web
part src "$name-src.tar.gz" -- src
part screenshots screenshots -- screenshots
part info zorvane.nfo file_id.diz -- info
part video "$name-1080p60.mp4" -- video
part all "$name.zip" -- all
part sums SHA256SUMS -- sums

# In place at once: the old folder goes only when the new one is complete.
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
chmod -R u=rwX,go=rX "$stage"
rm -rf "$out.old"
[ ! -e "$out" ] || mv "$out" "$out.old"
mv "$stage" "$out"
rm -rf "$out.old"
trap - EXIT
echo "Release $name: $(find "$out" -type f | wc -l) files, $(du -sb "$out" | cut -f1) bytes in $out ($(seconds "$started") s)"
(cd "$out" && find . -type f -printf '  %12s  %P\n' | LC_ALL=C sort -k 2)

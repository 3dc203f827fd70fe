#!/usr/bin/env bash
# The install and the Debian package, checked from outside:
#   install_check.sh install BUILD_DIR   cmake --install into a scratch prefix; the copy plays from another folder
#   install_check.sh package BUILD_DIR   cpack's .deb: its files, its dependencies, its demo unpacked and played, lintian
#   install_check.sh readme BUILD_DIR    docs/building.md's order in a fresh build folder: its configure line, the
#                                        targets play.sh builds, cmake --install, then cpack without the tests
set -euo pipefail
what=$1
build=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

fail() { echo "FAIL: $*" >&2; exit 1; }

# What every install holds, below its prefix.
files=(
  bin/zorvane bin/zorvane-capture
  share/zorvane/gfx/lfont.bmp share/zorvane/gfx/bfont.bmp share/zorvane/gfx/zorvane.bmp
  share/zorvane/gfx/zar.bmp share/zorvane/gfx/bob1.bmp share/zorvane/data/fire_palette.txt
  share/zorvane/quick5.ogg share/applications/zorvane.desktop
  share/icons/hicolor/128x128/apps/zorvane.png share/man/man6/zorvane.6.gz
  share/man/man6/zorvane-capture.6.gz share/doc/zorvane/copyright share/doc/zorvane/changelog.gz
)

# The whole show at 20 times the speed, headless, started from a folder that holds no assets.
plays_to_the_end() {
  local program=$1 errors="$scratch/errors.txt"
  mkdir -p "$scratch/elsewhere"
  (cd "$scratch/elsewhere" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    faketime -f '+0 x20' "$program" 2>"$errors") || fail "$program ended with status $?: $(cat "$errors")"
  [ ! -s "$errors" ] || fail "$program wrote: $(cat "$errors")"
  echo "ok: $program played to the end from $scratch/elsewhere"
}

case $what in
install)
  prefix="$scratch/prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  for f in "${files[@]}"; do [ -f "$prefix/$f" ] || fail "the install has no $f"; done
  echo "ok: ${#files[@]} files installed"
  plays_to_the_end "$prefix/bin/zorvane"
  # The capture tool finds the same assets, and writes where it was started.
  [ "$("$prefix/bin/zorvane-capture" --version)" = "zorvane-capture $version" ] || fail "capture --version"
  # Installed, it names itself so in its help and its usage, and needs no run folder.
  help=$("$prefix/bin/zorvane-capture" --help)
  [[ $help == "usage: zorvane-capture "* ]] || fail "zorvane-capture --help begins '${help%%$'\n'*}'"
  ! grep -q "run folder" <<<"$help" || fail "zorvane-capture --help still sends the user to the run folder"
  refused=$("$prefix/bin/zorvane-capture" --from 1e2 --video v.mp4 2>&1) && fail "zorvane-capture took --from 1e2"
  grep -q "^zorvane-capture: --from wants seconds" <<<"$refused" || fail "the refusal of --from 1e2: $refused"
  grep -q "^usage: zorvane-capture " <<<"$refused" || fail "no usage naming zorvane-capture: $refused"
  echo "ok: zorvane-capture names itself in its help and usage"
  (cd "$scratch/elsewhere" && "$prefix/bin/zorvane-capture" --at 100 --png f100.png >/dev/null) ||
    fail "zorvane-capture failed"
  [ -s "$scratch/elsewhere/f100.png" ] || fail "zorvane-capture wrote no f100.png where it was started"
  echo "ok: zorvane-capture $version wrote f100.png from $scratch/elsewhere"
  # docs/building.md's uninstall: install again (which writes the manifest afresh for this prefix), then remove what it lists.
  cmake --install "$build" --prefix "$prefix" >/dev/null
  xargs -d '\n' rm -f -- <"$build/install_manifest.txt"
  left=$(find "$prefix" -type f | head -3)
  [ -z "$left" ] || fail "the uninstall left $left"
  echo "ok: the files listed in install_manifest.txt were every file installed"
  ;;
package)
  cpack -G DEB -B "$scratch/pkg" --config "$build/CPackConfig.cmake" >/dev/null
  deb="$scratch/pkg/zorvane_${version}_$(dpkg --print-architecture).deb"
  [ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$scratch/pkg")"
  contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
  for f in "${files[@]}"; do grep -qx "./usr/$f" <<<"$contents" || fail "the package has no /usr/$f"; done
  echo "ok: $(basename "$deb") holds the ${#files[@]} files"
  depends=$(dpkg-deb --field "$deb" Depends)
  for d in libsdl1.2-compat-shim libsdl-mixer1.2 libc6; do
    grep -q "\b$d\b" <<<"$depends" || fail "Depends lacks $d: $depends"
  done
  echo "ok: Depends: $depends"
  dpkg-deb -x "$deb" "$scratch/unpacked"
  plays_to_the_end "$scratch/unpacked/usr/bin/zorvane"
  command -v lintian >/dev/null || fail "lintian is not installed"
  status=0
  report=$(lintian --fail-on error "$deb" 2>&1) || status=$?
  grep -v 'running with root privileges' <<<"$report" || true
  [ "$status" -eq 0 ] || fail "lintian reports errors (status $status)"
  echo "ok: lintian reports no errors"
  ;;
readme)
  source=$(cd "$(dirname "$0")/../.." && pwd)
  fresh="$scratch/build"
  targets=$(sed -n 's/^cmake --build build .*--target //p' "$source/scripts/play.sh")
  [ -n "$targets" ] || fail "no 'cmake --build build ... --target' line in scripts/play.sh"
  # The same compiler launcher as the build under test (ccache), only to save time; nothing else is carried over.
  launchers=()
  for lang in C CXX; do
    l=$(sed -n "s/^CMAKE_${lang}_COMPILER_LAUNCHER:[A-Z]*=//p" "$build/CMakeCache.txt")
    [ -z "$l" ] || launchers+=("-DCMAKE_${lang}_COMPILER_LAUNCHER=$l")
  done
  cmake -S "$source" -B "$fresh" -DCMAKE_BUILD_TYPE=Release "${launchers[@]}" >"$scratch/log.txt" 2>&1 ||
    fail "the configure line failed: $(tail -5 "$scratch/log.txt")"
  # shellcheck disable=SC2086 # the target names are words
  cmake --build "$fresh" -j2 --target $targets >"$scratch/log.txt" 2>&1 ||
    fail "building $targets failed: $(tail -5 "$scratch/log.txt")"
  prefix="$scratch/prefix"
  cmake --install "$fresh" --prefix "$prefix" >"$scratch/log.txt" 2>&1 ||
    fail "cmake --install right after the targets play.sh builds ($targets): $(grep -m1 -A1 'CMake Error' "$scratch/log.txt")"
  for f in "${files[@]}"; do [ -f "$prefix/$f" ] || fail "the install has no $f"; done
  echo "ok: after --target $targets, cmake --install put all ${#files[@]} files under the prefix"
  (cd "$fresh" && cpack >"$scratch/log.txt" 2>&1) || fail "cpack failed: $(tail -3 "$scratch/log.txt")"
  deb="$fresh/zorvane_${version}_$(dpkg --print-architecture).deb"
  [ -f "$deb" ] || fail "cpack made no $deb"
  built_tests=$(find "$fresh/tests" "$fresh/bench" -type f -perm -u+x \( -name '*_tests' -o -name '*_bench' \) 2>/dev/null | head -3)
  [ -z "$built_tests" ] || fail "cpack built the tests: $built_tests"
  echo "ok: cpack made $(basename "$deb") without building a test"
  ;;
*) fail "unknown check '$what'" ;;
esac

#!/usr/bin/env bash
# scripts/deps.sh on a system without apt-get: it installs nothing, goes on when everything is present,
# and otherwise names what is missing and the packages to install by hand. Usage: deps_check.sh SOURCE_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A PATH with what deps.sh and the build use, but no apt-get or dpkg-query.
mkdir "$scratch/bin"
for name in bash dirname cat cmake c++ make pkg-config ffmpeg; do
  ln -s "$(command -v "$name")" "$scratch/bin/$name"
done

status=0
PATH="$scratch/bin" bash "$source/scripts/deps.sh" >"$scratch/out.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "with everything present it failed ($status): $(cat "$scratch/out.txt")"
grep -q "apt-get is not here: nothing installed" "$scratch/out.txt" || fail "it did not say so: $(cat "$scratch/out.txt")"
echo "ok: without apt-get and with everything present, it says so and goes on"

# pkg-config that finds nothing: the libraries are missing.
status=0
PATH="$scratch/bin" PKG_CONFIG_LIBDIR="$scratch/none" PKG_CONFIG_PATH="" \
  bash "$source/scripts/deps.sh" >"$scratch/out.txt" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "with the libraries missing it ended with status $status"
for said in "nothing was installed" "the library SDL_mixer" "Fedora: sudo dnf install" "Arch:   sudo pacman"; do
  grep -qF "$said" "$scratch/out.txt" || fail "it did not say '$said': $(cat "$scratch/out.txt")"
done
echo "ok: without apt-get and the libraries, it names them and the Fedora and Arch packages"

#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, if any is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl1.2-compat-dev libsdl-mixer1.2-dev
  libgtest-dev libbenchmark-dev libpng-dev libvorbis-dev libogg-dev
  faketime ffmpeg xvfb xauth
  x11-utils xdotool dpkg-dev file lintian
)

# Elsewhere the same libraries have other package names: say which, rather than fail on apt-get.
if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
  exec bash "$(dirname "$0")/deps_by_hand.sh"
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# For systems without apt-get: checks what building and playing need and, when something is missing,
# names the packages to install by hand (Fedora, Arch). Called by deps.sh; changes nothing.
set -euo pipefail

missing=()
for command in cmake c++ make pkg-config ffmpeg; do
  command -v "$command" >/dev/null || missing+=("the command $command")
done
if command -v pkg-config >/dev/null; then
  for module in sdl SDL_mixer vorbisenc vorbisfile ogg libpng gtest; do
    pkg-config --exists "$module" || missing+=("the library $module (pkg-config finds no $module.pc)")
  done
fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "apt-get is not here: nothing installed, but everything building and playing need is present." >&2
  exit 0
fi
{
  echo "apt-get is not here, so nothing was installed. Missing:"
  printf '  %s\n' "${missing[@]}"
  cat <<'TEXT'
Install these by hand, then run the command again:
  Fedora: sudo dnf install cmake gcc-c++ make pkgconf-pkg-config sdl12-compat-devel SDL_mixer-devel
            libvorbis-devel libogg-devel libpng-devel gtest-devel google-benchmark-devel ffmpeg-free
          (ffmpeg-free cannot write H.264: for .mp4 videos take ffmpeg from RPM Fusion)
  Arch:   sudo pacman -S --needed cmake gcc make pkgconf sdl12-compat sdl_mixer libvorbis libogg
            libpng gtest benchmark ffmpeg
  Others: CMake, a C++17 compiler, pkg-config, sdl12-compat (or SDL 1.2) and SDL_mixer 1.2 with their
          headers, libvorbis, libogg, libpng, GoogleTest, ffmpeg.
The test command also wants faketime and Xvfb (Fedora: libfaketime xorg-x11-server-Xvfb;
Arch: libfaketime xorg-server-xvfb); the web and ARM builds are for Debian only.
TEXT
} >&2
exit 1

#!/usr/bin/env bash
# Installs what the project needs on a Debian 12 machine: build tools, FLTK (linked statically)
# with the X11 and font libraries it draws with, litehtml for the menu's pages, EGL, Mesa
# OpenGL/GLU, GoogleTest, Google Benchmark, Xvfb, fonts, xorriso, patchelf, ImageMagick and fonttools for
# the CD image, its run paths, its pictures and its label face, the XTEST library and xdotool with which the
# window tests give real input, FUSE for the simulated CD drive of the disc's start
# benchmark, the Polish locale used by the tests, and for the Windows half the MinGW-w64 cross
# compiler (POSIX threads) with zlib, and Wine, which runs its tests.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libfltk1.3-dev libxft-dev libxinerama-dev libxcursor-dev libxfixes-dev libxrender-dev libxext-dev
  libxrandr-dev
  libpng-dev libfontconfig-dev libfreetype-dev liblitehtml-dev libgumbo-dev libegl-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri libxcb1-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth locales
  fonts-liberation fonts-dejavu-core
  xorriso imagemagick patchelf libxtst-dev xdotool fonttools
  libfuse3-dev fuse3
  g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine wine64
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number texts follow the user's numeric locale; pl_PL.UTF-8 gives the comma separator.
if ! locale -a 2>/dev/null | grep -qi '^pl_PL\.utf-\?8$'; then
  "${sudo[@]}" sed -i 's/^# *\(pl_PL.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^pl_PL.UTF-8 UTF-8' /etc/locale.gen || echo 'pl_PL.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo[@]}" locale-gen pl_PL.UTF-8 >/dev/null
fi

#!/usr/bin/env bash
# Sets everything up, builds, stages the CD and starts its menu, cdmenu, from the CD's root as a
# user would from the disc. The build stages the CD in build/lumidor-cd and writes its image,
# build/lumidor.iso. Without a display it says where the two are instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cmake --build build --target cd cd_image
cd=$PWD/build/lumidor-cd
image=$PWD/build/lumidor.iso
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  cd "$cd"
  exec ./cdmenu
fi
echo "No display: the CD is staged in $cd and its image is $image"
echo "Start the menu from the CD's root: cd '$cd' && ./cdmenu"

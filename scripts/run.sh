#!/usr/bin/env bash
# Sets everything up, builds, and starts the main program. With a display this is the window of
# Trasownik; without one, Trasownik's command-line form writes the scheme of the starting grids.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/generator/Trasownik
fi
output=${1:-$PWD/schemat.dyr}
build/generator/Trasownik --light 20 -80 80 10 0 180 --sensor 20 -80 80 10 0 180 --output "$output"
echo "No display: Trasownik wrote the directive file of the starting grids to $output"

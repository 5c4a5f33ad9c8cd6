#!/usr/bin/env bash
# Makes the CD's picture of the apparatus with the viewer itself: Zoraridaradav draws its start
# view into a bitmap, which becomes a PNG for the pages. Without a display the viewer draws
# inside a private Xvfb server.
# Usage: snapshot.sh ZORARIDARADAV OUTPUT.png
set -euo pipefail
viewer=$1
output=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${DISPLAY:-}" ]; then
  "$viewer" --snapshot "$work/model.bmp" --size 400x300
else
  xvfb-run -a -s '-screen 0 1280x1024x24' "$viewer" --snapshot "$work/model.bmp" --size 400x300
fi
convert "$work/model.bmp" -strip "$work/model.png"
mv "$work/model.png" "$output"

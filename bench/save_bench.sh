#!/usr/bin/env bash
# Whole-process time of Trasownik writing a 1000 x 1000 grid on each arm (two million steps,
# about 51 MB), against a plain fwrite program writing the same bytes. Best of five runs each.
#   bench/save_bench.sh [build folder]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grid=(1000 -90 90 1000 0 360)

best() {  # best wall time in seconds of five runs of the command
  local t0 t1
  for _ in 1 2 3 4 5; do
    t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N)
    echo $((t1 - t0))
  done | sort -n | head -n 1 | awk '{ printf "%.4f", $1 / 1e9 }'
}

generator=$(best "$build/generator/Trasownik" --light "${grid[@]}" --sensor "${grid[@]}" --output "$work/a.dyr")
reference=$(best "$build/bench/fwrite_reference" "$work/a.dyr" "$work/b.dyr")
cmp "$work/a.dyr" "$work/b.dyr"
awk -v g="$generator" -v r="$reference" -v bytes="$(stat -c %s "$work/a.dyr")" 'BEGIN {
  printf "bytes: %s\nTrasownik: %.3f s\nfwrite program: %.3f s\nratio: %.2f\n", bytes, g, r, g / r }'

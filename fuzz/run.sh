#!/usr/bin/env bash
# Builds the fuzz harnesses with clang and runs each for the given number of seconds (default
# 300): the number reading and the directive file's reader, or only the one named.
#   fuzz/run.sh [seconds] [number|directive]
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends clang
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIDOR_FUZZ=ON >/dev/null
seconds=${1:-300}
which=${2:-}
if [ -z "$which" ] || [ "$which" = number ]; then
  cmake --build build-fuzz --target number_reading_fuzzer
  mkdir -p fuzz/corpus
  build-fuzz/fuzz/number_reading_fuzzer -max_total_time="$seconds" -max_len=64 fuzz/corpus fuzz/seeds
fi
if [ -z "$which" ] || [ "$which" = directive ]; then
  cmake --build build-fuzz --target directive_reading_fuzzer
  mkdir -p fuzz/directive_corpus
  build-fuzz/fuzz/directive_reading_fuzzer -max_total_time="$seconds" -max_len=2048 \
    fuzz/directive_corpus fuzz/directive_seeds
fi

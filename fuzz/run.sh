#!/usr/bin/env bash
# Builds the fuzz harness with clang and runs it for the given number of seconds (default 300).
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIDOR_FUZZ=ON >/dev/null
cmake --build build-fuzz --target number_reading_fuzzer
mkdir -p fuzz/corpus
build-fuzz/fuzz/number_reading_fuzzer -max_total_time="${1:-300}" -max_len=64 fuzz/corpus fuzz/seeds

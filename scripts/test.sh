#!/usr/bin/env bash
# Sets everything up, builds, and runs every test. Window tests need a display: without one,
# the tests run inside a private Xvfb server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# A warning fails the build here (and in CI, which runs this script).
bash scripts/build.sh -DLUMIDOR_WERROR=ON
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' ctest --test-dir build --output-on-failure "$@"
fi
exec ctest --test-dir build --output-on-failure "$@"

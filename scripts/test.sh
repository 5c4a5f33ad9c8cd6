#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the Linux suite, then the Windows one under
# Wine; fails when either fails. The Linux tests run as many at once as the machine has cores,
# each that needs a display on an X server of its own (Xvfb); the Windows run needs a display:
# without one, it runs inside a private Xvfb server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# A warning fails the build here (and in CI, which runs this script); the tests and the CD are
# built even where an earlier build left them out.
bash scripts/build.sh -DLUMIDOR_WERROR=ON -DLUMIDOR_TESTS=ON -DLUMIDOR_DISC=ON

on_display() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' "$@"
  else
    "$@"
  fi
}

status=0
ctest --test-dir build --output-on-failure --parallel "$(nproc)" "$@" || status=1

# The Windows half under Wine, on one display from the server's start to its last test: Wine's
# background services open their display once, when the server starts.
on_display bash scripts/test-windows.sh "$@" || status=1
exit $status

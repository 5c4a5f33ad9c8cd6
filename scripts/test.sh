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

# Wine's prefix lives in the build folder (the tests' emulator names the same one), made once.
# Its server is started first and kept for the whole run (one already running for this prefix
# serves as well), and warmed up: started by the first test instead, Wine's background services
# would hold that test's output open and ctest would wait forever.
export WINEPREFIX=$PWD/build/windows/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
[ -d "$WINEPREFIX/drive_c" ] || wineboot -i >/dev/null 2>&1
# Xvfb has no window manager: Wine is told not to wait for one (2 s for each window that hides).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wine cmd /c exit
on_display ctest --test-dir build/windows --output-on-failure "$@" || status=1
exit $status

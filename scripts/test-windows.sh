#!/usr/bin/env bash
# Runs the Windows half's suite under Wine (scripts/test.sh calls it on the display the tests use).
# Wine's prefix lives in the build folder (the tests' emulator names the same one), made once.
# Its server is started first and kept for the whole run (one already running for this prefix
# serves as well), and warmed up: started by the first test instead, Wine's background services
# would hold that test's output open and ctest would wait forever. The server and its services
# take the display they find at their start, so they are started here, on the tests' display.
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEPREFIX=$PWD/build/windows/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
mkdir -p "$WINEPREFIX"
# A server left from a run on another display would serve this one with that display's services.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
# A new prefix is made, and the prefix set, by a server of their own, which is let end with its
# services: a persistent server started meanwhile got a second set of services, and then every
# program waited some 20 s for them at its start.
[ -d "$WINEPREFIX/drive_c" ] || wineboot -i >/dev/null 2>&1
# Xvfb has no window manager: Wine is told not to wait for one (2 s for each window that hides).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w 2>/dev/null || true
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit
ctest --test-dir build/windows --output-on-failure "$@"

#!/usr/bin/env bash
# Runs a command with Wine set up: a private prefix ($WINEPREFIX, made on first use), nothing
# downloaded, a private virtual X display (tests/with-display.sh). A first argument ending in
# .exe is started with Wine; anything else runs as it is, with $WINE naming Wine's loader.
# Exits 77 (ctest's skip code here) when Wine or Xvfb is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
WINE=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
if [ ! -x "$WINE" ] || [ ! -x "$wineserver" ] || ! command -v Xvfb > /dev/null; then
    echo "Wine (wine64) or Xvfb not installed: skipped"
    exit 77
fi

if [ -z "${BRASKO_WINE_DISPLAY_READY:-}" ]; then
    BRASKO_WINE_DISPLAY_READY=1 exec "$here/../with-display.sh" "$0" "$@"
fi

# No Mono or Gecko installers, no desktop menu entries; ALSA's complaints about the missing sound
# card are all Wine would say.
export WINE WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# One test at a time per prefix (ctest RESOURCE_LOCK): the server must not outlive this display.
trap '"$wineserver" -k 2>/dev/null || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$WINE" wineboot -i > "$WINEPREFIX.boot.log" 2>&1
    "$wineserver" -w
fi

status=0
if [[ "$1" == *.exe ]]; then
    "$WINE" "$@" || status=$?
else
    "$@" || status=$?
fi
exit "$status"

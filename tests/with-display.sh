#!/usr/bin/env bash
# Runs a command on a private virtual X display, so windows never appear on a desktop and the
# tests see the same screen everywhere. Without Xvfb it falls back to the current display.
# usage: with-display.sh [--window-manager] command...
# --window-manager also runs a window manager (openbox), as every person's desktop has one.
set -euo pipefail
source "$(dirname "$0")/wait-until.sh"

window_manager=false
if [ "${1:-}" = "--window-manager" ]; then
    window_manager=true
    shift
fi

# Without Xvfb an existing display serves, with its own window manager.
use_xvfb=true
if ! command -v Xvfb >/dev/null && [ -n "${DISPLAY:-}" ]; then use_xvfb=false; fi

# What is missing is said at once, with the Debian package that brings it.
needed=()
missing() { command -v "$1" >/dev/null || needed+=("$1 (package $2)"); }
if $use_xvfb; then missing Xvfb xvfb; fi
if $use_xvfb && $window_manager; then missing openbox openbox; fi
if $window_manager; then missing wmctrl wmctrl; fi # the tests close windows through it
if [ ${#needed[@]} -gt 0 ]; then
    printf -v list '%s, ' "${needed[@]}"
    echo "with-display.sh: not installed: ${list%, }; scripts/install-deps.sh --tests installs them" >&2
    exit 1
fi

if ! $use_xvfb; then
    exec "$@"
fi

scratch=$(mktemp -d)
# -displayfd lets the server pick a free display number, so parallel tests never collide.
# -noreset: by default the server resets when its last client leaves (the window manager check's
# wmctrl, say), and while it resets it takes no connections; parallel servers probing display
# numbers also take each other's socket files, so the client that comes next can find no way in.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
server=$!
manager=""
trap 'for p in $manager $server; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; rm -rf "$scratch"' EXIT

# Xvfb writes its display number once it accepts connections.
display_or_exit() { [ -s "$scratch/display" ] || ! kill -0 "$server" 2>/dev/null; }
if ! wait_until 10 display_or_exit; then
    echo "with-display.sh: Xvfb gave no display number within 10 s" >&2
    exit 1
fi
if [ ! -s "$scratch/display" ]; then
    echo "with-display.sh: Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$(head -n1 "$scratch/display")"
unset WAYLAND_DISPLAY

if $window_manager; then
    HOME="$scratch" openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
    manager=$!
    # Ready once it announces itself on the root window.
    announced() { wmctrl -m >/dev/null 2>&1; }
    announced_or_exit() { announced || ! kill -0 "$manager" 2>/dev/null; }
    if ! wait_until 10 announced_or_exit || ! announced; then
        echo "with-display.sh: the window manager did not announce itself within 10 s:" >&2
        cat "$scratch/openbox.log" >&2
        exit 1
    fi
fi
"$@"

#!/usr/bin/env bash
# Starts the Windows standalone application, waits for its window, saves a screenshot of it and
# closes it with its close button, as a person would; the application must then exit with 0.
# Runs inside wine-run.sh.  Usage: standalone-window-test.sh <app.exe> <screenshot.png>
set -euo pipefail
source "$(dirname "$0")/../wait-until.sh"
app=$1
screenshot=$2
title="Plemora Brasko Clipper"
mkdir -p "$(dirname "$screenshot")"

"$WINE" "$app" > "$screenshot.log" 2>&1 &
app_pid=$!
trap 'kill "$app_pid" 2>/dev/null || true' EXIT

running() { kill -0 "$app_pid" 2>/dev/null; }

window=""
found_or_exited() {
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] || ! running
}
wait_until 60 found_or_exited || { echo "no window titled \"$title\" within 60 s"; exit 1; }
[ -n "$window" ] || { echo "the application exited before showing its window"; cat "$screenshot.log"; exit 1; }

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window \"$title\": ${WIDTH}x${HEIGHT}"
if [ "$WIDTH" -lt 666 ] || [ "$HEIGHT" -lt 467 ]; then
    echo "the window is smaller than the editor (666x467)"
    exit 1
fi

# The editor paints after its window appears: wait until two pictures a moment apart agree and
# are not blank.
pixels="" state="not captured"
painted() {
    local previous=$pixels spread
    sleep 0.4
    import -window "$window" "$screenshot" || return 1
    pixels=$(convert "$screenshot" rgb:- | cksum)
    spread=$(convert "$screenshot" -colorspace Gray -format '%[fx:standard_deviation]' info:)
    if awk "BEGIN { exit !($spread < 0.02) }"; then
        state=blank
        return 1
    fi
    state=changing
    [ "$pixels" = "$previous" ]
}
wait_until 30 painted || { echo "the window's picture was still $state after 30 s: $screenshot"; exit 1; }
echo "screenshot: $screenshot"

# The title bar's close button sits at its right end.
xdotool mousemove --window "$window" $((WIDTH - 16)) 14 click 1
exited() { ! running; }
if ! wait_until 20 exited; then
    echo "the application did not exit within 20 s of its close button being clicked"
    exit 1
fi
trap - EXIT
status=0
wait "$app_pid" || status=$?
echo "the application exited with $status"
exit "$status"

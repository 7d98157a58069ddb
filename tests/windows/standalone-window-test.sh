#!/usr/bin/env bash
# Starts the Windows standalone application, waits until its window is shown whole and painted,
# saves a screenshot of it and closes it with its close button, as a person would; the application
# must then exit with 0.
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

# Ready once the window is shown at least at the editor's size and two pictures a moment apart
# agree and are not blank. A window may be mapped small and resized later, and it paints after
# that, so every look checks all of it again, within one deadline.
window="" pixels="" state=""
ready_or_exited() {
    running || return 0
    local previous=$pixels geometry spread
    pixels=""
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] || { state="no window titled \"$title\" was shown"; return 1; }
    geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null) || { state="the window had gone"; return 1; }
    eval "$geometry"
    if [ "$WIDTH" -lt 666 ] || [ "$HEIGHT" -lt 467 ]; then
        state="the window was ${WIDTH}x${HEIGHT}, smaller than the editor (666x467)"
        return 1
    fi
    sleep 0.4
    import -window "$window" "$screenshot" 2>/dev/null || { state="the window at ${WIDTH}x${HEIGHT} could not be captured"; return 1; }
    pixels=$(convert "$screenshot" rgb:- | cksum)
    spread=$(convert "$screenshot" -colorspace Gray -format '%[fx:standard_deviation]' info:)
    if awk "BEGIN { exit !($spread < 0.02) }"; then
        state="the window at ${WIDTH}x${HEIGHT} was still blank"
        return 1
    fi
    state="the window's picture at ${WIDTH}x${HEIGHT} was still changing"
    [ "$pixels" = "$previous" ]
}
wait_until 90 ready_or_exited || { echo "not ready after 90 s: $state (screenshot: $screenshot)"; exit 1; }
running || { echo "the application exited before its window was ready"; cat "$screenshot.log"; exit 1; }
echo "window \"$title\": ${WIDTH}x${HEIGHT}"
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

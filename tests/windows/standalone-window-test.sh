#!/usr/bin/env bash
# Starts the Windows standalone application, waits for its window, saves a screenshot of it and
# closes it with its close button, as a person would; the application must then exit with 0.
# Runs inside wine-run.sh.  Usage: standalone-window-test.sh <app.exe> <screenshot.png>
set -euo pipefail
app=$1
screenshot=$2
title="Plemora Brasko Clipper"
mkdir -p "$(dirname "$screenshot")"

"$WINE" "$app" > "$screenshot.log" 2>&1 &
app_pid=$!
trap 'kill "$app_pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 120); do
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "the application exited before showing its window"; cat "$screenshot.log"; exit 1; }
    sleep 0.5
done
[ -n "$window" ] || { echo "no window titled \"$title\" within 60 s"; exit 1; }

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window \"$title\": ${WIDTH}x${HEIGHT}"
if [ "$WIDTH" -lt 666 ] || [ "$HEIGHT" -lt 467 ]; then
    echo "the window is smaller than the editor (666x467)"
    exit 1
fi

sleep 2 # let the editor paint its first frames
import -window "$window" "$screenshot"
echo "screenshot: $screenshot"
spread=$(convert "$screenshot" -colorspace Gray -format '%[fx:standard_deviation]' info:)
if awk "BEGIN { exit !($spread < 0.02) }"; then
    echo "the screenshot is blank"
    exit 1
fi

# The title bar's close button sits at its right end.
xdotool mousemove --window "$window" $((WIDTH - 16)) 14 click 1
for _ in $(seq 40); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.5
done
if kill -0 "$app_pid" 2>/dev/null; then
    echo "the application did not exit within 20 s of its close button being clicked"
    exit 1
fi
trap - EXIT
status=0
wait "$app_pid" || status=$?
echo "the application exited with $status"
exit "$status"

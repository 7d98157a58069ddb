#!/usr/bin/env bash
# Starts the Windows standalone application, waits until its window has settled, compares its editor
# area with the editor as this Windows build draws it offscreen, and closes it with its close
# button, as a person would; the application must then exit with 0.
# Runs inside wine-run.sh.
# usage: standalone-window-test.sh <app.exe> <EditorSnapshotCheck.exe> <WindowProbe> <work folder>
set -euo pipefail
app=$1
check=("$WINE" "$2")
probe=$3
work=$4
drive="Z:"
source "$(dirname "$0")/../window-test.sh"

rm -rf "$work"
mkdir -p "$work"

draw_reference
start_application "$WINE" "$app"
wait_for_window 90
compare_with_reference

# The title bar's close button sits at its right end.
xdotool mousemove --window "$window" $((window_size[0] - 16)) 14 click 1
expect_exit 20 "its close button was clicked"
echo "the application exited with 0"

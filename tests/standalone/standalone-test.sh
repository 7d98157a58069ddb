#!/usr/bin/env bash
# Starts the standalone application as a person would, on a machine without a sound card: its
# window must appear and show the editor, close the normal way through the window manager, and
# the application must then quit by itself with its settings saved.
# usage: standalone-test.sh <application> <WindowProbe> <EditorSnapshotCheck> <work folder>
set -euo pipefail
source "$(dirname "$0")/../wait-until.sh"

app=$1
probe=$2
snapshot_check=$3
work=$4
title="Plemora Brasko Clipper"

rm -rf "$work"
mkdir -p "$work/home"
# A private home keeps the application's settings file out of the user's own.
export HOME="$work/home"
settings="$HOME/.config/$title.settings"

started=$(date +%s%N)
"$app" >"$work/application.log" 2>&1 &
app_pid=$!

failed() {
    echo "FAILED: $*" >&2
    echo "--- application output ---" >&2
    cat "$work/application.log" >&2
    kill "$app_pid" 2>/dev/null || true
    exit 1
}

"$probe" "$title" 20 "$work/screenshot.png" 666 467 >"$work/probe.log" || { cat "$work/probe.log"; failed "the window did not appear or show the editor"; }
cat "$work/probe.log"
echo "screenshot: $work/screenshot.png"
window=$(sed -n 's/^settled: window \(0x[0-9a-f]*\) .*/\1/p' "$work/probe.log")

# What the window shows is what the editor draws offscreen.
"$snapshot_check" "$work/screenshot.png" "$work/offscreen.png" || failed "the window does not show the editor as drawn offscreen"

# Closed as its close button would: the window manager sends WM_DELETE_WINDOW, and the
# application has to end by itself, and cleanly.
wmctrl -i -c "$window" || failed "the window manager could not close the window"
exited() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_until 10 exited || failed "still running 10 s after its window was closed"

status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || failed "exited with status $status"
echo "closed and exited after $((($(date +%s%N) - started) / 1000000)) ms in all"

[ -f "$settings" ] || failed "no settings file at $settings"
# The state of a new application is the processor's 201-byte default blob, in JUCE's base-64 form.
grep -q '<VALUE name="filterState" val="201\.[^"]' "$settings" || failed "no default filterState in $settings"
echo "settings: $settings"

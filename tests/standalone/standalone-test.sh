#!/usr/bin/env bash
# Starts the standalone application as a person would, on a machine without a sound card: its
# window must appear and show the editor, close the normal way through the window manager, and
# the application must then quit by itself with its settings saved.
# usage: standalone-test.sh <application> <WindowProbe> <EditorSnapshotCheck> <work folder>
set -euo pipefail
app=$1
probe=$2
check=("$3")
work=$4
drive=""
source "$(dirname "$0")/../window-test.sh"

rm -rf "$work"
mkdir -p "$work/home"
# A private home keeps the application's settings file out of the user's own.
export HOME="$work/home"
settings="$HOME/.config/$title.settings"

draw_reference
started=$(date +%s%N)
start_application "$app"
wait_for_window 30
compare_with_reference

# Closed as its close button would: the window manager sends WM_DELETE_WINDOW, and the
# application has to end by itself, and cleanly.
wmctrl -i -c "$window" || failed "the window manager could not close the window"
expect_exit 10 "its window was closed"
echo "closed and exited after $((($(date +%s%N) - started) / 1000000)) ms in all"

[ -f "$settings" ] || failed "no settings file at $settings"
# The state of a new application is the processor's 201-byte default blob, in JUCE's base-64 form.
grep -q '<VALUE name="filterState" val="201\.[^"]' "$settings" || failed "no default filterState in $settings"
echo "settings: $settings"

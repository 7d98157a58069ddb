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

# The window is ready once it is at least the editor's size with a steady picture, and that picture
# is the editor as drawn offscreen. A busy machine can hold a picture still for a moment that is not
# the last (the window not painted yet, or laid out for a size it has left), so both are looked at
# again until they agree or the one deadline passes.
deadline=$(($(date +%s) + 30))
shows_editor() {
    local remaining=$((deadline - $(date +%s)))
    [ "$remaining" -gt 0 ] || return 1
    rm -f "$work/check.log"
    "$probe" "$title" "$remaining" "$work/screenshot.png" 666 467 >"$work/probe.log" 2>&1 || return 1
    "$snapshot_check" "$work/screenshot.png" "$work/offscreen.png" >"$work/check.log" 2>&1
}
until shows_editor; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
        cat "$work/probe.log" "$work/check.log" 2>/dev/null
        failed "within 30 s the window was not shown whole, steady and as the editor draws itself offscreen (screenshot: $work/screenshot.png)"
    fi
    sleep 0.25
done
cat "$work/probe.log" "$work/check.log"
echo "screenshot: $work/screenshot.png"
window=$(sed -n 's/^settled: window \(0x[0-9a-f]*\) .*/\1/p' "$work/probe.log")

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

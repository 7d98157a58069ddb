# Sourced by the standalone application's window tests, on Linux and under Wine. The caller sets
#   work    an empty folder for the logs and pictures
#   probe   tests/standalone/WindowProbe, a Linux program (Wine's windows are X windows too)
#   check   the command of this platform's EditorSnapshotCheck, as an array
#   drive   what the check's paths start with: "" on Linux, "Z:" (the Linux root) under Wine
# and then calls draw_reference, start_application, wait_for_window, compare_with_reference and,
# once it has closed the window, expect_exit.
# Every failure, expected or not, goes through `failed`: it says what was seen and ends the application.
set -eE
source "$(dirname "${BASH_SOURCE[0]}")/wait-until.sh"

title="Plemora Brasko Clipper"
# The window a person sees: the editor (666 x 467) under JUCE's title bar (26 pixels) and its notice
# that the audio input is muted (30 pixels), inside a 1-pixel border.
window_size=(668 525)
editor_area=(1 57 666 467)
app_pid="" probe_pid="" window=""

end_application() {
    local pid
    for pid in $probe_pid $app_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}

failed() {
    trap - ERR
    echo "FAILED: $*"
    local log
    for log in probe check; do
        if [ -s "$work/$log.log" ]; then
            echo "--- $log ---"
            cat "$work/$log.log"
        fi
    done
    if [ -f "$work/screenshot.png" ]; then
        echo "screenshot: $work/screenshot.png"
    else
        echo "no screenshot was taken"
    fi
    echo "--- application output ---"
    cat "$work/application.log" 2>/dev/null || true
    end_application
    exit 1
}
trap 'failed "unexpected failure of: $BASH_COMMAND"' ERR

# The editor of a new processor drawn offscreen by this platform's build: what the window must show.
draw_reference() {
    "${check[@]}" draw "$drive$work/offscreen.png" >"$work/check.log" 2>&1 \
        || failed "the editor drawn offscreen cannot serve as the reference"
}

start_application() {
    "$@" >"$work/application.log" 2>&1 &
    app_pid=$!
}

# The probe waits, within one deadline, until the window has settled; the application exiting ends
# the wait at once.
wait_for_window() {
    local seconds=$1 finished="" status=0
    "$probe" "$title" "$seconds" "$work/screenshot.png" "${window_size[@]}" "${editor_area[@]}" >"$work/probe.log" 2>&1 &
    probe_pid=$!
    wait -n -p finished "$app_pid" "$probe_pid" || status=$?
    if [ "$finished" = "$app_pid" ]; then
        app_pid=""
        failed "the application exited with status $status before its window had settled"
    fi
    probe_pid=""
    [ "$status" -eq 0 ] || failed "within $seconds s the window did not settle at ${window_size[0]} x ${window_size[1]}, painted and unchanged"
    window=$(sed -n 's/.*settled: window \(0x[0-9a-f]*\) .*/\1/p' "$work/probe.log")
}

# The settled picture is the window's verdict: its editor area either shows the reference or fails.
compare_with_reference() {
    "${check[@]}" compare "$drive$work/offscreen.png" "$drive$work/screenshot.png" "${editor_area[0]}" "${editor_area[1]}" \
        >>"$work/check.log" 2>&1 || failed "the window's editor area is not the editor as drawn offscreen"
    cat "$work/probe.log" "$work/check.log"
    echo "screenshot: $work/screenshot.png"
}

application_exited() { ! kill -0 "$app_pid" 2>/dev/null; }

# After `what` (closing the window, say) the application must end by itself, with status 0.
expect_exit() {
    local seconds=$1 what=$2 status=0
    wait_until "$seconds" application_exited || failed "the application was still running $seconds s after $what"
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || failed "the application exited with status $status after $what"
}

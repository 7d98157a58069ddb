#!/usr/bin/env bash
# Counts the instructions processBlock spends per sample under callgrind, a figure that does not
# depend on the machine's speed or load, and fails when it exceeds the bound.
# Usage: check-instruction-count.sh PROBE CASE MAX_INSTRUCTIONS_PER_SAMPLE
set -euo pipefail

probe="$1" case_name="$2" bound="$3"

if ! command -v valgrind >/dev/null 2>&1; then
    echo "valgrind is not installed: skipped"
    exit 77
fi

profile="$(mktemp)" log="$(mktemp)"
trap 'rm -f "$profile" "$log"' EXIT

# valgrind's own messages stay out of a passing run but are the only account of a failing one.
status=0
samples="$(valgrind --tool=callgrind --callgrind-out-file="$profile" --toggle-collect=processOneBlock \
    "$probe" "$case_name" 2>"$log")" || status=$?
instructions="$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$profile")"

if [[ $status -ne 0 || ! "$samples" =~ ^[1-9][0-9]*$ || ! "$instructions" =~ ^[0-9]+$ ]]; then
    echo "$case_name: no count (status $status, samples '$samples', instructions '$instructions'); valgrind said:" >&2
    cat "$log" >&2
    exit 1
fi

awk -v ir="$instructions" -v n="$samples" -v bound="$bound" -v name="$case_name" 'BEGIN {
    perSample = ir / n
    printf "%s: %d instructions for %d samples = %.2f per sample (bound %s)\n", name, ir, n, perSample, bound
    exit !(perSample <= bound)
}'

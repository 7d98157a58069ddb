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

profile="$(mktemp)"
trap 'rm -f "$profile"' EXIT

samples="$(valgrind --tool=callgrind --callgrind-out-file="$profile" --toggle-collect=processOneBlock \
    "$probe" "$case_name" 2>/dev/null)"
instructions="$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$profile")"

awk -v ir="$instructions" -v n="$samples" -v bound="$bound" -v name="$case_name" 'BEGIN {
    perSample = ir / n
    printf "%s: %d instructions for %d samples = %.2f per sample (bound %s)\n", name, ir, n, perSample, bound
    exit !(n > 0 && perSample <= bound)
}'

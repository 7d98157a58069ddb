#!/usr/bin/env bash
# The robustness checks, each in its own build directory that compiles only what it needs (no
# plug-in formats):
#   asan   the unit tests under the address and undefined-behaviour sanitizers, then both
#          libFuzzer targets from the committed corpus (build-asan)
#   tsan   the concurrency test under the thread sanitizer (build-tsan)
#   rtsan  the processing tests under the realtime sanitizer, which fails any allocation, lock or
#          system call inside processBlock (build-rtsan)
#
# Usage: scripts/test-robustness.sh [asan|tsan|rtsan|fuzz ...]     (default: asan tsan rtsan)
#   BRASKO_FUZZ_SECONDS=3600 scripts/test-robustness.sh fuzz      fuzz longer, from a random seed
#                                                                  (default 60 s a target)
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds="${BRASKO_FUZZ_SECONDS:-60}"
# Inputs each target tries in the test command's pass: about a minute each on two busy cores.
declare -A ci_runs=([StateFuzzer]=60000 [ProcessFuzzer]=12000)
jobs="${BRASKO_JOBS:-$(nproc)}"
stages=("$@")
if [ ${#stages[@]} -eq 0 ]; then stages=(asan tsan rtsan); fi

# One compiler for every build: clang 22 is the first Debian ships with the realtime sanitizer.
# llvm-22 brings the symbolizer that turns sanitizer reports into file and line.
scripts/install-deps.sh --tests
export PATH="/usr/lib/llvm-22/bin:$PATH"

# configure <dir> <sanitizer flags> [cmake options...]
configure() {
    local dir="$1" flags="$2"
    shift 2
    cmake -S . -B "$dir" -Wno-dev \
        -DCMAKE_C_COMPILER=/usr/bin/clang-22 -DCMAKE_CXX_COMPILER=/usr/bin/clang++-22 \
        -DCMAKE_BUILD_TYPE=Sanitize \
        -DCMAKE_C_FLAGS_SANITIZE="-O1 -gline-tables-only -fno-omit-frame-pointer" \
        -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -gline-tables-only -fno-omit-frame-pointer" \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" \
        -DBRASKO_BUILD_FORMATS=OFF "$@" >/dev/null
}

# build <dir> [targets...]: the compiler's output goes to <dir>/build.log, shown when the build fails.
build() {
    local dir="$1"
    shift
    local targets=()
    for target in "$@"; do targets+=(--target "$target"); done
    if ! cmake --build "$dir" -j"$jobs" "${targets[@]}" > "$dir/build.log" 2>&1; then
        grep -E "error|Error" "$dir/build.log" | head -n 40 >&2
        tail -n 40 "$dir/build.log" >&2
        return 1
    fi
}

asan_flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize=fuzzer-no-link"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

build_asan() {
    configure build-asan "$asan_flags" -DBRASKO_BUILD_FUZZERS=ON
    build build-asan
}

# run_fuzzers ci|long
#   ci    a fixed seed and a fixed number of inputs from the committed corpus alone, so the pass
#         does not depend on the machine's speed and two runs try nearly the same inputs
#   long  a random seed for BRASKO_FUZZ_SECONDS, keeping what it finds for the next long run
run_fuzzers() {
    local mode="$1" pids=() target
    for target in StateFuzzer ProcessFuzzer; do
        local corpus="fuzz/corpus/${target%Fuzzer}" found="build-asan/fuzz/found-$target"
        corpus="${corpus,,}"
        local options=(-timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$found/")
        if [ -f "fuzz/${target}.dict" ]; then options+=(-dict="fuzz/${target}.dict"); fi
        if [ "$mode" = ci ]; then
            # New inputs go to a scratch directory, emptied first.
            local scratch="build-asan/fuzz/ci-$target"
            rm -rf "$scratch" && mkdir -p "$scratch" "$found"
            options+=(-seed=1 -runs="${ci_runs[$target]}" "$scratch")
        else
            mkdir -p "$found"
            options+=(-max_total_time="$fuzz_seconds" "$found")
        fi
        build-asan/fuzz/$target "${options[@]}" "$corpus" > "build-asan/fuzz/$target.log" 2>&1 &
        pids+=($!)
    done

    local status=0 i=0
    for target in StateFuzzer ProcessFuzzer; do
        if ! wait "${pids[$i]}"; then
            status=1
            echo "$target failed:" >&2
            tail -n 60 "build-asan/fuzz/$target.log" >&2
        else
            grep -E "^stat::(number_of_executed_units|new_units_added)" "build-asan/fuzz/$target.log" \
                | sed "s/^/$target /"
        fi
        i=$((i + 1))
    done
    return $status
}

for stage in "${stages[@]}"; do
    echo "== $stage"
    case "$stage" in
        asan)
            build_asan
            ctest --test-dir build-asan --output-on-failure -j"$jobs"
            run_fuzzers ci
            ;;
        fuzz)
            build_asan
            run_fuzzers long
            ;;
        tsan)
            configure build-tsan "-fsanitize=thread"
            build build-tsan ConcurrencyTests
            TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" build-tsan/tests/ConcurrencyTests
            ;;
        rtsan)
            configure build-rtsan "-fsanitize=realtime"
            build build-rtsan ProcessorTests
            RTSAN_OPTIONS="halt_on_error=1" build-rtsan/tests/ProcessorTests
            ;;
        *)
            echo "unknown stage: $stage" >&2
            exit 2
            ;;
    esac
done

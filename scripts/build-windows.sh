#!/usr/bin/env bash
# Cross-builds the Windows x64 deliverables with MinGW-w64: the VST3 bundle and the standalone
# application, into build-win/PlemoraBraskoClipper_artefacts/Release/ (VST3/, Standalone/). The
# static Windows libraries they link are built into build-win-deps/ first.
#   scripts/build-windows.sh          the deliverables
#   scripts/build-windows.sh --test   also the Windows tests, then runs them under Wine (ctest);
#                                     without the MinGW-w64 toolchain it says so and skips
set -euo pipefail
[ -n "${JUCE_DIR:-}" ] && JUCE_DIR=$(realpath "$JUCE_DIR")
cd "$(dirname "$0")/.."

build=${BRASKO_WIN_BUILD_DIR:-build-win}
deps=${BRASKO_WIN_DEPS_DIR:-build-win-deps}
jobs=${BRASKO_JOBS:-$(nproc)}
test=false
[ "${1:-}" = "--test" ] && test=true

if ! command -v x86_64-w64-mingw32-g++-posix > /dev/null; then
    if $test; then
        echo "Windows build and tests skipped: no MinGW-w64 toolchain (g++-mingw-w64-x86-64-posix)"
        exit 0
    fi
    echo "x86_64-w64-mingw32-g++-posix not found: install g++-mingw-w64-x86-64-posix (scripts/install-deps.sh --tests)" >&2
    exit 1
fi

# JUCE's CMake config: the caller's JUCE_DIR, else Debian's. Its juceaide is a Linux program and
# runs during the build.
if [ -z "${JUCE_DIR:-}" ]; then
    juce_config=$(dpkg -L juce-modules-source 2> /dev/null | grep '/JUCEConfig\.cmake$' | head -n 1 || true)
    if [ -z "$juce_config" ]; then
        echo "JUCEConfig.cmake not found: install juce-modules-source (scripts/install-deps.sh) or set JUCE_DIR" >&2
        exit 1
    fi
    JUCE_DIR=$(dirname "$juce_config")
elif [ ! -f "$JUCE_DIR/JUCEConfig.cmake" ] && [ ! -f "$JUCE_DIR/juce-config.cmake" ]; then
    echo "JUCE_DIR=$JUCE_DIR holds no JUCEConfig.cmake" >&2
    exit 1
fi

BRASKO_JOBS=$jobs scripts/build-windows-deps.sh "$deps"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DBRASKO_WIN_DEPS_PREFIX="$(realpath "$deps")/prefix" \
    -DJUCE_DIR="$JUCE_DIR" -DBRASKO_BUILD_TESTS="$($test && echo ON || echo OFF)"

targets=(PlemoraBraskoClipper_VST3 PlemoraBraskoClipper_Standalone)
$test && targets+=(WindowsProcessorTests WindowsPluginHostTests WindowsEditorSnapshotCheck WindowProbeForWine)
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

if $test; then
    ctest --test-dir "$build" --output-on-failure
fi

#!/usr/bin/env bash
# Installs the Debian packages the build needs that are not installed yet; with --tests also those of
# every test stage.
# Extra package names may be passed after the options.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libgl-dev
)

test_packages=(
    libgtest-dev
    # The instruction-count check (callgrind); the benchmarks (scripts/bench.sh) and their tables
    valgrind libbenchmark-dev python3
    # The built plug-in and application, tried on a virtual display with a window manager
    xvfb openbox wmctrl
    # The Windows cross build (scripts/build-windows.sh) and its tests under Wine
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine64 xdotool
    # Fuzzing and the address, thread and realtime sanitizers (scripts/test-robustness.sh);
    # clang 22 comes from Debian's security archive, llvm-22 brings its symbolizer
    clang-22 libclang-rt-22-dev llvm-22
)

if [ "${1:-}" = "--tests" ]; then
    packages+=("${test_packages[@]}")
    shift
fi
packages+=("$@")

# Only what is missing, so that a machine once set up needs neither root nor the network again.
# Every name above is a real package, not a virtual one, so dpkg knows it once it is installed.
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${db:Status-Status}\n' "$package" 2> /dev/null | grep -qx installed; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"

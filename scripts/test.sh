#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBRASKO_BUILD_TESTS=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# Fuzzing, the sanitizer builds and the real-time check, each in its own build directory.
scripts/test-robustness.sh

# The Windows deliverables, cross-built and tried under Wine.
scripts/build-windows.sh --test

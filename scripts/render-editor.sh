#!/usr/bin/env bash
# Renders the editor offscreen, at default settings and with a signal running and the trim on,
# to docs/editor-default.png and docs/editor-driven.png. No display is needed.
# Needs the packages of scripts/install-deps.sh. Optional argument: the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j"$(nproc)" --target EditorSnapshot
"$build_dir/EditorSnapshot" docs

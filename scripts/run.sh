#!/usr/bin/env bash
# Builds the plug-in, installs the VST3 into ~/.vst3 and starts the standalone application.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBRASKO_BUILD_TESTS=OFF
cmake --build build -j"$(nproc)" --target PlemoraBraskoClipper_VST3 PlemoraBraskoClipper_Standalone

artefacts="build/PlemoraBraskoClipper_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Plemora Brasko Clipper.vst3"
cp -R "$artefacts/VST3/Plemora Brasko Clipper.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Plemora Brasko Clipper.vst3"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the plug-in is built and installed, but the standalone application needs a display to start." >&2
    exit 1
fi

exec "$artefacts/Standalone/Plemora Brasko Clipper"

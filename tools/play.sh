#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCOMETFALL_TESTS=OFF >/dev/null
cmake --build build/release --target cometfall -j "$(nproc)"

if [[ -z "${DISPLAY:-}" ]]; then
    echo "cometfall: no display to open a window on (DISPLAY is not set); start it from a desktop session." >&2
    exit 1
fi
# The game loads its images by name from the folder it starts in.
cd assets
exec ../build/release/cometfall

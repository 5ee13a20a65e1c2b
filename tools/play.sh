#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Without a display
# to open the window on it says so first, before installing or building
# anything, in the installed command's words and with its status.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    cat packaging/no-display.txt >&2
    exit 255
fi

tools/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCOMETFALL_TESTS=OFF >/dev/null
cmake --build build/release --target cometfall -j "$(nproc)"

# The game loads its images by name from the folder it starts in.
cd assets
exec ../build/release/cometfall

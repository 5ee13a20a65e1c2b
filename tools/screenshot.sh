#!/usr/bin/env bash
# Plays the game for a while on a virtual screen and saves a picture of its
# window, with comets falling and blocks piled up, to docs/screenshot.png.
#
#   tools/screenshot.sh [game] [xtool] [output.png]
#
# game    the built game          (default: build/test/cometfall)
# xtool   the tests' X11 helper   (default: build/test/tests/e2e/e2e_xtool)
# output  where to save the PNG   (default: docs/screenshot.png)
#
# Builds nothing: build the tests first, e.g. with tools/test.sh. Needs Xvfb
# and xdotool (tools/install-deps.sh --test). Plays PLAY_SECONDS seconds of
# the game's ticks (default 20, 60 ticks each) before the picture is taken.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

game=${1:-$root/build/test/cometfall}
xtool=${2:-$root/build/test/tests/e2e/e2e_xtool}
output=$(realpath -m "${3:-$root/docs/screenshot.png}")
play_seconds=${PLAY_SECONDS:-20}

for program in "$game" "$xtool"; do
    if [[ ! -x "$program" ]]; then
        echo "screenshot.sh: no $program (build the tests first, or pass its path)" >&2
        exit 1
    fi
done

# The end-to-end tests' session: its own Xvfb, a scratch folder, the game
# started and closed, and everything ended on the way out.
# shellcheck source-path=SCRIPTDIR/.. source=tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
e2e_init "$game" "$xtool" "$root/assets"

start_x
open_game

# Park the ship on the left and let it fire now and then while the comets land
# and pile up.
echo "Playing for $play_seconds s..."
move_pointer 110 260
end=$(($(position_count) + 60 * play_seconds))
while (($(position_count) < end)); do
    xdotool click --repeat 3 --delay 120 1
    wait_ticks 120
done
# Switch to the rapid-fire mode (the right button, which X numbers 3) and hold
# the trigger, so that a stream of bullets is in the air when the picture is
# taken.
xdotool click 3
xdotool mousedown 1
wait_ticks 18
mkdir -p "$(dirname "$output")"
"$xtool_bin" screenshot "$window_id" "$output"
xdotool mouseup 1
close_game_cleanly
echo "Saved $output"

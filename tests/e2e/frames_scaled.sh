#!/usr/bin/env bash
# The fixed boards of cometfall-frames in a resized window, drawn through the
# game's own scaling: at 1600 x 1200 each is its 800 x 600 picture doubled by
# nearest neighbour, pixel for pixel; back at 800 x 600 (resized to
# 1600 x 1200 and back) each is the 800 x 600 picture, byte for byte, with
# the same trace.
#   frames_scaled.sh <cometfall> <xtool> <assets> <cometfall-frames> <ppm_scaled>
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"
frames_bin=$4
scaled_bin=$5

start_x -screen 0 2000x1600x24
# Each run: its output folder, then the window's sizes (none: 800 x 600).
draw_boards() {
    local out="$scratch/$1"
    mkdir -p "$out"
    shift
    "$frames_bin" "$assets_dir" "$out" default "$@" >"$out/lines" 2>"$out/stderr" ||
        fail "cometfall-frames $* failed: $(cat "$out/stderr")"
    grep -q '^done$' "$out/lines" || fail "cometfall-frames $* did not draw every board"
}
draw_boards one
draw_boards double 1600x1200
draw_boards back 1600x1200,800x600

mapfile -t boards < <(awk '$1 == "board" { print $2 }' "$scratch/one/lines")
((${#boards[@]} > 0)) || fail "cometfall-frames named no board"
for board in "${boards[@]}"; do
    "$scaled_bin" "$scratch/one/$board.ppm" "$scratch/double/$board.ppm" 2 ||
        fail "at 1600x1200 the board $board is not its 800x600 picture doubled"
    cmp -s "$scratch/one/$board.ppm" "$scratch/back/$board.ppm" ||
        fail "back at 800x600 the board $board differs from its 800x600 picture"
done
for run in double back; do
    [[ "$(grep '^trace ' "$scratch/$run/lines")" == "$(grep '^trace ' "$scratch/one/lines")" ]] ||
        fail "the trace of the boards at $run differs from the one at 800x600"
done
note "${#boards[@]} boards: doubled at 1600x1200, the same again back at 800x600"

#!/usr/bin/env bash
# When the connection to the X server is lost, the game ends by itself, not by
# a signal, with status 1 and exactly one line on stderr, in each of the ways
# and at each of the moments of display_loss.sh. In shutdown, right after a
# close request, a game that was already done may also end as a close does
# (status 0, nothing on stderr).
# Which thread notices the loss first is a race, so every case runs several
# rounds (LOST_DISPLAY_ROUNDS, 3 by default), each on an X server of its own.
# The game has end_limit seconds (lib.sh) to end, far beyond what any loaded
# machine here needs: how soon it ends is a figure for
# tools/bench/lost_display.sh, not something this test judges.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"
# shellcheck source-path=SCRIPTDIR source=display_loss.sh
source "$(dirname "$0")/display_loss.sh"
display_loss_init

rounds=${LOST_DISPLAY_ROUNDS:-3}
lost_line="Lost the connection to the display!"
# The GL driver may write lines of its own as the connection goes, at any of
# these moments (tests/e2e/driver_lines.sh names the ones allowed); the game's
# own words must still be exactly its one line, last.

# One round: a fresh X server and game, the loss at the given moment, then the
# checks.
run_round() {
    local way=$1 moment=$2 label="[$1, $2, round $3]"
    prepare_loss "$moment" "$label"
    lose_display_and_wait "$way" "$end_limit"
    ((game_status != 124)) || fail "$label the game still ran $end_limit s after the loss"
    ((game_status < 128)) || fail "$label the game was ended by signal $((game_status - 128))"
    if [[ $moment == shutdown && $game_status -eq 0 ]]; then
        # Done before the loss reached it: a close's clean end.
        expect_no_own_words "$game_dir/stderr" "$label status 0 but stderr"
        clean_ends=$((clean_ends + 1))
    else
        ((game_status == 1)) || fail "$label the game exited with status $game_status, expected 1"
        expect_own_line "$game_dir/stderr" "$lost_line" \
            "$label stderr is not exactly the one line \"$lost_line\", last, beside allowed driver lines"
    fi
}

for way in "${loss_ways[@]}"; do
    for moment in "${loss_moments[@]}"; do
        clean_ends=0
        driver_lines_before=$(driver_lines_seen)
        for ((round = 1; round <= rounds; round++)); do
            run_round "$way" "$moment" "$round"
        done
        summary="$way at $moment: $rounds rounds ended by themselves"
        if [[ $moment == shutdown ]]; then
            summary+=", $clean_ends of them already done (status 0)"
        fi
        driver_lines=$(($(driver_lines_seen) - driver_lines_before))
        if ((driver_lines > 0)); then
            summary+=", $driver_lines allowed driver lines on stderr"
        fi
        note "$summary"
    done
done
game_dir=""

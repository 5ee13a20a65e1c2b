#!/usr/bin/env bash
# Start-up fails with one line on stderr and status 255 (-1) when an image
# cannot be loaded; the background is checked first, then the comet, then the
# ship.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"

start_x

background="Failed to load background image!"
comet="Failed to load comet image!"
ship="Failed to load ship image!"

# Images present in the working folder | the one expected line.
# "broken" stands for a bg2.png that exists but is not an image.
cases=(
    "comet2.png ship3.png|$background"
    "comet2.png|$background"
    "ship3.png|$background"
    "|$background"
    "broken comet2.png ship3.png|$background"
    "bg2.png ship3.png|$comet"
    "bg2.png|$comet"
    "bg2.png comet2.png|$ship"
)

for case in "${cases[@]}"; do
    present=${case%%|*}
    expected=${case#*|}
    images=()
    for image in $present; do
        [[ "$image" == broken ]] || images+=("$image")
    done
    dir=$(make_game_dir "${images[@]}")
    if [[ " $present " == *" broken "* ]]; then
        printf 'not a png\n' >"$dir/bg2.png"
    fi
    note "with [${present:-nothing}] expecting \"$expected\""
    start_game "$dir"
    wait_game_exit "$end_limit"
    [[ $game_status -ne 124 ]] || fail "[$present] the game did not end within $end_limit s"
    [[ $game_status -eq 255 ]] || fail "[$present] exit status $game_status, not 255"
    expect_own_line "$dir/stderr" "$expected" \
        "[$present] stderr is \"$(cat "$dir/stderr")\", not exactly \"$expected\" and a newline"
    [[ ! -s "$dir/stdout" ]] || fail "[$present] the game wrote to stdout: $(head -n 3 "$dir/stdout")"
done
game_dir=""

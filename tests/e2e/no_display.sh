#!/usr/bin/env bash
# Without a display to open the window on, the game ends with status 255 and
# writes nothing at all, while tools/play.sh says so in one line, before it
# installs or builds anything, and fails.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"

play_sh=$(realpath "$(dirname "$0")/../../tools/play.sh")

unserved=$(unserved_display)

# Case name | the display variables the game gets.
cases=(
    "neither variable set|"
    "only WAYLAND_DISPLAY set|WAYLAND_DISPLAY=wayland-0"
    "DISPLAY names no server|DISPLAY=:$unserved"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name variables <<<"$case"
    game_dir=$(make_game_dir "${game_images[@]}")
    status=0
    # shellcheck disable=SC2086 # $variables is zero or one assignment
    (cd "$game_dir" && exec env -u DISPLAY -u WAYLAND_DISPLAY $variables timeout 30 "$game_bin") \
        >"$game_dir/stdout" 2>"$game_dir/stderr" || status=$?
    [[ $status -eq 255 ]] || fail "[$name] the game exits with $status, expected 255"
    [[ ! -s "$game_dir/stdout" && ! -s "$game_dir/stderr" ]] || fail "[$name] the game wrote something"
    note "$name: status 255, nothing written"
done
game_dir=""

status=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$play_sh" >"$scratch/play.out" 2>"$scratch/play.err" ||
    status=$?
[[ $status -ne 0 && $status -ne 124 ]] || fail "tools/play.sh without a display exits with $status"
[[ ! -s "$scratch/play.out" ]] || fail "tools/play.sh wrote on stdout: $(cat "$scratch/play.out")"
if [[ $(wc -l <"$scratch/play.err") -ne 1 ]] || ! grep -q 'DISPLAY' "$scratch/play.err"; then
    fail "tools/play.sh should say in one line that there is no display, said: $(cat "$scratch/play.err")"
fi
note "tools/play.sh: status $status and: $(cat "$scratch/play.err")"

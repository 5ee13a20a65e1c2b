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
# and xdotool (tools/install-deps.sh --test). Plays PLAY_SECONDS seconds
# (default 20) before the picture is taken.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

game=$(realpath -m "${1:-$root/build/test/cometfall}")
xtool=$(realpath -m "${2:-$root/build/test/tests/e2e/e2e_xtool}")
output=$(realpath -m "${3:-$root/docs/screenshot.png}")
play_seconds=${PLAY_SECONDS:-20}

die() {
    echo "screenshot.sh: $*" >&2
    exit 1
}

[[ -x "$game" ]] || die "no game at $game (build it first, or pass its path)"
[[ -x "$xtool" ]] || die "no X11 helper at $xtool (build the tests first, or pass its path)"
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || die "$tool is not installed (tools/install-deps.sh --test)"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/cometfall-shot.XXXXXX")
xvfb_pid=""
game_pid=""

running() {
    [[ -r "/proc/$1/stat" ]] && [[ "$(cut -d ' ' -f 3 "/proc/$1/stat" 2>/dev/null)" != "Z" ]]
}

stop_process() {
    local pid=$1 tries=0
    [[ -n "$pid" ]] || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    while running "$pid" && ((tries++ < 50)); do
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    stop_process "$game_pid"
    stop_process "$xvfb_pid"
    rm -rf "$scratch"
}
trap cleanup EXIT
# Ctrl-C or TERM: end through the EXIT trap too.
trap 'exit 143' TERM INT HUP

# The game loads its images by name from the folder it starts in.
mkdir "$scratch/game"
for image in bg2.png comet2.png ship3.png; do
    [[ -f "$root/assets/$image" ]] || die "no assets/$image"
    cp "$root/assets/$image" "$scratch/game/"
done

# A virtual screen on the first free display.
: >"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" \
    >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
deadline=$((SECONDS + 20))
until [[ -s "$scratch/display" ]]; do
    running "$xvfb_pid" || die "Xvfb did not start: $(cat "$scratch/xvfb.log")"
    ((SECONDS < deadline)) || die "Xvfb gave no display number within 20 s"
    sleep 0.05
done
DISPLAY=":$(head -n 1 "$scratch/display")"
export DISPLAY
xdotool mousemove 1023 767

(cd "$scratch/game" && exec "$game") >"$scratch/stdout" 2>"$scratch/stderr" &
game_pid=$!
read -r window _ <<<"$("$xtool" wait-window "$game_pid" 30)" ||
    die "the game showed no window: $(cat "$scratch/stderr")"
# The first trace line means the loop runs and the mouse is hooked up.
deadline=$((SECONDS + 30))
until [[ -s "$scratch/stdout" ]]; do
    running "$game_pid" || die "the game ended: $(cat "$scratch/stderr")"
    ((SECONDS < deadline)) || die "the game did not start ticking within 30 s"
    sleep 0.05
done

# Park the ship on the left and let it fire now and then while the comets land
# and pile up.
echo "Playing for $play_seconds s..."
xdotool mousemove --window "$window" 110 260
end=$((SECONDS + play_seconds))
while ((SECONDS < end)); do
    xdotool click --repeat 3 --delay 120 1
    sleep 2
done
running "$game_pid" || die "the game ended while playing: $(cat "$scratch/stderr")"
# Switch to the rapid-fire mode (the right button, which X numbers 3) and hold
# the trigger, so that a stream of bullets is in the air when the picture is
# taken.
xdotool click 3
xdotool mousedown 1
sleep 0.3
mkdir -p "$(dirname "$output")"
"$xtool" screenshot "$window" "$output"
xdotool mouseup 1
"$xtool" close "$window"
deadline=$((SECONDS + 20))
while running "$game_pid"; do
    ((SECONDS < deadline)) || die "the game did not close within 20 s"
    sleep 0.05
done
status=0
wait "$game_pid" || status=$?
game_pid=""
[[ $status -eq 0 ]] || die "the game ended with status $status"
echo "Saved $output"

# shellcheck shell=bash
# Shared by the end-to-end scripts, which are all called as
#   <script> <cometfall binary> <xtool binary> <assets folder>
# and begin with
#   source "$(dirname "$0")/lib.sh"
#   e2e_init "$1" "$2" "$3"
# Each script gets its own scratch folder and a trap that ends everything it
# started, whatever happens (e2e_init), and its own X server (Xvfb on a free
# display, start_x).
# E2E_KEEP=1 keeps the scratch folder (the game's stdout and stderr) for a look.
# A script that makes the game to play first (the package test unpacks it)
# passes an empty game and sets game_bin before start_game.

# The test screen: every X server the tests start has this one screen, and
# tools that run a program on a virtual display (on_test_screen.sh) use it too.
test_screen_width=1024
test_screen_height=768
test_screen=(-screen 0 "${test_screen_width}x${test_screen_height}x24")

# How long, at most, the game (or the installed command) has to end once it
# should: after a close request, a signal, a lost display or a failed
# start-up. Far beyond what any loaded machine here needs (in the sanitizer
# build, the leak check at exit alone has taken over 15 s at a load of 30):
# the tests check how the game ends, and how soon is a figure for
# tools/bench/lost_display.sh.
end_limit=60

scratch=""
xvfb_pid=""
game_pid=""
owner_pid="" # the process that owns the game's window (find_window_owner)
wm_pid=""
game_dir=""
window_id=""
client_x=0 # where the game draws in its window (find_client_area)
client_y=0

# Ends a child process: politely first, so that Xvfb removes its lock file.
stop_process() {
    local pid=$1
    [[ -n "$pid" ]] || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    within 5 gone "$pid" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# The CPU time a process has used so far, in clock ticks (user + system),
# for the benchmarks' figures.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

cleanup() {
    stop_process "$game_pid"
    stop_process "$owner_pid"
    stop_process "$wm_pid"
    stop_process "$xvfb_pid"
    report_driver_lines
    [[ -n "${E2E_KEEP:-}" || -z "$scratch" ]] || rm -rf "$scratch"
}

fail() {
    echo "FAIL: $*" >&2
    if [[ -n "$game_dir" ]]; then
        echo "--- game stderr:" >&2
        cat "$game_dir/stderr" >&2 || true
        echo "--- last lines of the game's stdout:" >&2
        tail -n 5 "$game_dir/stdout" >&2 || true
    fi
    exit 1
}

note() { echo "  $*"; }

# How often the waits below look again, in seconds.
e2e_poll=0.05

# Tries the command given after the first argument every $e2e_poll seconds
# until it succeeds, for at most $1 seconds: true when it did, false when the
# time ran out. The one deadline-and-poll loop of these scripts; most callers
# want wait_until.
within() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep "$e2e_poll"
    done
}

# Waits until the command given after the first two arguments succeeds, for at
# most $1 seconds (within); past that, fails the test with "$2 within $1 s".
# The command may itself call fail, to stop waiting at once when what it waits
# for can no longer come (the game ended, say).
#   wait_until 30 "no trace line" test -s "$game_dir/stdout"
wait_until() {
    local limit=$1 what=$2
    shift 2
    within "$limit" "$@" || fail "$what within $limit s"
}

# The GL driver's and the X libraries' own lines, allowed on stderr.
# shellcheck source-path=SCRIPTDIR source=driver_lines.sh
source "$(dirname "${BASH_SOURCE[0]}")/driver_lines.sh"

# Takes the game (may be empty), the X11 helper and the assets folder; makes
# the scratch folder, sets the trap that ends everything on the way out, and
# checks that the tools and the images are there.
e2e_init() {
    game_bin=${1:+$(realpath "$1")}
    xtool_bin=$(realpath "$2")
    assets_dir=$(realpath "$3")
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/cometfall-e2e.XXXXXX")
    trap cleanup EXIT
    # A test runner that gives up sends TERM: end through the EXIT trap too.
    trap 'exit 143' TERM INT HUP

    local tool image
    for tool in Xvfb xdotool; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (tools/install-deps.sh --test)"
    done
    # The images the game loads, as the build and the packages list them.
    mapfile -t game_images <"$(dirname "${BASH_SOURCE[0]}")/../../assets/images.txt"
    for image in "${game_images[@]}"; do
        [[ -f "$assets_dir/$image" ]] || fail "no $image in $assets_dir"
    done
}

# Starts Xvfb on the first free display and points DISPLAY at it. Xvfb writes
# the display number to the given descriptor once it accepts clients. Xvfb
# options given replace the test screen.
# shellcheck disable=SC2120 # the options are optional
start_x() {
    local number_file="$scratch/display"
    local options=("$@")
    ((${#options[@]} > 0)) || options=("${test_screen[@]}")
    : >"$number_file"
    Xvfb -displayfd 3 "${options[@]}" -nolisten tcp 3>"$number_file" \
        >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_until 20 "Xvfb gave no display number" display_number_written "$number_file"
    DISPLAY=":$(head -n 1 "$number_file")"
    export DISPLAY
    # Keep the pointer off the game's window until a test moves it there.
    xdotool mousemove $((test_screen_width - 1)) $((test_screen_height - 1))
}

# Starts a real window manager, openbox, on the X server of start_x, and
# waits until it manages the screen: it decorates the game's window, resizes
# it and makes it fullscreen as a desktop does. Its settings are its own
# defaults, its files in the scratch folder.
start_wm() {
    command -v openbox >/dev/null || fail "openbox is not installed (tools/install-deps.sh --test)"
    HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
        openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
    wm_pid=$!
    "$xtool_bin" wait-wm 30 || fail "openbox did not manage the screen within 30 s: $(cat "$scratch/openbox.log")"
}

# True once Xvfb has written its display number to $1; fails when it ended.
display_number_written() {
    [[ -s "$1" ]] && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
    return 1
}

# Prints a display number that no X server serves: neither a socket nor a
# lock file.
unserved_display() {
    local number=4711
    while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do
        number=$((number + 1))
    done
    echo "$number"
}

# Makes a fresh working folder holding the given images from the assets folder.
# Prints its path.
make_game_dir() {
    local dir image
    dir=$(mktemp -d "$scratch/game.XXXXXX")
    for image in "$@"; do
        cp "$assets_dir/$image" "$dir/"
    done
    echo "$dir"
}

# Starts the game in the given working folder, stdout and stderr to files there.
start_game() {
    game_dir=$1
    (cd "$game_dir" && exec "$game_bin") >"$game_dir/stdout" 2>"$game_dir/stderr" &
    game_pid=$!
}

# Starts the game in a fresh folder holding its three images, then waits for
# its window and its first trace line (wait_window).
open_game() {
    start_game "$(make_game_dir "${game_images[@]}")"
    wait_window
}

# True while the process runs (a finished child is a zombie until waited for).
running() {
    [[ -r "/proc/$1/stat" ]] && [[ "$(cut -d ' ' -f 3 "/proc/$1/stat" 2>/dev/null)" != "Z" ]]
}

# Prints the process id of the child of process $1 that runs the program $2,
# as the installed command's game runs under it; fails while there is none.
child_running() {
    local child program
    program=$(readlink -f "$2")
    for child in $(ps -o pid= --ppid "$1"); do
        if [[ $(readlink -f "/proc/$child/exe" 2>/dev/null) == "$program" ]]; then
            echo "$child"
            return 0
        fi
    done
    return 1
}

# Waits at most $3 seconds for the process $1, the installed command, to run
# the program $2 as its child; sets game_pid to the child's.
wait_for_child() {
    wait_until "$3" "the command did not start the game" game_started_by "$1" "$2"
}

# True once the command $1 runs the program $2, whose pid goes to game_pid;
# fails when the command ended first.
game_started_by() {
    game_pid=$(child_running "$1" "$2") && return 0
    running "$1" || fail "the command ended before starting the game"
    return 1
}

# Expects the game (game_pid) to run in the folder $1, its data folder.
expect_game_in() {
    local folder
    folder=$(readlink -f "/proc/$game_pid/cwd")
    [[ $folder == "$(readlink -f "$1")" ]] || fail "the game runs in $folder, not in its data folder"
}

# Waits at most $2 seconds for the child process $1 to end; sets exit_status
# (124 and a stopped process when it does not end in time).
wait_exit() {
    if ! within "$2" gone "$1"; then
        stop_process "$1"
        exit_status=124
        return
    fi
    exit_status=0
    wait "$1" || exit_status=$?
}

# Waits at most $1 seconds for the game to end; sets game_status as above.
wait_game_exit() {
    wait_exit "$game_pid" "$1"
    game_status=$exit_status
    if [[ $game_status -eq 124 ]]; then
        stop_process "$owner_pid"
    else
        game_status=$(game_exit_status "$game_status")
    fi
    game_pid=""
    owner_pid=""
}

# The game's window belongs to the process game_pid names: sets owner_pid.
# The Windows tests, whose game runs under a starter, find it otherwise
# (tools/windows/game.sh).
find_window_owner() { owner_pid=$game_pid; }

# Prints the game's exit status, given the status its process ended with:
# the same here; the Windows tests take the one Windows recorded.
game_exit_status() { echo "$1"; }

# Where the game draws in its X window: client_x and client_y, from the
# window's top left, and window_w and window_h, its size. Here the whole
# window; under Wine a window the desktop may resize keeps a thin frame of
# Wine's own around it, and the Windows tests measure it
# (tools/windows/game.sh), failing while it is not yet known.
find_client_area() {
    client_x=0
    client_y=0
}

# Waits for the game's window and then for its first trace line: the window
# appears before the mouse is hooked up, the first tick comes after. Sets
# window_id, window_w, window_h (the size of the game's drawing), window_x,
# window_y (the X window's top left on the screen), client_x, client_y.
wait_window() {
    local geometry
    find_window_owner
    geometry=$("$xtool_bin" wait-window "$owner_pid" 30) ||
        fail "the game showed no window within 30 s"
    # shellcheck disable=SC2034 # read by the scripts that source this file
    read -r window_id window_w window_h window_x window_y <<<"$geometry"
    wait_until 30 "the game's drawing did not settle in its window" find_client_area
    wait_until 30 "no trace line" game_wrote_a_line
}

# True once the game has written a trace line; fails when it ended first.
game_wrote_a_line() {
    [[ -s "$game_dir/stdout" ]] && return 0
    running "$game_pid" || fail "the game ended before its first tick"
    return 1
}

# Asks the window to close as a window manager would, then expects a clean end.
close_game_cleanly() {
    "$xtool_bin" close "$window_id" || fail "could not send the close request"
    wait_game_exit "$end_limit"
    [[ $game_status -ne 124 ]] || fail "the game did not end within $end_limit s of the close request"
    [[ $game_status -eq 0 ]] || fail "the game ended with status $game_status after a close request"
    expect_no_own_words "$game_dir/stderr" "the game wrote to stderr"
}

# Moves the pointer to (x, y) of the game's drawing in its window.
move_pointer() {
    xdotool mousemove --window "$window_id" $((client_x + $1)) $((client_y + $2))
}

# Number of position lines ("x:y") the game has written so far.
position_count() {
    grep -c -E '^-?[0-9]+:-?[0-9]+$' "$game_dir/stdout" || true
}

# Waits until the game has played $1 ticks more than it has so far (a
# position line a tick), for at most $2 seconds: by default 20, and one more
# for every 30 ticks awaited, so that a loaded machine has time to spare.
# Fails at once when the game ends.
wait_ticks() {
    local target=$(($(position_count) + $1))
    wait_until "${2:-$((20 + $1 / 30))}" "the game did not play $1 more ticks" has_ticked "$target"
}

# True once the trace has $1 position lines; fails when the game has ended.
has_ticked() {
    (($(position_count) >= $1)) && return 0
    running "$game_pid" || fail "the game ended by itself"
    return 1
}

# Expects the trace to begin where the ship starts, 20:300; $1 names the case.
expect_trace_start() {
    local first
    first=$(head -n 1 "$game_dir/stdout")
    [[ $first == 20:300 ]] || fail "[$1] the trace begins with \"$first\", not 20:300"
}

# Expects the trace to hold only position lines and "col"; $1 names the case.
expect_trace_lines() {
    local other
    other=$(grep -Evx -e '-?[0-9]+:-?[0-9]+' -e col "$game_dir/stdout" | head -n 1) || true
    [[ -z $other ]] || fail "[$1] the trace has a line that is neither x:y nor col: $other"
}

# The last position line of the trace.
last_position() {
    grep -E '^-?[0-9]+:-?[0-9]+$' "$game_dir/stdout" | tail -n 1 || true
}

# Waits at most $2 seconds for the last position line to be $1.
wait_position() {
    wait_until "$2" "the trace did not reach $1" trace_is_at "$1"
}

# True when the last position line is $1; fails when the game has ended.
trace_is_at() {
    [[ "$(last_position)" == "$1" ]] && return 0
    running "$game_pid" || fail "the game ended while waiting for the line $1"
    return 1
}

# Waits up to $1 seconds (30 by default) for the game's window; sets
# window_id. Unlike wait_window it needs no trace, for the cases that cannot
# read one.
# shellcheck disable=SC2120 # the limit is optional
wait_window_only() {
    local geometry limit=${1:-30}
    find_window_owner
    geometry=$("$xtool_bin" wait-window "$owner_pid" "$limit") ||
        fail "the game showed no window within $limit s"
    read -r window_id _ <<<"$geometry"
}

# Play goes on: the game still runs, its window is still there, and three
# screenshots in a row, a quarter of a second apart, each differ from the one
# before (within $1 seconds, 20 by default, so that start-up may take its time).
# shellcheck disable=SC2120 # the limit is optional
expect_play_goes_on() {
    local shots=0 changes=0 limit=${1:-20} deadline
    deadline=$((SECONDS + limit))
    "$xtool_bin" screenshot "$window_id" "$game_dir/shot0.png" ||
        fail "no screenshot of the window"
    while ((changes < 3)); do
        running "$game_pid" || fail "the game ended by itself"
        ((SECONDS < deadline)) || fail "the window did not keep changing within $limit s"
        sleep 0.25
        shots=$((shots + 1))
        "$xtool_bin" screenshot "$window_id" "$game_dir/shot$shots.png" ||
            fail "the window is gone"
        if cmp -s "$game_dir/shot$((shots - 1)).png" "$game_dir/shot$shots.png"; then
            changes=0
        else
            changes=$((changes + 1))
        fi
    done
}

# Starts the game in $game_dir as the first command of a real pipeline into
# `head -n 1`, which writes its line to $game_dir/head.out. A subshell notes
# the game's pid and, once it ends, its exit status ($game_dir/status). Sets
# game_pid and pipeline_pid, waits up to $1 seconds (30 by default) for the
# window, then for head to take its line and go; the game must outlive it.
# shellcheck disable=SC2120 # the limit is optional
pipe_game_into_head() {
    {
        (cd "$game_dir" && exec "$game_bin") 2>"$game_dir/stderr" &
        echo $! >"$game_dir/pid"
        status=0
        wait $! || status=$?
        echo "$status" >"$game_dir/status"
    } | head -n 1 >"$game_dir/head.out" &
    pipeline_pid=$!
    wait_until 10 "the pipeline did not start" test -s "$game_dir/pid"
    game_pid=$(cat "$game_dir/pid")
    wait_window_only "${1:-30}"
    wait_until 30 "head did not get its line" gone "$pipeline_pid"
}

# True once the process $1 has ended.
gone() { ! running "$1"; }

# True once the piped game has gone and its subshell has written its status.
piped_game_ended() { gone "$game_pid" && [[ -s "$game_dir/status" ]]; }

# Closes the game of pipe_game_into_head: it must end with status 0 and say
# nothing on stderr. The game is not a child of this shell: this waits for its
# pid to go, then for the status its subshell wrote.
close_piped_game() {
    "$xtool_bin" close "$window_id" || fail "could not send the close request"
    wait_until "$end_limit" "the game did not end after the close request" piped_game_ended
    game_pid=""
    owner_pid=""
    wait "$pipeline_pid" || true # the whole pipeline, now that both ends are gone
    game_status=$(game_exit_status "$(cat "$game_dir/status")")
    [[ $game_status == 0 ]] || fail "the game ended with status $game_status after a close request"
    expect_no_own_words "$game_dir/stderr" "the game wrote to stderr"
}

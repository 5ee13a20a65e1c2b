#!/usr/bin/env bash
# The installed cometfall command, installed into a scratch prefix, on the
# displays people have:
# - where the game cannot open its window (an X server without OpenGL, one
#   with only 8-bit visuals, a Wayland session without Xwayland, a DISPLAY
#   that no server serves) the game ends with 255 without a word, and the
#   command says what is wrong in one line and ends with 255;
# - where the game says something itself (a missing image) or ends otherwise
#   (killed), the command adds nothing and ends with the game's own status;
# - a round closed by its window ends with 0, a silent stderr and the trace on
#   the very standard output the command was given;
# - signals sent to the command, or to the terminal's process group, end the
#   game too;
# - under Weston, through Xwayland, the game opens its window, follows the
#   pointer and ends with 0 when closed.
#
#   launcher_displays.sh <game> <xtool> <assets folder> <cmake> <build folder>
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"

cmake_bin=$4
build_dir=$5

for tool in weston Xwayland setpriv; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (tools/install-deps.sh --test)"
done

no_window="cometfall: no window could be opened on this display; the game needs an X11 display with OpenGL (on Wayland, through Xwayland)."

prefix=$scratch/prefix
"$cmake_bin" --install "$build_dir" --prefix "$prefix" --component game >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$scratch/install.log")"
launcher=$prefix/games/cometfall
installed_game=$(realpath "$prefix/lib/games/cometfall/cometfall")
data_dir=$(realpath "$prefix/share/games/cometfall")

launcher_pid=""
weston_pid=""
weston_runtime=$scratch/runtime
weston_socket=cometfall-test
mkdir -m 700 "$weston_runtime"

stop_all() {
    stop_process "$launcher_pid"
    stop_process "$weston_pid"
    cleanup
}
trap stop_all EXIT

stop_x() {
    stop_process "$xvfb_pid"
    xvfb_pid=""
}

# Starts Weston with the given options and waits for its Wayland socket; with
# --xwayland, also for the X display its Xwayland serves, which it names in
# its log (Xwayland itself starts with the first X client). Sets weston_pid
# and xwayland_display.
start_weston() {
    XDG_RUNTIME_DIR=$weston_runtime weston --socket="$weston_socket" --idle-time=0 "$@" \
        >"$scratch/weston.log" 2>&1 &
    weston_pid=$!
    xwayland_display=""
    local with_xwayland=no
    [[ " $* " != *" --xwayland "* ]] || with_xwayland=yes
    within 20 weston_ready "$with_xwayland" ||
        fail "weston was not ready within 20 s: $(cat "$scratch/weston.log")"
}

# True once Weston's socket is there and, when $1 is yes, its log names the
# display of its Xwayland (then in xwayland_display); fails when it ended.
weston_ready() {
    running "$weston_pid" || fail "weston did not start: $(cat "$scratch/weston.log")"
    [[ -S $weston_runtime/$weston_socket ]] || return 1
    [[ $1 == yes ]] || return 0
    xwayland_display=$(grep -o -m 1 'xserver listening on display :[0-9]*' "$scratch/weston.log" |
        grep -o ':[0-9]*$') || true
    [[ -n $xwayland_display ]]
}

# Moves the outer pointer to ($1, $2) inside the game's window, wherever the
# window is now, and gives the game a tick or so to see it; true once the
# trace shows the ship there.
pointer_reaches() {
    local window_x window_y
    read -r _ _ _ window_x window_y <<<"$("$xtool_bin" geometry "$window_id")"
    DISPLAY=$host_display xdotool mousemove $((window_x + $1)) $((window_y + $2))
    wait_ticks 6
    [[ $(last_position) == "$1:$2" ]]
}

stop_weston() {
    stop_process "$weston_pid"
    weston_pid=""
}

# Runs the command to its end in a fresh folder, its stdout and stderr to
# files there, with the environment changed as `env` takes it; sets status.
run_launcher() {
    game_dir=$(mktemp -d "$scratch/run.XXXXXX")
    status=0
    (cd "$game_dir" && exec env "$@" timeout 30 "$launcher") \
        >"$game_dir/stdout" 2>"$game_dir/stderr" || status=$?
}

# Expects the command to have ended with status $2, nothing on stdout and
# exactly the line $3 on stderr; $1 names the case.
expect_one_line() {
    [[ $status -eq $2 ]] || fail "[$1] the command exits with $status, expected $2"
    [[ ! -s $game_dir/stdout ]] || fail "[$1] the command wrote on stdout"
    expect_own_line "$game_dir/stderr" "$3" \
        "[$1] stderr is \"$(cat "$game_dir/stderr")\", not exactly \"$3\" and a newline"
}

# Starts the command in the background in a fresh folder, as a terminal
# would: in a process group of its own, with Ctrl-C's signal not ignored, its
# stdout and stderr to files; the environment changed as `env` takes it. Then
# waits for the game it starts and for the game's window and first trace
# line. Sets launcher_pid, game_pid, window_id and the window's geometry.
start_launcher() {
    game_dir=$(mktemp -d "$scratch/run.XXXXXX")
    (trap - INT QUIT && cd "$game_dir" && exec env "$@" setsid "$launcher") \
        >"$game_dir/stdout" 2>"$game_dir/stderr" &
    launcher_pid=$!
    wait_for_child "$launcher_pid" "$installed_game" 20
    [[ $(ps -o pgid= -p "$launcher_pid" | tr -d ' ') == "$launcher_pid" ]] ||
        fail "the command does not lead a process group of its own"
    wait_window
}

# Waits at most $1 seconds for the command to end; sets status as wait_exit.
wait_launcher_exit() {
    wait_exit "$launcher_pid" "$1"
    status=$exit_status
    launcher_pid=""
}

# Expects the game to be gone within $2 seconds; $1 names the case.
expect_game_gone() {
    wait_until "$2" "[$1] the game still ran after the command ended" gone "$game_pid"
    game_pid=""
}

# Closes the window and expects the command to end with 0, a silent stderr,
# and a trace of position and col lines; $1 names the case.
close_and_expect_clean_end() {
    "$xtool_bin" close "$window_id" || fail "[$1] could not send the close request"
    wait_launcher_exit "$end_limit"
    [[ $status -eq 0 ]] || fail "[$1] the command ended with status $status after a close request"
    expect_game_gone "$1" "$end_limit"
    expect_no_own_words "$game_dir/stderr" "[$1] the command wrote on stderr"
    expect_trace_lines "$1"
}

# --- Displays the game cannot use -------------------------------------------
unserved=$(unserved_display)

# Case name | what serves the display.
cases=(
    "X server without OpenGL|xvfb -extension GLX"
    "X server with only 8-bit visuals|xvfb -screen 0 ${test_screen_width}x${test_screen_height}x8"
    "Wayland session without Xwayland|weston"
    "DISPLAY names no server|nothing"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name server <<<"$case"
    case $server in
        xvfb*)
            # shellcheck disable=SC2086 # the Xvfb options are words on purpose
            start_x ${server#xvfb }
            run_launcher
            stop_x
            ;;
        weston)
            start_weston --backend=headless-backend.so
            run_launcher -u DISPLAY WAYLAND_DISPLAY="$weston_socket" XDG_RUNTIME_DIR="$weston_runtime"
            stop_weston
            ;;
        nothing) run_launcher DISPLAY=":$unserved" ;;
    esac
    expect_one_line "$name" 255 "$no_window"
    note "$name: status 255 and: $(cat "$game_dir/stderr.own")"
done

# --- The game's own line stands alone --------------------------------------
start_x
mv "$data_dir/bg2.png" "$scratch/bg2.png"
run_launcher
mv "$scratch/bg2.png" "$data_dir/bg2.png"
expect_one_line "bg2.png missing" 255 "Failed to load background image!"
note "bg2.png missing: status 255 and only the game's own line"

# --- A round closed by its window --------------------------------------------
start_launcher
expect_game_in "$data_dir"
[[ $(readlink "/proc/$game_pid/fd/1") == "$game_dir/stdout" ]] ||
    fail "the game's stdout leads to $(readlink "/proc/$game_pid/fd/1"), not to the command's own"
move_pointer 123 234
wait_position 123:234 20
close_and_expect_clean_end "closed round"
expect_trace_start "closed round"
note "closed round: the game ran in its data folder on the command's stdout, ended with 0, silent"

# --- Signals -------------------------------------------------------------------
# Case name | what to signal: the command, the game, or the command's
# process group (a terminal's Ctrl-C) | the signal | the command's status.
# A desktop's Force Quit kills the process that owns the window: the game.
cases=(
    "Ctrl-C|group|INT|130"
    "TERM to the command|command|TERM|143"
    "KILL to the command|command|KILL|137"
    "Force Quit|game|KILL|137"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name target signal expected <<<"$case"
    start_launcher
    case $target in
        group) kill -s "$signal" -- "-$launcher_pid" ;;
        command) kill -s "$signal" "$launcher_pid" ;;
        game) kill -s "$signal" "$game_pid" ;;
    esac
    wait_launcher_exit "$end_limit" 2>/dev/null # without bash's report of a killed command
    [[ $status -eq $expected ]] || fail "[$name] the command ended with status $status, expected $expected"
    expect_game_gone "$name" "$end_limit"
    expect_no_own_words "$game_dir/stderr" "[$name] the command wrote on stderr"
    note "$name: the game is gone, the command ended with $status, silent"
done
stop_x

# --- Weston and Xwayland -------------------------------------------------------
# Weston runs nested in an Xvfb, which gives it a pointer: its headless
# backend has none, and Xwayland here crashes on XTEST motion without one.
# The pointer is moved on that outer X server, as a person's mouse would,
# never warped inside Xwayland: a warp over the game's hidden cursor makes
# Xwayland lock the pointer.
start_x
host_display=$DISPLAY
# Drawing on the CPU needs no GL on the outer server; Weston 12 and later
# name that with --renderer.
pixman=--use-pixman
if weston --help 2>&1 | grep -q -- '--renderer='; then
    pixman=--renderer=pixman
fi
start_weston --backend=x11-backend.so "$pixman" --width="$test_screen_width" \
    --height="$test_screen_height" --xwayland
DISPLAY=$xwayland_display
start_launcher DISPLAY="$xwayland_display" WAYLAND_DISPLAY="$weston_socket" XDG_RUNTIME_DIR="$weston_runtime"
note "under Weston: window $window_id on Xwayland's display $xwayland_display"
# The output of Weston covers the outer screen, at its origin and as large.
# Yet Weston's X11 backend passes the outer pointer on as relative motion, the
# difference from the last place it saw there, so Weston's own pointer starts
# wherever Weston put it (the output's middle or its corner, by the order of
# its start-up) and would stay off by that much, or pinned in a corner. A move
# to one corner and then across to the other pins it against the far edges:
# from there on the pointer at (x, y) outside is at (x, y) on Xwayland's root.
DISPLAY=$host_display xdotool mousemove 0 0
DISPLAY=$host_display xdotool mousemove $((test_screen_width - 1)) $((test_screen_height - 1))
# The window manager may still be framing the window: its place is read anew,
# and the pointer moved there again, until the trace shows where it is.
for offset in "150 100" "400 300"; do
    read -r dx dy <<<"$offset"
    wait_until 20 "[Weston] the trace did not reach $dx:$dy" pointer_reaches "$dx" "$dy"
done
note "under Weston: the ship followed the pointer to 150:100 and 400:300"
close_and_expect_clean_end "Weston"
note "under Weston: closed with status 0, nothing on stderr"
stop_weston

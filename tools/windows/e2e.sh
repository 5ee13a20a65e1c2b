#!/usr/bin/env bash
# One end-to-end case of the Windows game under Wine, in its own Xvfb, with
# the end-to-end tests' library (tests/e2e/lib.sh: Xvfb, the X11 helper that
# finds, closes and captures the window, the trace helpers, the cleanup):
#   e2e.sh <xtool> <assets> <cometfall.exe> <case>
# tools/windows/test.sh runs every case and sets up Wine: WINEPREFIX (made
# once per run), WINEDEBUG=-all (so that the game's standard error holds only
# what the game writes), and WINEDLLOVERRIDES; and it builds the probe
# (tools/windows/probe.cpp), named by COMETFALL_WINDOWS_PROBE, which looks at
# the game's windows from the Windows side.
#
# The game runs under the probe, which records the exit status Windows gave
# it (tools/windows/game.sh says why Wine's own is not judged).
set -euo pipefail
exe=$(realpath "$3")
case_name=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../../tests/e2e/lib.sh
source "$(dirname "$0")/../../tests/e2e/lib.sh"
e2e_init "" "$1" "$2"
# shellcheck source-path=SCRIPTDIR source=game.sh
source "$here/game.sh"
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$here/wine.sh"
# shellcheck source-path=SCRIPTDIR source=../../tests/e2e/resizing.sh
source "$here/../../tests/e2e/resizing.sh"

# The game as a player has it: cometfall.exe beside its images in a folder,
# started there (the folder's allegro5.cfg, if any, is read from beside the
# executable).

game_folder() {
    local dir
    dir=$(make_game_dir "$@")
    cp "$exe" "$dir/cometfall.exe"
    echo "$dir"
}

# The Windows DLLs that the game's process has loaded (Wine maps them as files).
loaded_dlls() {
    grep -o '[^/]*\.dll$' "/proc/$owner_pid/maps" | tr '[:upper:]' '[:lower:]' | sort -u
}

# The shots in the column above the ship, which waits at (400, 540)
# (tools/windows/shots.py says how they are seen).
shots_now() {
    CLIENT_X=$client_x CLIENT_Y=$client_y python3 "$here/shots.py" count "$window_id" ||
        fail "could not look at the window"
}

# True when the column shows at least $1 shots.
shots_at_least() { (($(shots_now) >= $1)); }

# Presses button 1 ($1: click, or hold until the watch is over) once the
# column has been clear for 60 ticks, and watches it for $2 ticks: one shot
# must fly there, and no other (tools/windows/shots.py). A machine
# too busy to show enough frames of the flight makes the case say so and
# press again (up to five times); a flight watched closely enough with no
# shot in it fails at once.
watch_flight() {
    local press=$1 ticks=$2 try status log
    local command=(xdotool click 1)
    [[ $press == click ]] || command=(xdotool mousedown 1)
    for ((try = 1; try <= 5; try++)); do
        log="$game_dir/flight$try.log"
        status=0
        GAME_PID=$owner_pid CLIENT_X=$client_x CLIENT_Y=$client_y python3 "$here/shots.py" flight "$window_id" "$game_dir/stdout" \
            "$ticks" "${command[@]}" >"$log" || status=$?
        [[ $press == click ]] || xdotool mouseup 1
        case $status in
        0)
            note "$(tail -n 2 "$log" | tr '\n' ' ')"
            return
            ;;
        3)
            note "try $try: $(tail -n 1 "$log"); pressing again"
            ;;
        *)
            sed 's/^/    /' "$log" >&2
            fail "$(grep '^FAULT' "$log" || echo "the watch of the column failed")"
            ;;
        esac
    done
    fail "five presses, and never enough frames seen to judge a flight"
}

# The game's window shows the executable's own icon, big and small. Wine
# hands the icons a window was given on to X as _NET_WM_ICON (here 32 x 32
# and 16 x 16; a window given none gets Wine's generic icon); the probe draws
# the executable's icon resource at each size the way Wine does, and the
# pixels must be the same.
expect_own_icon() {
    local shown own size
    shown=$(xprop -id "$window_id" -f _NET_WM_ICON 32c _NET_WM_ICON | sed 's/^[^=]*= //; s/ //g')
    [[ $shown =~ ^[0-9,]+$ ]] || fail "no _NET_WM_ICON on the game's window: $shown"
    for size in 32 16; do
        own=$(cd "$game_dir" && wine "$probe" icon-pixels cometfall.exe "$size" | tr -d '\r') ||
            fail "the probe could not read the executable's icon"
        python3 - "$shown" "$own" <<'PY' || fail "the window's ${size}x$size icon is not the executable's own"
import sys
shown = [int(value) for value in sys.argv[1].split(",")]
own = [int(value) for value in sys.argv[2].split(",")]
icons, at = [], 0
while at + 2 <= len(shown):
    width, height = shown[at:at + 2]
    icons.append(shown[at:at + 2 + width * height])
    at += 2 + width * height
print("  _NET_WM_ICON:", ", ".join(f"{icon[0]}x{icon[1]}" for icon in icons))
sys.exit(0 if own in icons else 1)
PY
    done
    note "the window's icons are the executable's own: 32x32 and 16x16, the same pixels"
}

# Makes the game in game_dir draw with OpenGL when $1 is opengl (Allegro
# reads allegro5.cfg beside the executable); Direct3D is its own choice.
choose_driver() {
    if [[ $1 == opengl ]]; then
        printf '[graphics]\ndriver=opengl\n' >"$game_dir/allegro5.cfg"
    fi
}

# Plays: the window opens at 800 x 600, a real pointer motion moves the
# ship, the trace's lines end in "\n" alone, and a close request ends the
# game with 0 and nothing on standard error. With a driver named, that one
# draws (Allegro reads allegro5.cfg beside the executable), seen in the DLLs
# the process loaded: Direct3D is d3d9.dll, OpenGL is opengl32.dll without it.
case_play() {
    local driver=$1 dlls
    start_x
    game_dir=$(game_folder "${game_images[@]}")
    choose_driver "$driver"
    start_game "$game_dir"
    wait_window
    note "window $window_id: ${window_w}x${window_h} at ($client_x, $client_y) inside Wine's frame;" \
        "first trace line $(head -n 1 "$game_dir/stdout")"
    [[ "$window_w" -eq 800 && "$window_h" -eq 600 ]] ||
        fail "the window is ${window_w}x${window_h}, not 800x600"
    dlls=$(loaded_dlls)
    case $driver in
    direct3d) grep -qx d3d9.dll <<<"$dlls" || fail "no d3d9.dll in the game's process" ;;
    opengl)
        grep -qx opengl32.dll <<<"$dlls" || fail "no opengl32.dll in the game's process"
        ! grep -qx d3d9.dll <<<"$dlls" || fail "d3d9.dll was loaded: Direct3D draws, not OpenGL"
        ;;
    esac
    note "drawing with $driver"
    expect_own_icon
    move_pointer 300 400
    wait_position "300:400" 15
    move_pointer 520 210
    wait_position "520:210" 15
    note "the pointer moved the ship: 300:400, then 520:210"
    ! grep -q $'\r' "$game_dir/stdout" || fail "the trace has a carriage return"
    grep -qvE '^(-?[0-9]+:-?[0-9]+|col)$' "$game_dir/stdout" &&
        fail "the trace has a line other than x:y or col: $(grep -vE '^(-?[0-9]+:-?[0-9]+|col)$' "$game_dir/stdout" | head -n 1)"
    close_game_cleanly
    note "closed with status 0, nothing on standard error; $(position_count) trace lines"
}

# The game started, the pointer at (400, 540): the ship waits there.
open_game_at_the_column() {
    start_x
    game_dir=$(game_folder "${game_images[@]}")
    start_game "$game_dir"
    wait_window
    move_pointer 400 540
    wait_position "400:540" 15
}

# The first press of button 1 in a fresh game (mode 0): one click, one shot,
# seen in its flight.
case_mode0() {
    open_game_at_the_column
    watch_flight click 70
    close_game_cleanly
}

# Button 2 (X's button 3, the right one) cycles the weapon mode and button 1
# fires: held in mode 0, button 1 fires once at the press and no more; after
# one press of button 2 (mode 1, a shot on every pass while held) the same
# hold fills the column with a stream; three more presses of button 2 bring
# back mode 0, where a click fires a shot again.
case_buttons() {
    open_game_at_the_column
    watch_flight hold 120
    note "held in mode 0: one shot, no more"
    xdotool click 3
    xdotool mousedown 1
    wait_until 30 "no stream of shots after button 2 and a held button 1" shots_at_least 4
    xdotool mouseup 1
    note "held in mode 1: a stream of shots"
    xdotool click --repeat 3 --delay 50 3
    watch_flight click 70
    note "mode 0 again: a click fired one shot"
    close_game_cleanly
}

# Sizes the window as a drag on its edge does, to a client area of $1 x $2,
# and waits for the game to show the board at its fit there.
size_window() {
    wine "$probe" size "$1" "$2" || fail "the probe could not size the window"
    expect_board_at "$1" "$2"
    note "${1}x$2: the client area at ($client_x, $client_y) of the window"
}

# The window under openbox on a 2000 x 1600 screen, sized as Windows sizes
# it: by a drag on its edge (the probe) and by its maximise box. It opens at
# 800 x 600 with a sizing border; at 1600 x 1200, at 1600 x 1000 (bars at the
# sides) and maximised, the board fills the largest 4 : 3 rectangle of the
# client area, the bars stay black, the pointer lands on the game pixel
# under it (over a bar, on the board's edge) and the buttons still act; back
# at 800 x 600 the pointer maps one to one; the close after a resize ends
# the game with 0. $1 is the display driver, as for play.
case_resize() {
    local resizable
    start_x -screen 0 2000x1600x24
    start_wm
    game_dir=$(game_folder "${game_images[@]}")
    choose_driver "$1"
    start_game "$game_dir"
    wait_window
    [[ "$window_w" -eq 800 && "$window_h" -eq 600 ]] ||
        fail "the window opened at ${window_w}x${window_h}, not 800x600"
    expect_resizable
    read -r _ _ _ _ _ resizable < <(client_area)
    ((resizable == 1)) || fail "the window has no sizing border"

    size_window 1600 1200
    expect_pointer < <(pointer_table 1600x1200)
    note "1600x1200: the pointer lands on the game pixel under it"

    size_window 1600 1000
    expect_pointer < <(pointer_table 1600x1000)
    expect_buttons_keep_play 799 500 "399:300"
    bars_black 1600 1000 || fail "a bar is not black after the clicks"
    note "1600x1000: the board between two black bars, the pointer on it, the buttons act"

    # The maximise box: the client area is the screen beside openbox's title
    # bar, wider than 4 : 3, so bars above and below.
    wine "$probe" maximise || fail "the probe could not press the maximise box"
    wait_until 30 "the window was not maximised" window_outgrew 1600 1000
    expect_board_at "$window_w" "$window_h"
    expect_pointer <<TABLE
$board_x $board_y 0:0
$((board_x + board_w - 1)) $((board_y + board_h - 1)) 799:599
$((board_x + board_w / 2)) 0 400:0
$((board_x + board_w / 2)) $((window_h - 1)) 400:599
TABLE
    note "maximised to ${window_w}x${window_h}: the board at ${board_w}x${board_h}, the pointer on it"
    # Restored: Wine 8 gives back the 1600 x 1000 from before; Wine 10 under
    # openbox now and then keeps the maximised size less its frame, partly
    # off the screen, where X cannot read its pixels. Which size is Wine's
    # doing; a drag then sizes the window anew, and the board follows.
    wine "$probe" restore || fail "the probe could not restore the window"
    wait_until 30 "the window was not restored" window_restored
    note "restored to ${window_w}x${window_h}"
    size_window 1600 1000

    size_window 800 600
    expect_pointer < <(pointer_table 800x600)
    note "800x600: the pointer maps one to one again"

    size_window 1600 1200
    close_game_cleanly
    note "closed at 1600x1200 with status 0"
}

# Without bg2.png the game names it in one line and ends with 255 (-1).
# Standard error goes to a file: the line goes there only, and no message
# box holds the game (it ends by itself, with no window left).
case_missing_image() {
    start_x
    game_dir=$(game_folder comet2.png ship3.png)
    start_game "$game_dir"
    wait_game_exit 60
    [[ "$(cat "$game_dir/stderr")" == "Failed to load background image!" ]] ||
        fail "standard error holds \"$(cat "$game_dir/stderr")\""
    cmp -s "$game_dir/stderr" <(printf 'Failed to load background image!\n') ||
        fail "the line does not end in a lone \\n"
    [[ $game_status -eq 255 ]] || fail "the game ended with status $game_status, not 255"
    [[ -z "$(xdotool search --name '^Cometfall$' 2>/dev/null)" ]] || fail "a window of the game is left"
    note "one line on standard error, status 255, no message box"
}

# The X window of the game's message box, titled with the game's name (the
# game's own window has its executable's, "cometfall": xdotool's search
# ignores case, so each window found is checked); fails when the game ended
# without one.
box_shown() {
    local window
    for window in $(xdotool search --name '^Cometfall$' 2>/dev/null); do
        if [[ "$(xdotool getwindowname "$window" 2>/dev/null)" == Cometfall ]]; then
            box_window=$window
            return 0
        fi
    done
    running "$game_pid" || fail "the game ended without a message box"
    return 1
}

# Without bg2.png and with standard error leading nowhere (the probe starts
# the game as Explorer and the Start Menu do, with no standard streams at
# all, and ends with its status), the line shows in a message box titled
# Cometfall; the game waits for the player to close it, then ends with 255
# as ever.
case_failure_box() {
    local text
    start_x
    game_dir=$(game_folder comet2.png ship3.png)
    rm -f "$status_file"
    (cd "$game_dir" && exec wine "$probe" start "Z:$status_file" cometfall.exe) \
        >"$game_dir/stdout" 2>"$game_dir/stderr" &
    game_pid=$!
    wait_until 60 "no message box" box_shown
    text=$(wine "$probe" box | tr -d '\r') || fail "the probe found no text in the box"
    [[ $text == "Failed to load background image!" ]] || fail "the box says \"$text\""
    note "message box $box_window: \"$text\""
    running "$game_pid" || fail "the game ended with its box still open"
    "$xtool_bin" close "$box_window" || fail "could not close the box"
    wait_game_exit 60
    [[ $game_status -ne 124 ]] || fail "the game did not end within 60 s of the box closing"
    [[ $game_status -eq 255 ]] || fail "the game ended with status $game_status, not 255"
    note "box closed: the game ended with 255"
}

# `cometfall.exe | head -n 1`: head takes one line and goes; play goes on,
# and a close request still ends the game with 0 and a silent stderr.
case_head() {
    start_x
    game_dir=$(game_folder "${game_images[@]}")
    pipe_game_into_head 60
    grep -qxE '[0-9]+:[0-9]+' "$game_dir/head.out" ||
        fail "head read \"$(cat "$game_dir/head.out")\""
    note "head read $(cat "$game_dir/head.out") and went"
    expect_play_goes_on 30
    close_piped_game
    note "head gone, the game played on and closed with status 0"
}

# Standard output closed (`cometfall.exe >&-`): play goes on, closes with 0.
case_stdout_closed() {
    start_x
    game_dir=$(game_folder "${game_images[@]}")
    (cd "$game_dir" && exec "$game_bin" >&-) 2>"$game_dir/stderr" &
    game_pid=$!
    wait_window_only 60
    expect_play_goes_on 30
    close_game_cleanly
    note "stdout closed: the game played on and closed with status 0"
}

wine_on_new_screen
"case_${case_name%%:*}" "${case_name#*:}"

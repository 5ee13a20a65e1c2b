# shellcheck shell=bash
# shellcheck disable=SC2154,SC2034 # scratch, game_dir, game_pid, owner_pid: tests/e2e/lib.sh's
# The Windows game as the end-to-end scripts start it, completing
# tests/e2e/lib.sh (source this after it, once e2e_init has run): through
# Wine, under the probe (tools/windows/probe.cpp, named by
# COMETFALL_WINDOWS_PROBE), which passes the game its own standard streams and
# writes down the exit status Windows gave it.
#
# Wine gives a process that has ended a few milliseconds to leave before it
# kills it, so on a busy machine Wine's own status for a game that ended well
# may be 137. The status Windows recorded is the game's: the tests judge that.

probe=$(realpath "${COMETFALL_WINDOWS_PROBE:?the probe (tools/windows/test.sh builds it)}")
status_file="$scratch/game.status"

# The starter lib.sh runs in the game's folder (start_game and the others).
game_bin="$scratch/wine-game"
printf '#!/bin/sh\nrm -f "%s"\nexec wine "%s" run "Z:%s" ./cometfall.exe\n' \
    "$status_file" "$probe" "$status_file" >"$game_bin"
chmod +x "$game_bin"

# The game's own process is Wine's, not the starter's child: it is found by
# its name and the folder it runs in. Sets owner_pid.
find_window_owner() {
    wait_until 30 "Wine did not start the game" wine_game_found
}

wine_game_found() {
    local pid folder
    folder=$(readlink -f "$game_dir")
    for pid in $(pgrep -x cometfall.exe); do
        if [[ $(readlink -f "/proc/$pid/cwd" 2>/dev/null) == "$folder" ]]; then
            owner_pid=$pid
            return 0
        fi
    done
    running "$game_pid" || fail "the game ended before it showed a window"
    return 1
}

# The status Windows recorded; $1 is Wine's, told when there is none.
game_exit_status() {
    [[ -s $status_file ]] || fail "the probe wrote down no exit status (Wine's status: $1)"
    cat "$status_file"
}

# A window the desktop may resize keeps, under Wine, a thin frame of Wine's
# own inside its X window (2 pixels a side here, none while maximised). The
# probe tells the client area from the Windows side: its size, and its top
# left on the screen, which Wine keeps equal to X's root coordinates. Fails
# (status 1) while the two sides disagree, the client area not inside the X
# window: Wine has not yet moved its X window where Windows has it.
find_client_area() {
    local width height left top geometry x_width x_height
    read -r width height left top _ < <(client_area) || fail "the probe found no game window"
    geometry=$("$xtool_bin" geometry "$window_id") || fail "the game's window is gone"
    read -r _ x_width x_height window_x window_y <<<"$geometry"
    window_w=$width
    window_h=$height
    client_x=$((left - window_x))
    client_y=$((top - window_y))
    ((client_x >= 0 && client_y >= 0 && client_x + width <= x_width &&
        client_y + height <= x_height))
}

# True once the probe finds the game's window no longer maximised, its client
# area inside its X window (find_client_area); sets window_w and window_h.
window_restored() {
    local maximised
    read -r _ _ _ _ maximised _ < <(client_area) || fail "the probe found no game window"
    ((maximised == 0)) && find_client_area
}

# Prints the probe's line for the game's window: "<client width> <client
# height> <client left> <client top> <maximised> <resizable>".
client_area() {
    wine "$probe" window | tr -d '\r'
}

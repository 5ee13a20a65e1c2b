# shellcheck shell=bash
# The unpacked command run: moved away from its data folder, at a terminal
# (its options, and no display), and played under Xvfb; then the bare game.
# One function a job, called in order by check_package.sh once the package
# is unpacked (launcher, game, datadir).
# shellcheck disable=SC2154 # launcher and the rest are check_package.sh's and lib.sh's

# A command moved away from its data folder says so in one line.
# (With a display named, so that it gets as far as the data folder.)
check_moved_command() {
    mkdir -p "$scratch/moved/games"
    cp "$launcher" "$scratch/moved/games/"
    status=0
    (cd "$scratch" && DISPLAY=:0 timeout 10 "$scratch/moved/games/cometfall") \
        >"$scratch/moved.out" 2>"$scratch/moved.err" || status=$?
    [[ $status -eq 255 ]] || fail "a launcher without data folder exits with $status, expected 255"
    if [[ -s $scratch/moved.out || $(wc -l <"$scratch/moved.err") -ne 1 ]] ||
        ! grep -q '^cometfall: cannot enter the data folder ' "$scratch/moved.err"; then
        fail "a launcher without data folder should print one line on stderr, got: $(cat "$scratch/moved.err")"
    fi
}

# Runs the unpacked command without any display variable, with the given
# arguments; sets status and leaves its output in $scratch/term.out and .err.
run_at_terminal() {
    status=0
    (cd "$scratch" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$launcher" "$@") \
        >"$scratch/term.out" 2>"$scratch/term.err" || status=$?
}

# --help, --version, and the arguments it refuses.
check_options() {
    run_at_terminal --help
    [[ $status -eq 0 && ! -s $scratch/term.err ]] ||
        fail "--help exits with $status, stderr: $(cat "$scratch/term.err")"
    for text in 'Usage: cometfall [--help | --version]' 'arcade game' 'move the mouse' \
        'left button' 'right button' 'middle button' 'close the window' 'man 6 cometfall'; do
        grep -qF -- "$text" "$scratch/term.out" || fail "--help does not mention '$text'"
    done

    run_at_terminal --version
    [[ $status -eq 0 && ! -s $scratch/term.err ]] ||
        fail "--version exits with $status, stderr: $(cat "$scratch/term.err")"
    [[ $(cat "$scratch/term.out") == "cometfall $version" ]] ||
        fail "--version prints '$(cat "$scratch/term.out")', expected 'cometfall $version'"

    # Refused arguments | the first line expected on stderr. Status 2, nothing on
    # stdout, and the pointer to --help on the second line; the game is never
    # started (it would end with 255 here, having no display).
    refusals=(
        "--fullscreen|cometfall: unknown option '--fullscreen'"
        "-h|cometfall: unknown option '-h'"
        "level1|cometfall: unexpected argument 'level1'"
        "--help --version|cometfall: unexpected argument '--version'"
        "--version now|cometfall: unexpected argument 'now'"
    )
    for refusal in "${refusals[@]}"; do
        arguments=${refusal%%|*}
        # shellcheck disable=SC2086 # the arguments are words on purpose
        run_at_terminal $arguments
        printf '%s\n' "${refusal#*|}" "Try 'cometfall --help' for more information." >"$scratch/term.expected"
        [[ $status -eq 2 ]] || fail "[$arguments] the command exits with $status, expected 2"
        [[ ! -s $scratch/term.out ]] || fail "[$arguments] the command wrote on stdout: $(cat "$scratch/term.out")"
        cmp -s "$scratch/term.expected" "$scratch/term.err" ||
            fail "[$arguments] the command says: $(cat "$scratch/term.err")"
    done
}

check_no_display() {
    # No display variable at all: one line that says so, and the game not started.
    run_at_terminal
    [[ $status -eq 255 ]] || fail "without a display the command exits with $status, expected 255"
    [[ ! -s $scratch/term.out ]] || fail "without a display the command wrote on stdout"
    if [[ $(wc -l <"$scratch/term.err") -ne 1 ]] ||
        ! grep -q '^cometfall: no display .*DISPLAY.*WAYLAND_DISPLAY' "$scratch/term.err"; then
        fail "without a display the command should say so in one line, said: $(cat "$scratch/term.err")"
    fi
    # A Wayland session is let through to the game, which ends there as it does
    # without a window: status 255, and the command says why in one line.
    status=0
    (cd "$scratch" && env -u DISPLAY WAYLAND_DISPLAY=wayland-0 timeout 30 "$launcher") \
        >"$scratch/term.out" 2>"$scratch/term.err" || status=$?
    if [[ $status -ne 255 || -s $scratch/term.out || $(wc -l <"$scratch/term.err") -ne 1 ]] ||
        ! grep -q '^cometfall: no window could be opened' "$scratch/term.err"; then
        fail "with only WAYLAND_DISPLAY the command should end with 255 and one line, got $status: $(cat "$scratch/term.err")"
    fi
}

# A round under Xvfb, started from an empty folder that has nothing to do
# with the game.
play_round() {
    start_x
    # shellcheck disable=SC2034 # the game start_game runs
    game_bin=$launcher
    elsewhere=$(mktemp -d "$scratch/elsewhere.XXXXXX")
    start_game "$elsewhere"
    # The launcher runs the packaged game as its child, in the data folder.
    launcher_pid=$game_pid
    wait_for_child "$launcher_pid" "$game" 10
    expect_game_in "$datadir"
    wait_window
    # Two seconds of ticks (fails when the game ends or its trace stalls).
    wait_ticks 120
    # The command's own exit status and stderr are what a person sees.
    game_pid=$launcher_pid
    close_game_cleanly
    expect_trace_start "played round"
    expect_trace_lines "played round"
}

# The game itself still reads its images from the folder it runs in.
check_bare_game() {
    status=0
    (cd "$elsewhere" && timeout 30 "$game") >"$scratch/bare.out" 2>"$scratch/bare.err" || status=$?
    [[ $status -eq 255 ]] || fail "the bare game in an empty folder exits with $status, expected 255"
    expect_own_line "$scratch/bare.err" "Failed to load background image!" \
        "the bare game in an empty folder says: $(cat "$scratch/bare.err")"
}

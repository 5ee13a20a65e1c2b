#!/usr/bin/env bash
# The command `cometfall` of the unpacked portable game, as a player starts it:
#   tools/linux/cases/command.sh <unpacked folder> <xtool binary> <version>
#   - without a display, it says so in the one sentence of
#     packaging/no-display.txt and ends with status 255, starting nothing;
#   - --version names the version;
#   - started from another folder through a link to it, it runs the game in
#     its own folder, where the game finds its images, loads no Allegro or
#     libpng of the system's: the window, the trace following the pointer,
#     and a close request ending both with status 0 and nothing on stderr.
# It needs bash, ps, Xvfb and xdotool, and runs in a fresh root too
# (tools/linux/fresh-root.sh).
set -euo pipefail
tests_e2e="$(cd "$(dirname "$0")/../../../tests/e2e" && pwd)"
no_display_file="$(cd "$(dirname "$0")/../../.." && pwd)/packaging/no-display.txt"
# shellcheck source-path=SCRIPTDIR source=../../../tests/e2e/lib.sh
source "$tests_e2e/lib.sh"
unpacked=$(realpath "$1")
e2e_init "" "$2" "$unpacked"
version=$3
command_path="$unpacked/cometfall"
launcher_pid=""

# The launcher as well as the game it started, on every way out.
stop_launcher() {
    stop_process "$launcher_pid"
    cleanup
}
trap stop_launcher EXIT

# No display: the sentence, status 255, nothing on stdout.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$command_path" \
    >"$scratch/nodisplay.out" 2>"$scratch/nodisplay.err" || status=$?
[[ $status -eq 255 ]] || fail "without a display the command ends with $status, not 255"
[[ ! -s "$scratch/nodisplay.out" ]] || fail "without a display the command wrote on stdout"
[[ "$(cat "$scratch/nodisplay.err")" == "$(sed 's/[[:space:]]*$//' "$no_display_file")" ]] ||
    fail "without a display the command said: $(cat "$scratch/nodisplay.err")"
note "no display: status 255 and: $(cat "$scratch/nodisplay.err")"

[[ "$("$command_path" --version)" == "cometfall $version" ]] ||
    fail "--version says $("$command_path" --version)"
note "--version: cometfall $version"

# Through a link in another folder, started from a third one.
mkdir -p "$scratch/bin" "$scratch/elsewhere"
ln -s "$command_path" "$scratch/bin/cometfall"
start_x
game_dir="$scratch/elsewhere"
(cd "$game_dir" && exec "$scratch/bin/cometfall") >"$game_dir/stdout" 2>"$game_dir/stderr" &
launcher_pid=$!
wait_for_child "$launcher_pid" "$unpacked/cometfall.bin" 30
expect_game_in "$unpacked"
note "the command runs the game in its own folder, $unpacked"
wait_window
expect_trace_start "command"
move_pointer 400 200
wait_position 400:200 20
move_pointer 123 456
wait_position 123:456 20
expect_trace_lines "command"
note "the trace follows the pointer ($(position_count) lines)"
# Built in, not loaded: no Allegro or libpng of the system's (a GL driver may
# bring its own C++ library, so that one is not judged here).
loaded=$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$game_pid/maps" | sort -u)
! grep -E '/lib(allegro|png)[^/]*\.so' <<<"$loaded" ||
    fail "the game loaded a library it has built in"
note "no Allegro or libpng loaded ($(wc -l <<<"$loaded") shared objects mapped)"
"$xtool_bin" close "$window_id" || fail "could not send the close request"
wait_exit "$launcher_pid" 20
launcher_pid=""
game_pid=""
[[ $exit_status -eq 0 ]] || fail "the command ended with status $exit_status after a close request"
expect_no_own_words "$game_dir/stderr" "the command wrote to stderr"
note "closed: status 0, nothing on stderr"

# shellcheck shell=bash disable=SC2154 # $scratch, fail and note come from lib.sh
# The lines the GL driver and the X libraries write on standard error by
# themselves, inside the game's process, where the game cannot keep them from
# being written. These, and only these, may stand beside the game's own words,
# at any moment; every test that reads the game's (or the installed command's)
# stderr goes through the checks below, which count each one they meet and
# report the counts when the test ends. Any other line still fails the test,
# and the game's own words must still be exactly what the test expects, last.
# Sourced by lib.sh, after it has made $scratch and defined fail and note.

# The exact line | where it comes from. Both are strings of Mesa's GLX library
# (libGLX_mesa.so.0) of Debian 13, Mesa 25, which writes them itself.
allowed_driver_lines=(
    # When the X window under the drawable it is making was just taken away.
    "failed to create drawable|Mesa GLX: its drawable for a window gone"
    # When its software screen cannot be set up on an X server going away.
    "glx: failed to create drisw screen|Mesa GLX: its software screen on a server gone"
)

# True when the line $1 is one of the allowed lines, exactly.
is_driver_line() {
    local entry
    for entry in "${allowed_driver_lines[@]}"; do
        [[ $1 == "${entry%%|*}" ]] && return 0
    done
    return 1
}

# Writes to $1.own the lines of the stderr file $1 that are not allowed
# driver lines (the game's own words), and notes each allowed line it took out.
separate_driver_lines() {
    local file=$1 line
    : >"$file.own"
    echo "$file" >>"$scratch/stderr-checked"
    while IFS= read -r line || [[ -n $line ]]; do
        if is_driver_line "$line"; then
            printf '%s\n' "$line" >>"$scratch/driver-lines"
        else
            printf '%s\n' "$line" >>"$file.own"
        fi
    done <"$1"
}

# Fails with the text $2 unless the stderr file $1 holds no words of the
# game's own: nothing, or allowed driver lines only.
expect_no_own_words() {
    separate_driver_lines "$1"
    [[ ! -s $1.own ]] || fail "$2: $(cat "$1")"
}

# Fails with the text $3 unless the game's own words in the stderr file $1 are
# exactly the one line $2 and a newline, and that line is the file's last.
expect_own_line() {
    separate_driver_lines "$1"
    if ! printf '%s\n' "$2" | cmp -s - "$1.own" ||
        ! printf '%s\n' "$2" | cmp -s - <(tail -n 1 "$1"); then
        fail "$3"
    fi
}

# The number of allowed driver lines met so far.
driver_lines_seen() {
    if [[ -e $scratch/driver-lines ]]; then
        wc -l <"$scratch/driver-lines"
    else
        echo 0
    fi
}

# Reports, once stderr was checked at all, how often each allowed line was met.
report_driver_lines() {
    local entry line count checked
    [[ -e $scratch/stderr-checked ]] || return 0
    checked=$(wc -l <"$scratch/stderr-checked")
    note "driver lines on stderr, in $checked checked:"
    for entry in "${allowed_driver_lines[@]}"; do
        line=${entry%%|*}
        count=0
        [[ ! -e $scratch/driver-lines ]] || count=$(grep -cFx -e "$line" "$scratch/driver-lines" || true)
        note "  $count x \"$line\" (${entry#*|})"
    done
}

# shellcheck shell=bash
# The licence files a package carries, and the check that it carries them.

# The licence files of what a package links in, as they are found: a file of
# a pinned archive (its top folder left out), or a file of this machine's
# (a Debian package's copyright file, say), each copied as it is.
#   archive_licence NAME FILE OUT     FILE of NAME's archive (tools/deps/sources.tsv)
#   system_licence FILE OUT
archive_licence() {
    local archive
    archive=$(dep_archive "$1") || exit 1
    if ! tar -xzf "$archive" -O --wildcards --no-wildcards-match-slash "*/$2" >"$3" || [[ ! -s "$3" ]]; then
        echo "no $2 in $archive" >&2
        exit 1
    fi
}

system_licence() {
    [[ -f "$1" ]] || { echo "no $1 on this machine" >&2; exit 1; }
    cp "$1" "$2"
}

# The GCC Runtime Library Exception, under which GCC's runtime libraries are
# linked in statically, as a GCC copyright file of Debian gives it, after a
# note that says what is linked in and where the text comes from:
#   gcc_runtime_exception COPYRIGHT OUT NOTE_LINE...
gcc_runtime_exception() {
    local copyright=$1 file=$2
    shift 2
    [[ -f "$copyright" ]] || { echo "no $copyright" >&2; exit 1; }
    {
        printf '%s\n' "$@"
        echo
        sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/^requirements of the license of GCC\.$/p' "$copyright"
    } >"$file"
    grep -q 'No Weakening of GCC Copyleft' "$file" ||
        { echo "the runtime library exception was not found in $copyright" >&2; exit 1; }
}

# Whether a package's licences folder holds each named file, not empty and
# with words of its own that tell it is that licence; prints a line for each,
# and fails when any is missing or not the one named:
#   licences_present FOLDER FILE=WORDS...
licences_present() {
    local dir=$1 pair file words status=0
    shift
    for pair in "$@"; do
        file=${pair%%=*} words=${pair#*=}
        if [[ ! -s "$dir/$file" ]]; then
            echo "missing or empty: $dir/$file"
            status=1
        elif ! grep -qF -- "$words" "$dir/$file"; then
            echo "$dir/$file does not say \"$words\""
            status=1
        else
            echo "present: $file ($words)"
        fi
    done
    return $status
}

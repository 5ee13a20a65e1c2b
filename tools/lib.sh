# shellcheck shell=bash
# shellcheck disable=SC2154 # case_logs and only are the sourcing script's
# What the scripts that build and test the packages players download share
# (tools/linux, tools/windows, tools/web): the list of platforms and their
# packages (platforms.sh), the time their files carry, the one
# way their zips are written, the licence files they carry, the version the
# build was configured with and the one its source gives, a copy of the
# source as it is, and the runner of a test script's cases. Source
# it before leaving the folder the script was started in: the folder of the
# pinned archives (tools/deps/lib.sh) is resolved from there.

# shellcheck source-path=SCRIPTDIR source=deps/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/deps/lib.sh"
# shellcheck source-path=SCRIPTDIR source=platforms.sh
source "$(dirname "${BASH_SOURCE[0]}")/platforms.sh"

# Whether the folder $1 is the top of a git clone (with the history that
# source_date_epoch and copy_worktree read).
is_clone_top() {
    git -C "$1" rev-parse --is-inside-work-tree >/dev/null 2>&1 &&
        [[ $(git -C "$1" rev-parse --show-toplevel) == "$(cd "$1" && pwd -P)" ]]
}

# The time every file of a package built from the source folder $1 carries:
# SOURCE_DATE_EPOCH when set, else the last commit's time, or outside a git
# clone the changelog's latest entry's, as the Debian package takes it.
source_date_epoch() {
    if [[ -n "${SOURCE_DATE_EPOCH:-}" ]]; then
        echo "$SOURCE_DATE_EPOCH"
    elif is_clone_top "$1"; then
        git -C "$1" log -1 --format=%ct
    else
        dpkg-parsechangelog -l "$1/packaging/changelog" -STimestamp
    fi
}

# A zip that is the same bytes from the same files: the named paths under
# FOLDER (files, and folders walked), sorted by name, each with the time
# EPOCH (source_date_epoch; no earlier than 1980, where zip's times begin) and
# mode 0644, at the best compression:
#   write_zip EPOCH FOLDER ZIP PATH...
write_zip() {
    local epoch=$1 folder=$2 zip=$3
    shift 3
    python3 - "$folder" "$zip" "$epoch" "$@" <<'PYTHON'
import os, sys, time, zipfile
folder, target, epoch, paths = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
stamp = time.gmtime(max(epoch, 315532800))[:6]
names = []
for path in paths:
    if os.path.isdir(os.path.join(folder, path)):
        for top, _, files in os.walk(os.path.join(folder, path)):
            names += [os.path.relpath(os.path.join(top, f), folder) for f in files]
    else:
        names.append(os.path.normpath(path))
with zipfile.ZipFile(target + ".part", "w", zipfile.ZIP_DEFLATED) as archive:
    for name in sorted(names):
        entry = zipfile.ZipInfo(name, stamp)
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.external_attr = 0o100644 << 16
        with open(os.path.join(folder, name), "rb") as data:
            archive.writestr(entry, data.read(), compresslevel=9)
os.replace(target + ".part", target)
PYTHON
}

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

# The project's version, as CMake was configured with it in the build folder
# $1 (empty before the first configuration).
project_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt" 2>/dev/null
}

# The version the top CMakeLists.txt of the source folder $1 gives project().
cmake_version() {
    sed -n 's/^project(cometfall VERSION \([^ )]*\).*/\1/p' "$1/CMakeLists.txt"
}

# A copy of the source folder $1 as it is now, in the new folder $2: every
# file git does not ignore, committed or not, over a clone that shares $1's
# history (for the last commit's time, or to commit the copy).
copy_worktree() {
    git clone --quiet --shared --no-checkout "$1" "$2"
    (cd "$1" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' path; do
            [[ -e $path ]] && printf '%s\0' "$path"
        done | tar --null -T - -cf -) | tar -C "$2" -xf -
}

# The cases of a test script. Each runs with its output in its own log in
# `case_logs`, and only when its name matches the pattern `only` (all when
# empty); its status is the verdict, and a failure shows the log's end. A
# case is a condition, so `set -e` does not stop it: each case checks every
# step itself.
passed=0
failed=0
failed_names=()
run_case() {
    local name=$1 log="$case_logs/${1// /_}.log" start=$SECONDS
    shift
    [[ -z "${only:-}" || "$name" =~ $only ]] || return 0
    if "$@" >"$log" 2>&1; then
        passed=$((passed + 1))
        echo "PASS $name ($((SECONDS - start)) s)"
    else
        failed=$((failed + 1))
        failed_names+=("$name")
        echo "FAIL $name ($((SECONDS - start)) s)"
        tail -n 15 "$log" | sed 's/^/    /'
    fi
}

# The last line counts the cases; the script fails when any case did.
end_cases() {
    echo "$passed passed, $failed failed"
    ((failed == 0)) || { echo "failed: ${failed_names[*]}"; exit 1; }
}

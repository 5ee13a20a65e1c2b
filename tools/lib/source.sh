# shellcheck shell=bash
# What a package takes from the source it is built from: whether a folder is
# a clone's top, the time its files carry, the versions the build was
# configured with and the source gives, and a copy of the source as it is.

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

# shellcheck shell=bash
# shellcheck disable=SC2154 # root and case_logs are the sourcing script's
# What the scripts that build and test the packages players download share
# (tools/linux, tools/windows): the time their files carry, the version the
# build was configured with, and the runner of a test script's cases. Source
# it before leaving the folder the script was started in: the folder of the
# pinned archives (tools/deps/lib.sh) is resolved from there.

# shellcheck source-path=SCRIPTDIR source=deps/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/deps/lib.sh"

# The time every file of a package carries: SOURCE_DATE_EPOCH when set, else
# the last commit's time, or outside a git clone the changelog's latest
# entry's, as the Debian package takes it.
source_date_epoch() {
    if [[ -n "${SOURCE_DATE_EPOCH:-}" ]]; then
        echo "$SOURCE_DATE_EPOCH"
    elif git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
        git -C "$root" log -1 --format=%ct
    else
        dpkg-parsechangelog -l "$root/packaging/changelog" -STimestamp
    fi
}

# The project's version, as CMake was configured with it in the build folder
# $1 (empty before the first configuration).
project_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt" 2>/dev/null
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

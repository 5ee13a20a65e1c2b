#!/usr/bin/env bash
# tools/release.sh refuses, in one line on standard error and with a status
# other than 0, a tree with changes not committed and versions that disagree,
# before it starts anything; with all well it goes on to the tests:
#   release_refusals.sh SOURCE_DIR
# Each case is a throwaway clone of the source as it is now (uncommitted files
# included, committed there), in which the platforms' test commands
# (tools/platforms.tsv), the release's first steps after its checks, only note
# that they were started and fail: a release that gets past its checks stops
# there at once, and nothing is built.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
# shellcheck source-path=SCRIPTDIR source=../../tools/lib.sh
source "$(dirname "$0")/../../tools/lib.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cometfall-release-refusals.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Commits in a throwaway clone, under a name of its own and no address.
commit_all() {
    git -C "$1" add -A
    GIT_AUTHOR_NAME="release test" GIT_AUTHOR_EMAIL="" \
        GIT_COMMITTER_NAME="release test" GIT_COMMITTER_EMAIL="" \
        git -C "$1" -c user.useConfigOnly=false commit --quiet -m "$2"
}

# The source as it is, every file git does not ignore, committed in a clone
# whose test commands are the stand-ins above.
base="$scratch/base"
copy_worktree "$source_dir" "$base"
mapfile -t test_commands < <(platform_names | while read -r name; do platform_field "$name" test; done)
for script in "${test_commands[@]}"; do
    # shellcheck disable=SC2016 # the stand-in expands the variable itself
    printf '#!/bin/sh\necho %s >>"$RELEASE_TEST_STARTED"\nexit 3\n' "$script" >"$base/$script"
done
commit_all "$base" "The test commands only say that they were started"

version=$(cmake_version "$base")
[[ -n "$version" ]] || fail "no version in CMakeLists.txt"
other=99.0.0

# What each case changes in its clone.
edit_tracked() { echo "# more" >>"$1/README.md"; }
add_untracked() { echo "notes" >"$1/notes.txt"; }
set_cmake() { sed -i "s/^project(cometfall VERSION [^ )]*/project(cometfall VERSION $other/" "$1/CMakeLists.txt"; }
set_changelog() { sed -i "1s/^cometfall ([^)]*)/cometfall ($other)/" "$1/packaging/changelog"; }
set_appstream() {
    sed -i "s|<releases>|<releases>\n    <release version=\"$other\" date=\"2027-01-01\"/>|" \
        "$1/packaging/cometfall.metainfo.xml"
}
bump_all() {
    set_cmake "$1"
    set_changelog "$1"
    set_appstream "$1"
}

# name | the edits | committed (yes/no) | the one line expected on stderr (a
# bash pattern); "tests" for a release that passes its checks.
cases=(
    "a tracked file changed|edit_tracked|no|*the tree has uncommitted changes*"
    "an untracked file|add_untracked|no|*the tree has uncommitted changes*"
    "a change staged|edit_tracked stage|no|*the tree has uncommitted changes*"
    "CMake's version|set_cmake|yes|*the changelog says $version but CMake says $other"
    "the changelog's version|set_changelog|yes|*the changelog says $other but CMake says $version"
    "the AppStream file's version|set_appstream|yes|*the AppStream file's newest release is $other but CMake says $version"
    "every version, the same|bump_all|yes|tests"
)

run_one() {
    local name=$1 edits=$2 committed=$3 expected=$4 clone status=0 lines last edit
    clone="$scratch/${name//[^a-zA-Z]/_}"
    git clone --quiet --shared "$base" "$clone"
    for edit in $edits; do
        if [[ $edit == stage ]]; then git -C "$clone" add -A; else "$edit" "$clone"; fi
    done
    [[ $committed == no ]] || commit_all "$clone" "$name"
    mkdir -p "$clone.tmp"
    : >"$clone.started"
    RELEASE_TEST_STARTED="$clone.started" TMPDIR="$clone.tmp" COMETFALL_RELEASE_SKIP_TESTS="" \
        "$clone/tools/release.sh" >"$clone.out" 2>"$clone.err" || status=$?
    lines=$(wc -l <"$clone.err")
    last=$(tail -n 1 "$clone.err")
    ((status != 0)) || fail "$name: status 0"
    [[ -z "$(ls -A "$clone.tmp")" ]] || fail "$name: the scratch folder was left behind: $(ls -A "$clone.tmp")"
    [[ ! -e "$clone/build/release/$version" && ! -e "$clone/build/release/$other" ]] ||
        fail "$name: a release folder was written"
    if [[ $expected == tests ]]; then
        [[ "$(cat "$clone.started")" == "${test_commands[0]}" ]] ||
            fail "$name: the test commands started were '$(cat "$clone.started")', not ${test_commands[0]} alone"
        [[ $last == *"tests failed"*"nothing was released"* ]] || fail "$name: the last line is '$last'"
    else
        [[ ! -s "$clone.started" ]] || fail "$name: a test command started: $(cat "$clone.started")"
        ((lines == 1)) || fail "$name: $lines lines on stderr: $(cat "$clone.err")"
        # shellcheck disable=SC2053 # the expected line is a pattern
        [[ $last == $expected ]] || fail "$name: the line is '$last', not like '$expected'"
        [[ ! -s "$clone.out" ]] || fail "$name: printed on stdout: $(cat "$clone.out")"
    fi
    echo "ok: $name (status $status): $last"
}

for entry in "${cases[@]}"; do
    IFS='|' read -r name edits committed expected <<<"$entry"
    run_one "$name" "$edits" "$committed" "$expected"
done

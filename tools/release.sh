#!/usr/bin/env bash
# Makes a release: every package players download, built and tested from a
# clean clone of the current commit:
#   tools/release.sh
# writes build/release/<version>/ in the tree it is run from:
#   the packages of every platform, as tools/platforms.tsv names them
#   cometfall-<version>-release-notes.txt        the changelog's entry for <version>
#   SHA256SUMS                                   the SHA-256 of each of the files above
#
# It refuses, with one line on standard error and status 1, when the tree has
# changes that are not committed (untracked files included), or when the
# versions written in the project disagree: CMake's project version, the
# changelog's top entry and the AppStream file's newest release.
#
# The commit is cloned into a scratch folder (removed on every way out), so
# that nothing uncommitted or ignored leaks in. There each platform's test
# command runs, as .ci/run runs them (tools/platforms.tsv); they build the
# packages they test. Only when all of them pass is each platform's build
# command run (after the tests, it finds nothing to change), its packages
# taken and the folder written, in place of any earlier one of that version.
# The packages are reproducible, so a release made twice from the same commit
# is the same bytes.
#
# COMETFALL_DEPS_DIR names the folder of the pinned source archives, as for
# the platforms' builds (tools/deps/lib.sh); the archives are downloaded
# otherwise.
#
# For developers only: COMETFALL_RELEASE_SKIP_TESTS=1 leaves the test
# commands out and only builds the packages, to see quickly that a second
# release of a commit already released is the same bytes. What it writes has
# not been tested and is never to be published.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$root/tools/lib.sh"
cd "$root"

refuse() {
    echo "tools/release.sh: $*" >&2
    exit 1
}

# The versions written in the project, each read from its own file (CMake's
# by cmake_version).
changelog_version() {
    dpkg-parsechangelog -l packaging/changelog -SVersion
}

# The newest of the releases the AppStream file lists.
appstream_version() {
    grep -o '<release [^>]*version="[^"]*"' packaging/cometfall.metainfo.xml |
        sed 's/.*version="\([^"]*\)"/\1/' | sort -V | tail -n 1
}

# Prints the version when all three agree; refuses otherwise.
agreed_version() {
    local cmake changelog appstream
    cmake=$(cmake_version .)
    changelog=$(changelog_version)
    appstream=$(appstream_version)
    [[ -n "$cmake" ]] || refuse "no version found in CMakeLists.txt's project()"
    [[ "$changelog" == "$cmake" ]] ||
        refuse "the changelog says ${changelog:-no version} but CMake says $cmake"
    [[ "$appstream" == "$cmake" ]] ||
        refuse "the AppStream file's newest release is ${appstream:-missing} but CMake says $cmake"
    echo "$cmake"
}

# The changelog's entry for the version: from its first line to its sign-off.
release_notes() {
    awk -v version="$1" '
        /^[^ ]/ { inside = index($0, "cometfall (" version ") ") == 1 }
        inside { print }
        inside && /^ -- / { exit }' packaging/changelog
}

step_start=$SECONDS
step() {
    echo "== $* ($((SECONDS - step_start)) s so far)"
}

# Runs a step in the clean clone with its output in a log kept in the
# release's logs folder; a failure shows the log's end and stops the release.
run_in_clone() {
    local name=$1 log="$logs/$1.log" start=$SECONDS
    shift
    step "$name"
    if (cd "$clone" && "$@") >"$log" 2>&1; then
        echo "   passed in $((SECONDS - start)) s (log: $log)"
        times+=("$name: $((SECONDS - start)) s")
    else
        tail -n 30 "$log" | sed 's/^/    /' >&2
        refuse "$name failed in $((SECONDS - start)) s, so nothing was released (log: $log)"
    fi
}

main() {
    [[ -z "$(git status --porcelain --untracked-files=normal)" ]] ||
        refuse "the tree has uncommitted changes: commit or remove them first (git status)"
    local version commit target
    version=$(agreed_version)
    commit=$(git rev-parse HEAD)
    target="$root/build/release/$version"
    logs="$root/build/release/logs"
    rm -rf "$logs"
    mkdir -p "$logs"

    scratch=$(mktemp -d "${TMPDIR:-/tmp}/cometfall-release.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    trap 'exit 143' TERM INT HUP
    clone="$scratch/cometfall"
    step "cloning $commit (version $version)"
    git clone --quiet --shared --no-checkout "$root" "$clone"
    git -C "$clone" checkout --quiet --detach "$commit"

    times=()
    local platforms name
    mapfile -t platforms < <(platform_names)
    if [[ -z "${COMETFALL_RELEASE_SKIP_TESTS:-}" ]]; then
        for name in "${platforms[@]}"; do
            run_in_clone "$name-tests" bash -c "$(platform_field "$name" test)"
        done
    else
        echo "COMETFALL_RELEASE_SKIP_TESTS is set: the packages are NOT tested; never publish them" >&2
    fi
    # The platforms' builds again: after their tests, they find nothing to
    # change and leave the tested packages as they are.
    for name in "${platforms[@]}"; do
        run_in_clone "$name-build" bash -c "$(platform_field "$name" build)"
    done

    step "writing $target"
    local folder="$scratch/release" built package
    mkdir -p "$folder"
    for name in "${platforms[@]}"; do
        built="$clone/$(platform_field "$name" folder)"
        while IFS= read -r package; do
            # A * in the name stands for what the build decides.
            compgen -G "$built/$package" >/dev/null || refuse "the $name build left no $package"
            # shellcheck disable=SC2086 # the * expands
            cp "$built"/$package "$folder/"
        done < <(platform_packages "$name" "$version")
    done
    (cd "$clone" && release_notes "$version") >"$folder/cometfall-$version-release-notes.txt"
    [[ -s "$folder/cometfall-$version-release-notes.txt" ]] ||
        refuse "the changelog has no entry for $version"
    (cd "$folder" && export LC_ALL=C && sha256sum -- * >"$scratch/SHA256SUMS" && mv "$scratch/SHA256SUMS" .)
    chmod 0644 "$folder"/*
    # The packages' time, from the commit released (the tree may have moved on).
    TZ=UTC touch -d "@$(source_date_epoch "$clone")" "$folder"/*
    rm -rf "$target"
    mkdir -p "${target%/*}"
    cp -a "$folder" "$target.part"
    mv "$target.part" "$target"

    echo "Released $version ($commit) in $target:"
    (cd "$target" && cat SHA256SUMS)
    printf '  %s\n' "${times[@]}"
    echo "The release took $((SECONDS - step_start)) s."
}

main "$@"

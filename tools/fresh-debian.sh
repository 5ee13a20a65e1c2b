#!/usr/bin/env bash
# Proves the README's test command on a fresh machine: builds a minimal root
# of a Debian release with debootstrap, from the archive this machine already
# uses, clones this repository's current commit into it and runs
# tools/test.sh there as root, as a new user would. Ends with PASS or FAIL.
#
#   tools/fresh-debian.sh [--keep DIR] [--ci] RELEASE
#
# With --ci it runs the whole of .ci/run instead (the Windows build under Wine
# and the browser build in Chromium too), with the pinned source archives
# beside the clone as CI has them: the folder COMETFALL_DEPS_DIR names
# (../shared/deps from this repository by default), bound read-only.
#
# RELEASE is bookworm (12), trixie (13) or testing. By default the root lives
# in a scratch folder under ${TMPDIR:-/var/tmp} and is removed at the end.
# With --keep DIR the root is made in DIR and kept; a later run with the same
# DIR reuses it (skipping debootstrap, but no longer proving a fresh machine)
# with a new clone. Needs root, debootstrap and about 3 GB of disk. The log
# goes to build/fresh-debian/ in this repository.
set -euo pipefail

usage() {
    echo "usage: $0 [--keep DIR] [--ci] bookworm|12|trixie|13|testing" >&2
    exit 2
}

keep=
command=tools/test.sh
while [[ $# -gt 1 ]]; do
    case $1 in
    --keep) keep=$2; shift 2 ;;
    --ci) command=.ci/run; shift ;;
    *) usage ;;
    esac
done
[[ $# -eq 1 ]] || usage
# shellcheck source-path=SCRIPTDIR source=debian-root.sh
source "$(dirname "$0")/debian-root.sh"
debian_release "$1" || usage
need_root_tools

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
mkdir -p "$repo/build/fresh-debian"
log=$repo/build/fresh-debian/$release-$(date -u +%Y%m%dT%H%M%SZ).log
exec > >(tee "$log") 2>&1

find_archives

if [[ -n $keep ]]; then
    mkdir -p "$keep"
    root=$(cd "$keep" && pwd)
else
    root=$(mktemp -d "${TMPDIR:-/var/tmp}/fresh-debian-$release.XXXXXX")
fi
trap root_cleanup EXIT
trap 'exit 130' INT TERM

stage_start=$SECONDS
stage() { # prints how long the stage that just ended took
    echo "== $1: $((SECONDS - stage_start)) s"
    stage_start=$SECONDS
}

echo "== Debian $release from $mirror into $root, $command at $commit"
if [[ -e $root/.fresh-debian-$release ]]; then
    echo "== reusing the kept root (not a fresh machine)"
else
    # git: a new user has it, having cloned the repository with it.
    debootstrap --variant=minbase --include=git,ca-certificates "$release" "$root" "$mirror"
    touch "$root/.fresh-debian-$release"
    stage debootstrap
fi

prepare_root

# The committed work only: a clone of this commit, whatever the worktree holds.
rm -rf "$root/root/cometfall"
git clone --quiet --no-hardlinks "$repo" "$root/root/cometfall"
git -C "$root/root/cometfall" checkout --quiet --detach "$commit"
if [[ $command == .ci/run ]]; then
    deps=$(cd "${COMETFALL_DEPS_DIR:-$repo/../shared/deps}" && pwd)
    mount_in_root root/shared/deps --bind -o ro "$deps"
fi

status=0
in_root CI=true /bin/bash -c "cd /root/cometfall && $command" 2>&1 |
    while IFS= read -r line; do
        # The first line of the build ends the package installation (and cmake's
        # configuration, whose output tools/test.sh hides).
        if [[ -z ${building:-} && $line =~ ^\[\ *[0-9]+%\] ]]; then
            building=1
            echo "== package install+configure: $((SECONDS - stage_start)) s"
            echo "$((SECONDS - stage_start))" >"$root/tmp/install-seconds"
        fi
        printf '%s\n' "$line"
    done || status=$?
install_seconds=$(cat "$root/tmp/install-seconds" 2>/dev/null || echo 0)
echo "== build+tests: $((SECONDS - stage_start - install_seconds)) s"
echo "== $command exited with $status; test summaries:"
grep -E '^[0-9]+% tests passed|^[0-9]+ passed|passed, [0-9]+ failed' "$log" || echo "(none)"
exit "$status"

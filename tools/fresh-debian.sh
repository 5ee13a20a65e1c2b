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
case $1 in
12 | bookworm) release=bookworm ;;
13 | trixie) release=trixie ;;
testing) release=testing ;;
*) usage ;;
esac

[[ $(id -u) -eq 0 ]] || { echo "$0: debootstrap and chroot need root" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "$0: debootstrap is not installed" >&2; exit 2; }

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
mkdir -p "$repo/build/fresh-debian"
log=$repo/build/fresh-debian/$release-$(date -u +%Y%m%dT%H%M%SZ).log
exec > >(tee "$log") 2>&1

# The archive this machine installs from: the first URI that is not the
# security archive, in deb822 .sources files or one-line sources.list.
archive_uris() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -e $file ]] || continue
        # One stanza per paragraph; print "URI SUITES" for each.
        awk 'BEGIN { RS = ""; FS = "\n" }
            { uri = suites = ""
              for (i = 1; i <= NF; i++) {
                  if ($i ~ /^URIs:/) { split($i, f, " "); uri = f[2] }
                  if ($i ~ /^Suites:/) { sub(/^Suites: */, "", $i); suites = $i }
              }
              if (uri != "") print uri, suites }' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -e $file ]] || continue
        awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++; print $i, $(i + 1) }' "$file"
    done
}
mirror=$(archive_uris | awk '$0 !~ /-security/ && $1 ~ /^https?:/ { print $1; exit }')
security=$(archive_uris | awk '$0 ~ /-security/ && $1 ~ /^https?:/ { print $1; exit }')
[[ -n $mirror ]] || { echo "$0: found no Debian archive in /etc/apt" >&2; exit 2; }

if [[ -n $keep ]]; then
    mkdir -p "$keep"
    root=$(cd "$keep" && pwd)
else
    root=$(mktemp -d "${TMPDIR:-/var/tmp}/fresh-debian-$release.XXXXXX")
fi
mounted=() # mount points inside the root, in the order they were mounted

# shellcheck disable=SC2317 # (this and cleanup run from the EXIT trap)
# Ends whatever still runs inside the root (Xvfb, a test), by process id.
stop_processes_in_root() {
    local link pid
    for link in /proc/[0-9]*/root; do
        pid=${link#/proc/}
        pid=${pid%/root}
        [[ $(readlink "$link" 2>/dev/null) == "$root" ]] && kill -KILL "$pid" 2>/dev/null
    done
    return 0
}

# shellcheck disable=SC2317
cleanup() {
    local status=$? i
    trap - EXIT INT TERM
    stop_processes_in_root
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" ||
            echo "could not unmount ${mounted[i]}"
    done
    if [[ -z $keep ]]; then
        # Never remove while anything is still mounted below the root: a
        # bound /dev would go with it.
        if findmnt -rno TARGET | grep -q "^$root/"; then
            echo "left $root in place: something is still mounted there"
        else
            rm -rf --one-file-system "$root"
        fi
    fi
    echo "log: $log"
    if [[ $status -eq 0 ]]; then echo PASS; else echo FAIL; fi
    exit "$status"
}
trap cleanup EXIT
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

{
    echo "deb $mirror $release main"
    if [[ $release != testing ]]; then
        echo "deb $mirror $release-updates main"
        [[ -z $security ]] || echo "deb $security $release-security main"
    fi
} >"$root/etc/apt/sources.list"
# No init system runs in the root: packages must not start services there.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

mount_in_root() { # TARGET then mount's own arguments
    local target=$root/$1
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
}
mount_in_root proc -t proc proc
mount_in_root sys -t sysfs sysfs
mount_in_root dev --bind /dev
mount_in_root dev/pts --bind /dev/pts
mount_in_root dev/shm -t tmpfs -o mode=1777 tmpfs
mount_in_root tmp -t tmpfs -o mode=1777 tmpfs
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The certificate authorities this machine adds to Debian's (a network proxy's,
# say) belong to the machine, as a new one here has them: npm and git reach
# their servers through them.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    chroot "$root" update-ca-certificates >/dev/null
fi

# The committed work only: a clone of this commit, whatever the worktree holds.
rm -rf "$root/root/cometfall"
git clone --quiet --no-hardlinks "$repo" "$root/root/cometfall"
git -C "$root/root/cometfall" checkout --quiet --detach "$commit"
if [[ $command == .ci/run ]]; then
    deps=$(cd "${COMETFALL_DEPS_DIR:-$repo/../shared/deps}" && pwd)
    mount_in_root root/shared/deps --bind -o ro "$deps"
fi

status=0
# Node takes its own list of authorities unless told of the system's, as
# this machine tells it.
node_certificates=()
[[ -z ${NODE_EXTRA_CA_CERTS:-} ]] || node_certificates=(NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)
chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 "${node_certificates[@]}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    CI=true /bin/bash -c "cd /root/cometfall && $command" 2>&1 |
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

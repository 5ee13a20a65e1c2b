# shellcheck shell=bash
# A minimal root of a Debian release, for the tests that must run where
# nothing of this machine's is installed (tools/fresh-debian.sh,
# tools/linux/fresh-root.sh): the release named on the command line, the
# archive this machine installs from, what a chroot needs mounted, and the
# cleanup that ends whatever still runs there, unmounts and removes the root.
# A script sources it, then calls debian_release, sets `root` (and `keep` to
# leave it in place), traps root_cleanup on EXIT, runs debootstrap, then
# prepare_root, then in_root for each command.

# Sets `release` from what the user named: bookworm (12), trixie (13) or
# testing; fails for anything else.
debian_release() {
    case $1 in
    12 | bookworm) release=bookworm ;;
    13 | trixie) release=trixie ;;
    testing) release=testing ;;
    *) return 1 ;;
    esac
}

# Fails with a sentence unless this runs as root with debootstrap at hand.
need_root_tools() {
    [[ $(id -u) -eq 0 ]] || { echo "$0: debootstrap and chroot need root" >&2; exit 2; }
    command -v debootstrap >/dev/null || { echo "$0: debootstrap is not installed" >&2; exit 2; }
}

# "URI SUITES" of each archive this machine installs from, in deb822 .sources
# files or one-line sources.list.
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

# Sets `mirror` (the first archive that is not the security one) and
# `security` (empty when there is none).
find_archives() {
    mirror=$(archive_uris | awk '$0 !~ /-security/ && $1 ~ /^https?:/ { print $1; exit }')
    security=$(archive_uris | awk '$0 ~ /-security/ && $1 ~ /^https?:/ { print $1; exit }')
    [[ -n $mirror ]] || { echo "$0: found no Debian archive in /etc/apt" >&2; exit 2; }
}

mounted=() # mount points inside the root, in the order they were mounted

mount_in_root() { # TARGET then mount's own arguments
    local target=$root/$1
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
}

# shellcheck disable=SC2317 # (this and root_cleanup run from the EXIT trap)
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

# shellcheck disable=SC2317,SC2154 # (`log` is the sourcing script's)
root_cleanup() {
    local status=$? i
    trap - EXIT INT TERM
    stop_processes_in_root
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" ||
            echo "could not unmount ${mounted[i]}"
    done
    if [[ -z ${keep:-} && -n ${root:-} ]]; then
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

# The root made ready for chroot: the archive with its updates and security
# archives, no services started, what a chroot needs mounted, the name
# servers, and the certificate authorities this machine adds to Debian's (a
# network proxy's, say), which belong to the machine as a new one here has
# them.
prepare_root() {
    {
        echo "deb $mirror $release main"
        if [[ $release != testing ]]; then
            echo "deb $mirror $release-updates main"
            [[ -z $security ]] || echo "deb $security $release-security main"
        fi
    } >"$root/etc/apt/sources.list"
    # A Release file carries an end of validity, which a machine whose clock
    # runs past its archive's date finds expired; this is a test root.
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99no-valid-until"
    # No init system runs in the root: packages must not start services there.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    mount_in_root proc -t proc proc
    mount_in_root sys -t sysfs sysfs
    mount_in_root dev --bind /dev
    mount_in_root dev/pts --bind /dev/pts
    mount_in_root dev/shm -t tmpfs -o mode=1777 tmpfs
    mount_in_root tmp -t tmpfs -o mode=1777 tmpfs
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    if [[ -x $root/usr/sbin/update-ca-certificates ]] &&
        compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
        cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
        chroot "$root" update-ca-certificates >/dev/null
    fi
}

# Runs a command in the root with a clean environment (the variables given
# first, as env takes them). Node takes its own list of authorities unless
# told of the system's, as this machine tells it.
in_root() {
    local node=()
    [[ -z ${NODE_EXTRA_CA_CERTS:-} ]] || node=(NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)
    chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 "${node[@]}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

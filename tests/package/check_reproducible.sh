#!/usr/bin/env bash
# Builds the Debian package twice from two copies of the source and expects
# the same file, byte for byte. The two builds differ in all that must not
# matter: the folders (the second build folder lies inside its source, the
# first beside it), the umask (022, 002), the locale (C, then another one
# installed), the time zone, the moment, and SOURCE_DATE_EPOCH, unset in the
# first build, so that it comes from the last commit (or, outside a git clone,
# the changelog), and set to that time in the second. Each build is a Release
# build of the game alone, without a compiler cache, then CPack.
#
#   check_reproducible.sh SOURCE_DIR CMAKE CPACK
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../../tools/lib.sh
source "$(dirname "$0")/../../tools/lib.sh"

source_dir=$(realpath "$1")
cmake=$2
cpack=$3

scratch=$(mktemp -d "${TMPDIR:-/tmp}/cometfall-reproducible.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in dpkg-deb dpkg-parsechangelog ar cmp; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (tools/install-deps.sh --test)"
done

# The time the package should carry when SOURCE_DATE_EPOCH is not set.
epoch=$(unset SOURCE_DATE_EPOCH && source_date_epoch "$source_dir")

# The source with what a build would see of it: in a git clone, every file
# git does not ignore as it is now, and the history, for the last commit's
# time.
copy_source() {
    local to=$1
    if is_clone_top "$source_dir"; then
        copy_worktree "$source_dir" "$to"
        [[ $(git -C "$to" rev-parse HEAD) == "$(git -C "$source_dir" rev-parse HEAD)" ]] ||
            fail "the copy in $to is not at the source's last commit"
    else
        mkdir -p "$to"
        tar -C "$source_dir" --exclude=./build -cf - . | tar -C "$to" -xf -
    fi
}

# A locale other than C for the second build.
other_locale=$(locale -a 2>/dev/null | grep -Evx 'C|POSIX' | head -n 1 || true)
[[ -n $other_locale ]] || fail "no locale other than C is installed"

# build NAME SOURCE BUILD UMASK LOCALE TZ [SOURCE_DATE_EPOCH]: copies the
# source, builds the package and leaves it as $scratch/NAME.deb.
build() {
    local name=$1 source=$2 build=$3 mask=$4 locale=$5 zone=$6 date=${7-} start
    copy_source "$source"
    start=$SECONDS
    (
        umask "$mask"
        export LC_ALL=$locale TZ=$zone
        unset CMAKE_CXX_COMPILER_LAUNCHER SOURCE_DATE_EPOCH
        [[ -z $date ]] || export SOURCE_DATE_EPOCH=$date
        "$cmake" -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCOMETFALL_TESTS=OFF \
            -DCMAKE_CXX_COMPILER_LAUNCHER= >"$scratch/$name.log" 2>&1 &&
            "$cmake" --build "$build" -j "$(nproc)" --target cometfall >>"$scratch/$name.log" 2>&1 &&
            "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/$name.out" \
                >>"$scratch/$name.log" 2>&1
    ) || {
        cat "$scratch/$name.log" >&2
        fail "build $name failed"
    }
    local debs=("$scratch/$name.out"/*.deb)
    [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "build $name made no single package: ${debs[*]}"
    cp "${debs[0]}" "$scratch/$name.deb"
    echo "build $name: umask $mask, LC_ALL=$locale, TZ=$zone," \
        "SOURCE_DATE_EPOCH ${date:-unset}, $((SECONDS - start)) s, $(basename "${debs[0]}")"
}

build first "$scratch/a/src" "$scratch/a/build" 022 C UTC
second_source=$scratch/elsewhere/cometfall-source
build second "$second_source" "$second_source/build/release" 002 "$other_locale" XST-13 "$epoch"

if ! cmp -s "$scratch/first.deb" "$scratch/second.deb"; then
    echo "The two packages differ. Archive members (ar tv):" >&2
    diff <(ar tv "$scratch/first.deb") <(ar tv "$scratch/second.deb") >&2 || true
    echo "Contents (dpkg-deb -c):" >&2
    diff <(dpkg-deb -c "$scratch/first.deb") <(dpkg-deb -c "$scratch/second.deb") >&2 || true
    echo "Files (control and data, unpacked):" >&2
    dpkg-deb -R "$scratch/first.deb" "$scratch/first.root"
    dpkg-deb -R "$scratch/second.deb" "$scratch/second.root"
    diff -r "$scratch/first.root" "$scratch/second.root" >&2 || true
    echo "First differing bytes (cmp -l: offset, octal bytes):" >&2
    cmp -l "$scratch/first.deb" "$scratch/second.deb" 2>&1 | head -n 20 >&2 || true
    fail "the package is not reproducible"
fi

# The same, and every file in it stamped with the last commit's time (or
# the changelog's).
stamp=$(date -u -d "@$epoch" '+%F %T')
dpkg-deb --fsys-tarfile "$scratch/first.deb" | TZ=UTC tar -tv --full-time >"$scratch/first.contents"
awk -v stamp="$stamp" '$4 " " $5 != stamp { print; bad = 1 } END { exit bad }' \
    "$scratch/first.contents" >"$scratch/unstamped" ||
    fail "files not stamped $stamp UTC: $(cat "$scratch/unstamped")"
echo "the two packages are identical: $(stat -c %s "$scratch/first.deb") bytes, stamped $stamp UTC"

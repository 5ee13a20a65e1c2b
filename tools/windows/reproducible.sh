#!/usr/bin/env bash
# Builds the Windows game twice more from two copies of the source and
# expects the same zip, executable and installer as build/windows holds, byte
# for byte. The builds differ in what must not matter: the folders (the
# second build folder lies inside its source, the first beside it), the umask
# (022, 002), the time zone, the moment, and SOURCE_DATE_EPOCH, unset in the
# first build so that it comes from the last commit, and set to that time in
# the second. Both take the cross-built Allegro from the same cache: it is an
# input of the build, pinned by its archive's hash.
#   tools/windows/reproducible.sh   (after tools/windows/build.sh)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cometfall-windows-reproducible.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Every file git does not ignore, as it is now, and the history for the last
# commit's time.
copy_source() {
    local to=$1
    git clone --quiet --shared --no-checkout "$source_dir" "$to"
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' path; do
            [[ -e $path ]] && printf '%s\0' "$path"
        done | tar --null -T - -cf -) | tar -C "$to" -xf -
}

epoch=$(git -C "$source_dir" log -1 --format=%ct)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$source_dir/build/windows/game/CMakeCache.txt")
[[ -n "$version" ]] || fail "build first: tools/windows/build.sh"
name="cometfall-$version-win64"

copy_source "$scratch/one/src"
copy_source "$scratch/two/source tree"
(umask 022 && cd "$scratch/one/src" && env -u SOURCE_DATE_EPOCH TZ=UTC \
    COMETFALL_WINDOWS_OUT="$scratch/one/out" COMETFALL_WINDOWS_TESTS=OFF \
    tools/windows/build.sh >"$scratch/one.log" 2>&1) || { tail -n 30 "$scratch/one.log"; fail "the first build failed"; }
sleep 1
(umask 002 && cd "$scratch/two/source tree" && SOURCE_DATE_EPOCH=$epoch TZ=America/New_York \
    COMETFALL_WINDOWS_OUT="build/other" COMETFALL_WINDOWS_TESTS=OFF \
    tools/windows/build.sh >"$scratch/two.log" 2>&1) || { tail -n 30 "$scratch/two.log"; fail "the second build failed"; }

status=0
for file in "$name.zip" "stage/$name/cometfall.exe" "$name-setup.exe"; do
    for other in "$scratch/one/out" "$scratch/two/source tree/build/other"; do
        if cmp "$source_dir/build/windows/$file" "$other/$file"; then
            echo "same: $file (${other#"$scratch"/})"
        else
            echo "differs: $file (${other#"$scratch"/})"
            status=1
        fi
    done
done
exit $status

#!/usr/bin/env bash
# Builds the portable Linux game twice more from two copies of the source and
# expects the same tarball as build/linux holds, byte for byte. The builds
# differ in what must not matter: the folders (the second build folder lies
# inside its source, the first beside it), the umask (022, 002), the time
# zone, the moment, and SOURCE_DATE_EPOCH, unset in the first build so that
# it comes from the last commit, and set to that time in the second. Both
# take the static libraries from the same cache: they are an input of the
# build, pinned by their archives' hashes.
#   tools/linux/reproducible.sh   (after tools/linux/build.sh)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cometfall-linux-reproducible.XXXXXX")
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
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$source_dir/build/linux/game/CMakeCache.txt")
[[ -n "$version" ]] || fail "build first: tools/linux/build.sh"
name="cometfall-$version-linux-x86_64.tar.gz"

copy_source "$scratch/one/src"
copy_source "$scratch/two/source tree"
(umask 022 && cd "$scratch/one/src" && env -u SOURCE_DATE_EPOCH TZ=UTC \
    COMETFALL_LINUX_OUT="$scratch/one/out" \
    tools/linux/build.sh >"$scratch/one.log" 2>&1) || { tail -n 30 "$scratch/one.log"; fail "the first build failed"; }
(umask 002 && cd "$scratch/two/source tree" && SOURCE_DATE_EPOCH=$epoch TZ=America/New_York \
    COMETFALL_LINUX_OUT="build/other" \
    tools/linux/build.sh >"$scratch/two.log" 2>&1) || { tail -n 30 "$scratch/two.log"; fail "the second build failed"; }

status=0
for other in "$scratch/one/out" "$scratch/two/source tree/build/other"; do
    if cmp "$source_dir/build/linux/$name" "$other/$name"; then
        echo "same: $name (${other#"$scratch"/})"
    else
        echo "differs: $name (${other#"$scratch"/})"
        status=1
    fi
done
exit $status

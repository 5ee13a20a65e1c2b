#!/usr/bin/env bash
# Builds a platform's packages twice more from two copies of the source and
# expects the same files as the last build holds, byte for byte:
#   tools/reproducible.sh PLATFORM FILE...   (after tools/PLATFORM/build.sh)
# with each FILE named inside build/PLATFORM. The builds differ in what must
# not matter: the folders (the second build folder lies inside its source,
# the first beside it), the umask (022, 002), the time zone, the moment, and
# SOURCE_DATE_EPOCH, unset in the first build so that it comes from the last
# commit, and set to that time in the second. Both take the libraries built
# from source from the same cache: they are an input of the build, pinned by
# their archives' hashes. The environment reaches both builds as it is.
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 PLATFORM FILE..." >&2; exit 2; }
platform=$1
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$source_dir/tools/lib.sh"
out_variable="COMETFALL_${platform^^}_OUT"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cometfall-$platform-reproducible.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

epoch=$(git -C "$source_dir" log -1 --format=%ct)
copy_worktree "$source_dir" "$scratch/one/src"
copy_worktree "$source_dir" "$scratch/two/source tree"
(umask 022 && cd "$scratch/one/src" && export "$out_variable=$scratch/one/out" &&
    env -u SOURCE_DATE_EPOCH TZ=UTC "tools/$platform/build.sh" >"$scratch/one.log" 2>&1) ||
    { tail -n 30 "$scratch/one.log"; fail "the first build failed"; }
(umask 002 && cd "$scratch/two/source tree" && export "$out_variable=build/other" &&
    SOURCE_DATE_EPOCH=$epoch TZ=America/New_York "tools/$platform/build.sh" >"$scratch/two.log" 2>&1) ||
    { tail -n 30 "$scratch/two.log"; fail "the second build failed"; }

status=0
for file in "$@"; do
    [[ -f "$source_dir/build/$platform/$file" ]] || fail "build first: tools/$platform/build.sh ($file)"
    for other in "$scratch/one/out" "$scratch/two/source tree/build/other"; do
        if cmp "$source_dir/build/$platform/$file" "$other/$file"; then
            echo "same: $file (${other#"$scratch"/})"
        else
            echo "differs: $file (${other#"$scratch"/})"
            status=1
        fi
    done
done
exit $status

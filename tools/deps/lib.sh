# shellcheck shell=bash
# Sourced by the Windows, browser and portable Linux builds (and tools/lib.sh):
# the pinned source archives of sources.tsv, checked and unpacked, and a cache
# for what is built from them.
#
#   dep_field NAME FIELD     version, file, url or sha256 of NAME
#   dep_unpack NAME DIR      the archive, checked, unpacked into DIR (its top folder dropped)
#   dep_cache_dir KEY...     a folder outside the clone for what is built from
#                            the archives, named by a hash of the KEYs
#   dep_cached NAME BUILD KEY...
#                            the prefix BUILD installs into, built once and
#                            kept in the cache (below)
#
# The archive comes from $COMETFALL_DEPS_DIR when that is set, and is
# downloaded from its URL otherwise. Its SHA-256 is checked before anything is
# unpacked; a missing archive or a wrong hash is one line on standard error
# naming the file, and the calling script ends with status 1.

deps_list="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/sources.tsv"
# A relative folder means the one it names from where the script was
# started: a script that changes folder sources this first, and the scripts
# it starts take the folder as it is resolved here.
if [[ -n "${COMETFALL_DEPS_DIR:-}" && "$COMETFALL_DEPS_DIR" != /* ]]; then
    COMETFALL_DEPS_DIR="$PWD/$COMETFALL_DEPS_DIR"
    export COMETFALL_DEPS_DIR
fi

dep_fail() {
    echo "$1" >&2
    exit 1
}

dep_field() {
    local name=$1 field=$2 column
    case "$field" in
    version) column=2 ;;
    file) column=3 ;;
    url) column=4 ;;
    sha256) column=5 ;;
    *) dep_fail "dep_field: no field '$field'" ;;
    esac
    local value
    value=$(awk -F'\t' -v name="$name" -v column="$column" \
        '!/^#/ && $1 == name { print $column }' "$deps_list")
    [[ -n "$value" ]] || dep_fail "$deps_list: no dependency named '$name'"
    printf '%s\n' "$value"
}

# Prints the path of NAME's archive, checked against its hash: the one in
# $COMETFALL_DEPS_DIR, or a download kept under the cache.
dep_archive() {
    local name=$1 file url sha256 path
    file=$(dep_field "$name" file) || exit 1
    url=$(dep_field "$name" url) || exit 1
    sha256=$(dep_field "$name" sha256) || exit 1
    if [[ -n "${COMETFALL_DEPS_DIR:-}" ]]; then
        path="$COMETFALL_DEPS_DIR/$file"
        [[ -f "$path" ]] || dep_fail "Missing source archive: $path"
    else
        path="$(dep_cache_root)/archives/$file"
        if [[ ! -f "$path" ]]; then
            mkdir -p "${path%/*}"
            echo "Downloading $url" >&2
            curl -fsL --retry 2 -o "$path.part" "$url" ||
                { rm -f "$path.part"; dep_fail "Could not download $file from $url"; }
            mv "$path.part" "$path"
        fi
    fi
    local actual
    actual=$(sha256sum "$path" | cut -d' ' -f1)
    [[ "$actual" == "$sha256" ]] ||
        dep_fail "Wrong SHA-256 for $path: expected $sha256, got $actual"
    printf '%s\n' "$path"
}

dep_unpack() {
    local name=$1 dir=$2 archive
    archive=$(dep_archive "$name") || exit 1
    rm -rf "$dir"
    mkdir -p "$dir"
    tar -xzf "$archive" -C "$dir" --strip-components=1 --no-same-owner ||
        dep_fail "Could not unpack $archive"
}

dep_cache_root() {
    printf '%s\n' "${COMETFALL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/cometfall}"
}

# A cache folder for one build of the dependencies. The caller names what
# decides its contents (the archives' hashes, the toolchain's version, its own
# build script); the folder is named by their hash.
dep_cache_dir() {
    local key
    key=$(printf '%s\n' "$@" | sha256sum | cut -c1-16)
    printf '%s/%s\n' "$(dep_cache_root)" "$key"
}

# Prints the prefix of a build of libraries kept in the cache, making it
# first when it is not there. The folder is named by NAME, the KEYs (what else
# decides the contents: the compiler's version, the flags, the platform's own
# script) and the builders with the archives they pin (every file beside this
# one). BUILD is called as `BUILD WORK PREFIX`: it installs into PREFIX, a
# folder inside WORK, which it may map away from the files it builds. It runs
# beside the cache folder, and is moved into place with the marker `complete`
# only when it succeeded, so that a build killed half way leaves nothing that
# looks finished. The .pc and CMake files, which name the prefix they were
# installed in, are moved with it.
dep_cached() {
    local name=$1 build=$2 cache work start=$SECONDS
    shift 2
    cache=$(dep_cache_dir "$name" "$@" "$(cd "${deps_list%/*}" && sha256sum -- * | LC_ALL=C sort -k2)")
    if [[ ! -f "$cache/complete" ]]; then
        work="$cache.part.$$"
        # shellcheck disable=SC2064 # the folder as it is now
        trap "rm -rf $(printf '%q' "$work")" EXIT
        rm -rf "$work"
        mkdir -p "$work/prefix/include" "$work/prefix/lib"
        "$build" "$work" "$work/prefix"
        echo "deps: built in $((SECONDS - start)) s" >&2
        rm -rf "$cache.new"
        mkdir -p "$cache.new"
        mv "$work/prefix" "$cache.new/prefix"
        find "$cache.new/prefix/lib" \( -name '*.pc' -o -name '*.cmake' \) \
            -exec sed -i "s|$work/prefix|$cache/prefix|g" {} +
        touch "$cache.new/complete"
        rm -rf "$cache" "$work"
        mv "$cache.new" "$cache"
    fi
    printf '%s\n' "$cache/prefix"
}

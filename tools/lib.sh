# shellcheck shell=bash
# What the scripts that build and test the packages players download share
# (tools/linux, tools/windows, tools/web, tools/release.sh), one file a job:
#   tools/deps/lib.sh      the pinned source archives and the cache of what
#                          is built from them
#   tools/platforms.sh     the list of platforms and their packages
#   tools/lib/source.sh    the time the packages' files carry, the versions,
#                          a copy of the source as it is
#   tools/lib/zip.sh       the one way their zips are written
#   tools/lib/licences.sh  the licence files they carry, and their check
#   tools/lib/cases.sh     the runner of a test script's cases
# Each function takes what it needs as arguments. Source this before leaving
# the folder the script was started in: the folder of the pinned archives
# (tools/deps/lib.sh) is resolved from there.

lib_dir="$(dirname "${BASH_SOURCE[0]}")"
# shellcheck source-path=SCRIPTDIR source=deps/lib.sh
source "$lib_dir/deps/lib.sh"
# shellcheck source-path=SCRIPTDIR source=platforms.sh
source "$lib_dir/platforms.sh"
# shellcheck source-path=SCRIPTDIR source=lib/source.sh
source "$lib_dir/lib/source.sh"
# shellcheck source-path=SCRIPTDIR source=lib/zip.sh
source "$lib_dir/lib/zip.sh"
# shellcheck source-path=SCRIPTDIR source=lib/licences.sh
source "$lib_dir/lib/licences.sh"
# shellcheck source-path=SCRIPTDIR source=lib/cases.sh
source "$lib_dir/lib/cases.sh"

# shellcheck shell=bash
# The list of platforms (tools/platforms.tsv), read by the scripts that build,
# test and release the packages:
#   platform_names                  the names, one a line, in the list's order
#   platform_field NAME FIELD       NAME's test, build, folder or packages
#   platform_packages NAME VERSION  NAME's package file names, one a line

platforms_list="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/platforms.tsv"

platform_names() {
    awk -F'\t' '!/^#/ && NF { print $1 }' "$platforms_list"
}

platform_field() {
    local name=$1 field=$2 column value
    case $field in
    test) column=2 ;;
    build) column=3 ;;
    folder) column=4 ;;
    packages) column=5 ;;
    *) echo "platform_field: no field '$field'" >&2; return 1 ;;
    esac
    value=$(awk -F'\t' -v name="$name" -v column="$column" \
        '!/^#/ && $1 == name { print $column }' "$platforms_list")
    [[ -n "$value" ]] || { echo "$platforms_list: no platform named '$name'" >&2; return 1; }
    printf '%s\n' "$value"
}

platform_packages() {
    local version=$2 packages file
    read -r -a packages <<<"$(platform_field "$1" packages)"
    for file in "${packages[@]}"; do
        printf '%s\n' "${file//<version>/$version}"
    done
}

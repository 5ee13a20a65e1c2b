#!/usr/bin/env bash
# The checks of the game's stderr (driver_lines.sh) on written files, without
# a display: the allowed driver lines pass anywhere beside the game's words,
# and nothing else does; the game's own line must be exact and last.
set -euo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/cometfall-driver-lines.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# A failed check returns here instead of ending the script.
fail() { return 1; }
note() { echo "  $*"; }
# shellcheck source-path=SCRIPTDIR source=driver_lines.sh
source "$(dirname "$0")/driver_lines.sh"

own="Lost the connection to the display!"
drawable="failed to create drawable"
drisw="glx: failed to create drisw screen"

# Case name | check | stderr as printf writes it | pass or fail.
cases=(
    "the one line|own line|$own\n|pass"
    "a driver line first|own line|$drisw\n$own\n|pass"
    "two driver lines first|own line|$drawable\n$drisw\n$own\n|pass"
    "a driver line after the game's words|own line|$own\n$drawable\n|fail"
    "no newline at the end|own line|$own|fail"
    "the line twice|own line|$own\n$own\n|fail"
    "another library's line|own line|Xlib: extension missing\n$own\n|fail"
    "a driver line with a trailing blank|own line|$drawable \n$own\n|fail"
    "a driver line inside a longer one|own line|libGL error: $drawable\n$own\n|fail"
    "nothing at all|own line||fail"
    "only a driver line|own line|$drawable\n|fail"
    "silent|no own words||pass"
    "only driver lines|no own words|$drawable\n$drisw\n$drawable\n|pass"
    "a word of the game's|no own words|$own\n|fail"
    "an empty line|no own words|\n|fail"
)
failures=0
for case in "${cases[@]}"; do
    IFS='|' read -r name check text expected <<<"$case"
    # shellcheck disable=SC2059 # the case's text is the format on purpose
    printf "$text" >"$scratch/stderr"
    result=fail
    case $check in
        "own line") expect_own_line "$scratch/stderr" "$own" "" && result=pass ;;
        "no own words") expect_no_own_words "$scratch/stderr" "" && result=pass ;;
    esac
    if [[ $result == "$expected" ]]; then
        echo "ok: [$check] $name: $result"
    else
        echo "FAIL: [$check] $name: $result, expected $expected"
        failures=$((failures + 1))
    fi
done

# Each allowed line met above is counted, and only those.
expected_counts=("$drawable|5" "$drisw|3")
for entry in "${expected_counts[@]}"; do
    count=$(grep -cFx -e "${entry%|*}" "$scratch/driver-lines" || true)
    [[ $count == "${entry##*|}" ]] ||
        { echo "FAIL: \"${entry%|*}\" counted $count times, expected ${entry##*|}"; failures=$((failures + 1)); }
done
[[ $(driver_lines_seen) == 8 ]] ||
    { echo "FAIL: $(driver_lines_seen) driver lines seen in all, expected 8"; failures=$((failures + 1)); }
report_driver_lines
((failures == 0))

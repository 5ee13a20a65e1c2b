#!/usr/bin/env bash
# The fixed boards drawn by the Debian build's cometfall-frames and by the
# one built as the portable game is: every picture, the trace and the lines
# printed for them the same bytes (tests/e2e/compare_frames.sh).
#   frames.sh DEBIAN_FRAMES PORTABLE_FRAMES ASSETS FOLDER
set -euo pipefail
e2e="$(dirname "$0")/../../../tests/e2e"
dir=$4
for side in debian:$1 portable:$2; do
    rm -rf "${dir:?}/${side%%:*}"
    mkdir -p "$dir/${side%%:*}"
    "$e2e/on_test_screen.sh" "${side#*:}" "$3" "$dir/${side%%:*}" >"$dir/${side%%:*}/lines.txt"
done
"$e2e/compare_frames.sh" "$dir/debian" "$dir/portable"

#!/usr/bin/env bash
# The fixed boards, drawn by cometfall-frames on Linux and by the Windows
# build under Wine with one display driver, must be the same pixels, their
# trace the same bytes, and the lines the programs print for them the same:
#   frames.sh <Linux cometfall-frames> <cometfall-frames.exe> <assets> <folder> <direct3d|opengl>
# The Linux pictures are drawn once into <folder>/linux and kept for the
# other driver; the Windows ones go to <folder>/<driver>; each side's lines
# (lines.txt, the driver's own left out) beside them. Each runs in its
# own Xvfb (xvfb-run ends it). tools/windows/test.sh sets up Wine.
set -euo pipefail
linux_tool=$1
windows_tool=$2
assets=$3
dir=$4
driver=$5
e2e="$(dirname "$0")/../../tests/e2e"

mkdir -p "$dir/linux" "$dir/$driver"
if [[ ! -s "$dir/linux/lines.txt" ]]; then
    "$e2e/on_test_screen.sh" "$linux_tool" "$assets" "$dir/linux" | grep -v '^driver ' >"$dir/linux/lines.txt"
fi
rm -f "$dir/$driver"/*
"$e2e/on_test_screen.sh" wine "$windows_tool" "$assets" "$dir/$driver" "$driver" |
    tr -d '\r' | grep -v '^driver ' >"$dir/$driver/lines.txt"
"$e2e/compare_frames.sh" "$dir/linux" "$dir/$driver"

#!/usr/bin/env bash
# The fixed boards, drawn by cometfall-frames on Linux and by the Windows
# build under Wine with one display driver, must be the same pixels, their
# trace the same bytes, and the lines the programs print for them the same:
#   frames.sh <Linux cometfall-frames> <cometfall-frames.exe> <assets> <folder> <direct3d|opengl>
# The Linux pictures are drawn once into <folder>/linux and kept for the
# other driver; the Windows ones go to <folder>/<driver>; each side's lines
# (lines.txt, the driver's own left out) beside them. Each runs in its
# own Xvfb (xvfb-run ends it). tools/windows/test.sh sets up Wine.
#
# With two more arguments, "scaled <ppm_scaled>", the Windows boards are drawn
# in a window resized as the desktop resizes it, on a 2000 x 1600 screen: at
# 1600 x 1200 each must be the Linux picture doubled by nearest neighbour,
# pixel for pixel (ppm_scaled, tests/e2e), and resized there and back to
# 800 x 600 the Linux picture again; the trace and lines the same each time
# (at 1600 x 1200 but for the pictures' own lines, of a larger picture).
set -euo pipefail
linux_tool=$1
windows_tool=$2
assets=$3
dir=$4
driver=$5
scaled=${6:-}
ppm_scaled=${7:-}
e2e="$(dirname "$0")/../../tests/e2e"
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$(dirname "$0")/wine.sh"

# Draws the Windows boards into <folder>/$1, in a window of the sizes $2 (none:
# 800 x 600).
draw_windows() {
    local out="$dir/$1" screen=("$e2e/on_test_screen.sh")
    mkdir -p "$out"
    rm -f "$out"/*
    [[ -z $2 ]] || screen=(xvfb-run -a -s "-screen 0 2000x1600x24 -nolisten tcp")
    wine_on_new_screen
    "${screen[@]}" wine "$windows_tool" "$assets" "$out" "$driver" ${2:+"$2"} |
        tr -d '\r' | grep -v '^driver ' >"$out/lines.txt"
}

mkdir -p "$dir/linux"
if [[ ! -s "$dir/linux/lines.txt" ]]; then
    "$e2e/on_test_screen.sh" "$linux_tool" "$assets" "$dir/linux" | grep -v '^driver ' >"$dir/linux/lines.txt"
fi
if [[ $scaled != scaled ]]; then
    draw_windows "$driver" ""
    exec "$e2e/compare_frames.sh" "$dir/linux" "$dir/$driver"
fi

draw_windows "$driver-double" 1600x1200
compgen -G "$dir/linux/*.ppm" >/dev/null || { echo "no boards drawn on Linux"; exit 1; }
different=0
for picture in "$dir/linux"/*.ppm; do
    name=${picture##*/}
    if "$ppm_scaled" "$picture" "$dir/$driver-double/$name" 2; then
        echo "doubled: $name"
    else
        echo "not doubled: $name"
        different=1
    fi
done
cmp "$dir/linux/trace.txt" "$dir/$driver-double/trace.txt" || different=1
# The same lines but for each board's picture, which is another size.
board_names() { awk '$1 == "board" { print $1, $2; next } { print }' "$1"; }
diff <(board_names "$dir/linux/lines.txt") <(board_names "$dir/$driver-double/lines.txt") ||
    different=1
echo "at 1600x1200: $(grep -c '^board ' "$dir/linux/lines.txt") boards, trace and lines compared"
draw_windows "$driver-back" 1600x1200,800x600
echo "back at 800x600:"
"$e2e/compare_frames.sh" "$dir/linux" "$dir/$driver-back" || different=1
((different == 0))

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
on_test_screen="$(dirname "$0")/../../tests/e2e/on_test_screen.sh"

# The number of pixels that differ between two PPM pictures of one size.
count_different() {
    python3 - "$1" "$2" <<'PY'
import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
if len(a) != len(b):
    print("sizes differ:", len(a), len(b))
else:
    start = a.index(b"255\n") + 4
    print(sum(a[i:i + 3] != b[i:i + 3] for i in range(start, len(a), 3)))
PY
}

mkdir -p "$dir/linux" "$dir/$driver"
if [[ ! -s "$dir/linux/lines.txt" ]]; then
    "$on_test_screen" "$linux_tool" "$assets" "$dir/linux" | grep -v '^driver ' >"$dir/linux/lines.txt"
fi
rm -f "$dir/$driver"/*
"$on_test_screen" wine "$windows_tool" "$assets" "$dir/$driver" "$driver" |
    tr -d '\r' | grep -v '^driver ' >"$dir/$driver/lines.txt"
different=0
for picture in "$dir/linux"/*.ppm; do
    name=${picture##*/}
    if [[ ! -f "$dir/$driver/$name" ]]; then
        echo "missing: $name"
        different=1
    elif ! cmp -s "$picture" "$dir/$driver/$name"; then
        echo "differs: $name: $(count_different "$picture" "$dir/$driver/$name") pixels"
        different=1
    else
        echo "same: $name"
    fi
done
cmp "$dir/linux/trace.txt" "$dir/$driver/trace.txt" || different=1
echo "trace: $(wc -l <"$dir/linux/trace.txt") lines compared"
diff "$dir/linux/lines.txt" "$dir/$driver/lines.txt" || different=1
echo "lines: $(grep -c '^board ' "$dir/linux/lines.txt") boards compared"
((different == 0))

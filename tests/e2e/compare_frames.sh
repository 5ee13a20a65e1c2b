#!/usr/bin/env bash
# Compares the fixed boards that cometfall-frames drew into two folders, each
# with its pictures (*.ppm), its trace (trace.txt) and the lines it printed
# (lines.txt): every picture of the first must be in the second with the same
# pixels, the two traces and the two sets of lines the same bytes.
#   compare_frames.sh EXPECTED ACTUAL
# Prints each picture's verdict (and how many pixels differ) and what it
# compared; ends with status 1 when anything differed or nothing was drawn.
set -euo pipefail
expected=$1
actual=$2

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

compgen -G "$expected/*.ppm" >/dev/null || { echo "no boards drawn in $expected"; exit 1; }
different=0
for picture in "$expected"/*.ppm; do
    name=${picture##*/}
    if [[ ! -f "$actual/$name" ]]; then
        echo "missing: $name"
        different=1
    elif ! cmp -s "$picture" "$actual/$name"; then
        echo "differs: $name: $(count_different "$picture" "$actual/$name") pixels"
        different=1
    else
        echo "same: $name"
    fi
done
cmp "$expected/trace.txt" "$actual/trace.txt" || different=1
echo "trace: $(wc -l <"$expected/trace.txt") lines compared"
diff "$expected/lines.txt" "$actual/lines.txt" || different=1
echo "lines: $(grep -c '^board ' "$expected/lines.txt") boards compared"
((different == 0))

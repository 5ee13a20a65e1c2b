#!/usr/bin/env bash
# One GoogleTest program under Wine (in Xvfb: Allegro's system driver opens
# no window here, but the drawing tests' one does). It passed when GoogleTest
# says all of its tests passed: Wine's exit status alone proves nothing.
#   unit.sh PROGRAM.exe     (tools/windows/test.sh sets up Wine)
set -uo pipefail
output=$("$(dirname "$0")/../../tests/e2e/on_test_screen.sh" wine "$1" 2>&1)
echo "$output"
grep -q '^\[  PASSED  \] [0-9]* test' <<<"$output" && ! grep -q '^\[  FAILED  \]' <<<"$output"

#!/usr/bin/env bash
# The batched frame matches the per-call drawing pixel for pixel on the back
# buffer of a real window: runs the frame-match test program under Xvfb.
#   frame_match.sh <cometfall> <xtool> <assets> <shell_frame_match_window_test>
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"

start_x
"$4" || fail "the frame drawn in a real window differs from the per-call drawing"

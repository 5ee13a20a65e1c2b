#!/usr/bin/env bash
# Runs a command on a virtual X display of its own with the tests' screen
# (lib.sh), through xvfb-run, which ends the server with the command: for a
# program that needs only a display, not the end-to-end session.
#   on_test_screen.sh <command> [arguments...]
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
exec xvfb-run -a -s "${test_screen[*]} -nolisten tcp" "$@"

#!/usr/bin/env bash
# Checks and unpacks one pinned source archive: tools/deps/fetch.sh NAME DIR.
# (The builds source lib.sh; this is the same by hand.)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[[ $# -eq 2 ]] || dep_fail "usage: $0 NAME DIR"
dep_unpack "$1" "$2"

#!/usr/bin/env bash
# Serves the browser build on this machine only, and prints the address:
#
#   tools/web/serve.sh [PORT]      (8000 unless given; Ctrl-C stops it)
#
# The page must come over HTTP: opened as a file, the browser refuses to load
# its .wasm and .data. Build it first with tools/web/build.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."

site=build/web/site
port=${1:-8000}
if [[ ! -f "$site/index.html" ]]; then
    echo "No page in $site: build it with tools/web/build.sh" >&2
    exit 1
fi
echo "Cometfall: http://127.0.0.1:$port/"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"

#!/usr/bin/env bash
# Writes the page's service worker (tools/web/sw.js) into a built site, named
# after the build: the SHA-256 of each file it keeps and, made of those and
# the worker's own code, the build's name, which names its cache. tools/web/build.sh runs it; run it
# again on a site whose files changed:
#
#   tools/web/worker.sh SITE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
site=${1:?usage: worker.sh SITE}

# The files the worker keeps, the page first: everything the page loads to
# play, and its manifest. Not the icons, which only a browser putting the
# game on a home screen fetches, online, and keeps (they would weigh a third
# of a first visit), nor the licences, which are only read, online.
files=(index.html cometfall.js cometfall.wasm cometfall.data manifest.webmanifest)

# The worker's own code is part of the build: a new worker never shares a
# cache with an old one.
sums=$(cd "$site" && sha256sum -- "${files[@]}")
build=$({ printf '%s\n' "$sums"; sha256sum <"$here/sw.js"; } | sha256sum | cut -c1-16)
list=$(printf '%s\n' "$sums" | awk '{ printf "%s\n    \"%s\": \"%s\"", (NR > 1 ? "," : "{"), $2, $1 } END { print "\n}" }')
awk -v build="$build" -v list="$list" '
    { gsub(/@BUILD@/, build); if (index($0, "{/* @FILES@ */}")) sub(/\{\/\* @FILES@ \*\/\}/, list) }
    { print }' "$here/sw.js" >"$site/sw.js"
if ! grep -q "const build = \"$build\";" "$site/sw.js" || ! grep -q "\"index.html\": \"" "$site/sw.js"; then
    echo "worker.sh: the build's name or its files did not reach sw.js" >&2
    exit 1
fi

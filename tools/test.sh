#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in a normal
# build, and in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh --test
jobs=$(nproc)

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCOMETFALL_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
# Everything again under the sanitizers, the real window included; this build
# leaves out only what cannot apply under the sanitizers (see docs/testing.md).
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

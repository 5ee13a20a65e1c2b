#!/usr/bin/env bash
# Builds the fuzzer (cometfall-fuzz: clang's libFuzzer with the address and
# undefined-behaviour sanitizers) through CMake in its own build folder, and
# runs it. Installs clang first if it is missing.
#
#   tools/fuzz/run.sh [SECONDS]     fuzz for SECONDS (default 60)
#
# Environment:
#   FUZZ_BUILD_DIR   the build folder, where the working corpus, the logs and
#                    any crash go too (default build/fuzz)
#   FUZZ_JOBS        fuzzing processes side by side (default 1)
#   FUZZ_MERGE=1     afterwards, merge what the run found into
#                    tools/fuzz/corpus, keeping only inputs that add coverage
#
# The saved corpus in tools/fuzz/corpus seeds every run and is replayed by
# the test suite (cometfall-fuzz-replay). A violation aborts the target; its
# input is written to $FUZZ_BUILD_DIR/artifacts/ and the script fails.
# Replay one with: $FUZZ_BUILD_DIR/tools/fuzz/cometfall-fuzz ARTIFACT
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build/fuzz}
jobs=${FUZZ_JOBS:-1}

tools/install-deps.sh --fuzz

mkdir -p "$build/corpus" "$build/artifacts"
build=$(cd "$build" && pwd)
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCOMETFALL_FUZZ=ON -DCOMETFALL_TESTS=OFF >/dev/null
cmake --build "$build" --target cometfall-fuzz -j "$(nproc)"
fuzzer="$build/tools/fuzz/cometfall-fuzz"

echo "Fuzzing for $seconds s with $jobs job(s)"
options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/artifacts/")
if [[ $jobs -gt 1 ]]; then
    options+=(-jobs="$jobs" -workers="$jobs") # each job logs to fuzz-N.log
fi
status=0
(cd "$build" && "$fuzzer" "${options[@]}" corpus "$root/tools/fuzz/corpus") || status=$?

if [[ "${FUZZ_MERGE:-0}" == 1 && $status -eq 0 ]]; then
    echo "Merging new inputs into tools/fuzz/corpus"
    "$fuzzer" -merge=1 "$root/tools/fuzz/corpus" "$build/corpus"
fi
exit $status

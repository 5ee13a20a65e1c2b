#!/usr/bin/env bash
# Builds the fuzz target with clang's libFuzzer and the address and
# undefined-behaviour sanitizers, straight from the sources, and runs it.
#
#   tools/fuzz/run.sh [SECONDS]     fuzz for SECONDS (default 60)
#
# Environment:
#   FUZZ_BUILD_DIR   where the binary, the working corpus, the logs and any
#                    crash go (default build/fuzz)
#   FUZZ_JOBS        fuzzing processes side by side (default 1)
#   FUZZ_MERGE=1     afterwards, merge what the run found into
#                    tools/fuzz/corpus, keeping only inputs that add coverage
#
# The saved corpus in tools/fuzz/corpus seeds every run and is replayed by
# the test suite (cometfall-fuzz-replay). A violation aborts the target; its
# input is written to $FUZZ_BUILD_DIR/artifacts/ and the script fails.
# Replay one with: $FUZZ_BUILD_DIR/cometfall-fuzz ARTIFACT
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build/fuzz}
jobs=${FUZZ_JOBS:-1}
mkdir -p "$build/corpus" "$build/artifacts"
build=$(cd "$build" && pwd)

# The game's code carries libFuzzer's coverage counters (without its
# comparison tracing, which would cost more than the game itself); the
# simulator's checks and the harness only the sanitizers, so that the fuzzer
# steers by the game's branches and the checks run at full speed.
mapfile -t game_sources < <(find src -name '*.cpp' ! -path src/shell/main.cpp | sort)
game_sources+=(tools/sim/reference.cpp)
harness_sources=(tools/sim/sim.cpp tools/fuzz/fuzz_events.cpp)
# shellcheck disable=SC2207 # pkg-config prints several words on purpose
allegro_cflags=($(pkg-config --cflags allegro-5 allegro_image-5 allegro_primitives-5))
# shellcheck disable=SC2207
allegro_libs=($(pkg-config --libs allegro-5 allegro_image-5 allegro_primitives-5))
common=(-std=c++20 -O1 -g -Wall -Wextra -Wpedantic -fno-sanitize-recover=all
    -fno-omit-frame-pointer -Isrc -Itools/sim "${allegro_cflags[@]}")

echo "Building $build/cometfall-fuzz"
mkdir -p "$build/obj"
objects=()
for source in "${game_sources[@]}" "${harness_sources[@]}"; do
    object="$build/obj/$(echo "$source" | tr / _).o"
    sanitizers=-fsanitize=address,undefined
    [[ " ${game_sources[*]} " == *" $source "* ]] && sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-coverage=trace-cmp"
    # shellcheck disable=SC2086 # $sanitizers is one or two options
    clang++ "${common[@]}" $sanitizers -c "$source" -o "$object"
    objects+=("$object")
done
clang++ -fsanitize=fuzzer,address,undefined "${objects[@]}" "${allegro_libs[@]}" \
    -o "$build/cometfall-fuzz"

echo "Fuzzing for $seconds s with $jobs job(s)"
options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/artifacts/")
if [[ $jobs -gt 1 ]]; then
    options+=(-jobs="$jobs" -workers="$jobs") # each job logs to fuzz-N.log
fi
status=0
(cd "$build" && ./cometfall-fuzz "${options[@]}" corpus "$root/tools/fuzz/corpus") || status=$?

if [[ "${FUZZ_MERGE:-0}" == 1 && $status -eq 0 ]]; then
    echo "Merging new inputs into tools/fuzz/corpus"
    "$build/cometfall-fuzz" -merge=1 "$root/tools/fuzz/corpus" "$build/corpus"
fi
exit $status

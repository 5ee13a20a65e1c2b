#!/usr/bin/env bash
# Runs one test command again and again on a busy machine, to show that it
# holds there: beside busy loops (sha256sum of /dev/zero, each keeping a core
# busy), it runs the command the given number of times, one run after the
# other, and prints each run's result and time, then how many passed and the
# median time. The loops start before the first run and are ended by their
# process ids after the last, or on any way out.
#
#   tools/bench/under_load.sh [--runs N] [--loops N] [--logs DIR] -- COMMAND...
#
# 20 runs and 2 loops by default (--loops 0 when the load comes from
# elsewhere). Each run's output goes to DIR/run-<n>.log (a scratch folder,
# removed at the end, by default). Ends with status 0 when every run passed.
#
#   tools/bench/under_load.sh -- ctest --test-dir build/sanitize -R '^e2e_lost_display$'
set -euo pipefail

runs=20
loops=2
logs=
while [[ $# -gt 0 ]]; do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --loops) loops=$2; shift 2 ;;
    --logs) logs=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
    esac
done
if [[ $# -eq 0 ]]; then
    echo "usage: $0 [--runs N] [--loops N] [--logs DIR] -- COMMAND..." >&2
    exit 2
fi

loop_pids=()
scratch=
cleanup() {
    local pid
    for pid in "${loop_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    [[ -z $scratch ]] || rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

if [[ -z $logs ]]; then
    scratch=$(mktemp -d)
    logs=$scratch
fi
mkdir -p "$logs"

for ((i = 0; i < loops; i++)); do
    sha256sum /dev/zero &
    loop_pids+=($!)
done

passed=0
times=()
for ((run = 1; run <= runs; run++)); do
    start=$(date +%s%N)
    status=0
    "$@" >"$logs/run-$run.log" 2>&1 </dev/null || status=$?
    ms=$((($(date +%s%N) - start) / 1000000))
    times+=("$ms")
    load=$(cut -d ' ' -f 1 /proc/loadavg)
    if [[ $status -eq 0 ]]; then
        passed=$((passed + 1))
        echo "run $run: passed in $ms ms (load $load)"
    else
        echo "run $run: FAILED with status $status in $ms ms (load $load); log: $logs/run-$run.log"
        tail -n 20 "$logs/run-$run.log" | sed 's/^/    /'
    fi
done

median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }')
echo "$passed of $runs passed, busy loops: $loops; median $median ms"
[[ $passed -eq $runs ]]

#!/usr/bin/env bash
# Runs every fuzz target of the fuzz preset for SECONDS from its seeds, JOBS targets at a time
# (default: one per processor), and prints each target's executions and coverage. RUNS ends a
# target earlier, after that many executions, so that a campaign gives the fast targets their
# count without holding every target for the slowest one's time. New inputs go to
# build/fuzz/corpus/<target>, findings to build/fuzz/findings/<target>; the exit status is 1 when a
# target found something. RUNS=0 with SECONDS 0 runs each target once over its seeds (and what an
# earlier campaign left in its corpus) and stops: the replay of the test command.
#   cmake --preset fuzz && cmake --build --preset fuzz && fuzz/run-all.sh 600
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:?usage: run-all.sh SECONDS}"
bin="build/fuzz/bin"
jobs="${JOBS:-$(nproc)}"
runs="${RUNS:--1}"
export seconds bin runs
# Scratch folders in memory: the job targets save each file safely, with a sync, and on a disk the
# syncs took nine tenths of their time.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

run_one() {
    local target="$1"
    local corpus="build/fuzz/corpus/$target" findings="build/fuzz/findings/$target"
    local log="build/fuzz/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    local status=0
    "$bin/$target" -max_total_time="$seconds" -runs="$runs" -rss_limit_mb=2048 -timeout=25 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "fuzz/seeds/$target" \
        > "$log" 2>&1 || status=$?
    local runs cov
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
    cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)"
    printf '%-32s %12s runs %8s edges%s\n' "$target" "${runs:-?}" "${cov:-?}" \
        "$([ "$status" -eq 0 ] || echo "  FOUND: see $log")"
    return "$status"
}
export -f run_one

targets=()
for source in fuzz/*Fuzz.cpp; do
    target="$(basename "$source" .cpp)"
    [ -x "$bin/$target" ] || { echo "missing $bin/$target: build the fuzz preset" >&2; exit 2; }
    targets+=("$target")
done
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}' || exit 1

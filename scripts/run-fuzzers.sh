#!/bin/sh
# Runs every fuzz harness of a build made with -DZENTAVOR_BUILD_FUZZ=ON for a given time,
# a few at a time and at low priority, each on its own corpus started from the seeds in
# tests/data/fuzz/<harness>/. Prints executions and findings per harness; a harness that
# finds something leaves its input (crash-*, leak-*, timeout-*) in <build>/fuzz-runs/.
#
#   scripts/run-fuzzers.sh [build-dir] [seconds-each] [how-many-at-once] [harness...]
#
# Naming harnesses runs only those; the summary covers every log in the runs folder.
set -u
build=${1:-build-fuzz}
seconds=${2:-600}
jobs=${3:-3}
[ $# -gt 3 ] && shift 3 || set --
only="$*"
root=$(cd "$(dirname "$0")/.." && pwd)
runs="$build/fuzz-runs"
mkdir -p "$runs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

run_one() {
    name=$1
    corpus="$runs/$name.corpus"
    mkdir -p "$corpus"
    (cd "$runs" && nice -n 10 "../fuzz/$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$name-" \
        "$name.corpus" "$root/tests/data/fuzz/$name" > "$name.log" 2>&1)
    echo $? > "$runs/$name.status"
}

# At most $jobs harnesses at once; the next starts as soon as one ends.
pids=""
for path in "$build"/fuzz/fuzz_*; do
    [ -f "$path" ] && [ -x "$path" ] || continue
    if [ -n "$only" ]; then
        case " $only " in *" $(basename "$path") "*) ;; *) continue ;; esac
    fi
    while :; do
        alive=""
        for pid in $pids; do
            kill -0 "$pid" 2>/dev/null && alive="$alive $pid"
        done
        pids=$alive
        [ "$(echo $pids | wc -w)" -lt "$jobs" ] && break
        sleep 5
    done
    run_one "$(basename "$path")" &
    pids="$pids $!"
done
wait

failed=0
for log in "$runs"/*.log; do
    name=$(basename "$log" .log)
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    status=$(cat "$runs/$name.status" 2>/dev/null || echo '?')
    findings=$(ls "$runs" | grep -c "^$name-" || true)
    printf '%-26s %12s executions  exit %s  findings %s\n' "$name" "${execs:-?}" "$status" "$findings"
    [ "$status" = 0 ] || failed=1
done
exit $failed

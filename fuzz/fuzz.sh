#!/usr/bin/env bash
# Fuzzes one target at low priority (so that a build beside it keeps its cores), then merges the
# inputs that found something new into the kept corpus, fuzz/corpus/<target>/.
#   fuzz/fuzz.sh BUILD_FUZZ_DIR TARGET [libFuzzer options, e.g. -runs=1000000 -max_total_time=600]
# The last line tells the run's executions, seconds and coverage (libFuzzer's "cov:", edges). A
# crash, leak, sanitizer report or hang leaves its input under fuzz/artifacts/ and fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="$2"
bin="$(cd "$1" && pwd)/fuzz/parvix_fuzz_$target"
shift 2
corpus="$root/fuzz/corpus/$target"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$corpus" "$root/fuzz/artifacts" "$work/new"

# libzip is built without frame pointers: the frame that tests/lsan.supp names (its one known
# leak) shows only with the slow unwinder, which costs the most on every allocation; ten frames
# reach it. The other targets never call into libzip and keep the fast one.
if [ "$target" = inputset ]; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:-fast_unwind_on_malloc=0:malloc_context_size=10}"
fi
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}"

# The hover target's inputs are cheap and set many coverage features: the fuzzer's own bookkeeping
# of rare features (its entropic schedule) took half its time, five times the executions without.
extra=()
if [ "$target" = hover ]; then
  extra=(-entropic=0)
fi

start=$(date +%s)
status=0
nice -n 15 "$bin" -print_final_stats=1 -timeout=30 -artifact_prefix="$root/fuzz/artifacts/$target-" \
  "${extra[@]}" "$@" "$work/new" "$corpus" >"$work/log" 2>&1 || status=$?
seconds=$(($(date +%s) - start))
"$bin" -merge=1 "$corpus" "$work/new" >"$work/merge.log" 2>&1 || true

runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$work/log")
cov=$(grep -oE "cov: [0-9]+" "$work/log" | tail -1 | cut -d' ' -f2 || true)
if [ "$status" -ne 0 ]; then
  grep -E "ERROR|SUMMARY|Test unit written" "$work/log" >&2 || tail -20 "$work/log" >&2
fi
echo "$target: ${runs:-0} executions in ${seconds} s, cov ${cov:-?} edges, exit $status"
exit "$status"

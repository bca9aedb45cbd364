#!/usr/bin/env bash
# Runs every benchmark program once on its smallest sizes, each benchmark for
# as short a time as it allows, so that a benchmark that no longer runs
# fails: a crash, a non-zero exit, a hang, an error a benchmark reports
# (SkipWithError leaves the exit status 0), or a filter that matches none of
# a program's benchmarks. Seconds per program; the figures mean nothing.
# Linux only. Uses the release build of scripts/test.sh, or the build folder
# given as the only argument.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

# What each program of bench/ runs (a --benchmark_filter regular
# expression): its smallest sizes, or everything when its sizes are fixed.
# A program missing here fails the run, so that a new one is not skipped.
declare -A filters=(
  # 1,000 signals in memory, in the data file and in a fresh process; the
  # comparison with HDF5 has one size.
  [engine_add]='signals:1000(/|$)|^BM_DataFileAgainstHdf5(/|$)'
  [engine_grouping]='/10000$'
  [map_class_bench]='.'
  [repository_class_bench]='.'
  # Each benchmark keeps its own minimum time (0.05 s) at this size.
  [store_bench]='/10/'
  [typed_map_bench]='.'
)
# Longer than any program takes, so that only a hang reaches it.
limit_seconds=300

now_ms() { echo $(($(date +%s%N) / 1000000)); }
seconds() { printf '%d.%d' $(($1 / 1000)) $(($1 % 1000 / 100)); }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
all_start=$(now_ms)
for source in bench/*.cpp; do
  name=$(basename "$source" .cpp)
  if [ -z "${filters[$name]+set}" ]; then
    echo "FAIL $name: no smallest sizes given for it in $0"
    failed=1
    continue
  fi
  program=$build/bench/$name
  if [ ! -x "$program" ]; then
    echo "FAIL $name: $program is not built (ZEB_BENCHMARKS=ON builds it)"
    failed=1
    continue
  fi
  json=$out/$name.json
  log=$out/$name.log
  start=$(now_ms)
  status=0
  timeout "$limit_seconds" "$program" --benchmark_filter="${filters[$name]}" \
    --benchmark_min_time=0.001 --benchmark_out="$json" --benchmark_out_format=json \
    >"$log" 2>&1 || status=$?
  took=$(seconds $(($(now_ms) - start)))
  runs=$(grep -c '"run_name"' "$json" 2>/dev/null || true)
  errors=$(grep -c '"error_occurred": true' "$json" 2>/dev/null || true)
  problem=
  if [ "$status" = 124 ]; then
    problem="still running after ${limit_seconds} s"
  elif [ "$status" != 0 ]; then
    problem="exit status $status"
  elif [ "${errors:-0}" != 0 ]; then
    problem="$errors benchmark(s) reported an error"
  elif [ "${runs:-0}" = 0 ]; then
    problem="no benchmark matched '${filters[$name]}'"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name ($took s): $problem"
    sed 's/^/    /' "$log"
    failed=1
  else
    echo "ok   $name: $runs benchmarks in $took s"
  fi
done
echo "bench-smoke: $(seconds $(($(now_ms) - all_start))) s in all"
exit "$failed"

#!/usr/bin/env bash
# Builds the benchmarks in Release (into build-release/, or $BUILD_DIR) and runs every benchmark
# program; each prints its ratios to the plain baselines it measures in the same run. Without
# arguments each benchmark is repeated ($BENCH_REPETITIONS times, 15, of $BENCH_MIN_TIME seconds,
# 0.1) in random order and the medians are compared: many short repetitions let a change in
# the machine's load fall on both sides of a ratio. Arguments are handed to every program instead
# (e.g. --benchmark_filter=Receive). The tests' libraries are configured too: benchmarks over a
# signed-in core use their fixture; only the benchmarks are built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"
jobs="${BENCH_JOBS:-8}"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DKX_BUILD_TESTS=ON -DKX_BUILD_BENCH=ON
fi
cmake --build "$build" --parallel "$jobs" --target benchmarks

args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  args=(--benchmark_repetitions="${BENCH_REPETITIONS:-15}" --benchmark_min_time="${BENCH_MIN_TIME:-0.1}"
    --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true)
fi
[ -t 1 ] || args+=(--benchmark_color=false)

status=0
ran=0
for program in "$build"/bench/bench_*; do
  # Only the programs: the build also leaves folders (bench_*_autogen) here.
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "=== $(basename "$program")"
  if ! "$program" "${args[@]}"; then
    echo "$(basename "$program") failed" >&2
    status=1
  fi
  ran=$((ran + 1))
done
if [ "$ran" -eq 0 ]; then
  echo "no benchmark programs in $build/bench" >&2
  exit 1
fi
exit "$status"

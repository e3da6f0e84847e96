#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (ASan and UBSan on) and runs them.
#   scripts/fuzz.sh               every target for 10 minutes, side by side
#   scripts/fuzz.sh -t 60 ini     the named targets for 60 seconds each
#   scripts/fuzz.sh --ci          every target briefly on its seeds (ctest, as CI does)
# A finding is kept as build-fuzz/tests/fuzz/artifacts/<target>-crash-...; replay it with
#   build-fuzz/tests/fuzz/fuzz_<target> <that file>
# Only the targets and the core modules they read are built. KX_JOBS: the parallel build jobs
# and targets under --ci (default: every processor).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-fuzz}"
seconds=600
ci=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) ci=1 ;;
    -t) seconds="$2"; shift ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) targets+=("$1") ;;
  esac
  shift
done

for tool in clang-14 clang++-14; do
  command -v "$tool" >/dev/null 2>&1 || { echo "fuzz: $tool is missing (scripts/deps.sh installs it)" >&2; exit 2; }
done
export CC=clang-14 CXX=clang++-14
# Also in force while building: the build runs the seed writer, which is sanitized too.
export ASAN_OPTIONS="${ASAN_OPTIONS:-fast_unwind_on_malloc=0}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0"
KX_TARGETS=kx_fuzz "$root/scripts/build.sh" "$build" -DKX_BUILD_FUZZ=ON -DKX_BUILD_TESTS=OFF \
  -DKX_BUILD_BENCH=OFF

if [ "$ci" -eq 1 ]; then
  cd "$build"
  exec ctest --output-on-failure --parallel "${KX_JOBS:-$(nproc)}" -R '^fuzz\.'
fi

dir="$build/tests/fuzz"
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/tests/fuzz/fuzz_*.cpp; do
    name="$(basename "$f" .cpp)"
    targets+=("${name#fuzz_}")
  done
fi
pids=()
for name in "${targets[@]}"; do
  [ -x "$dir/fuzz_$name" ] || { echo "fuzz: no target $name" >&2; exit 2; }
  mkdir -p "$dir/corpus/$name"
  dict=()
  [ -f "$root/tests/fuzz/$name.dict" ] && dict=(-dict="$root/tests/fuzz/$name.dict")
  kept=()
  [ -d "$root/tests/fuzz/seeds/$name" ] && kept=("$root/tests/fuzz/seeds/$name")
  "$dir/fuzz_$name" -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=512 "${dict[@]}" \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name-" \
    "$dir/corpus/$name" "$dir/seeds/$name" "${kept[@]}" >"$dir/$name.log" 2>&1 &
  pids+=("$!")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${targets[$i]}: no finding"
  else
    echo "fuzz: ${targets[$i]}: FINDING, see $dir/${targets[$i]}.log and $dir/artifacts/" >&2
    status=1
  fi
done
exit "$status"

#!/usr/bin/env bash
# Fresh machine to green tests: installs the packages, builds everything, runs every test.
#   scripts/test.sh             the plain suite in build/
#   scripts/test.sh --no-bench  the same without building the benchmarks (as CI runs it)
#   scripts/test.sh --sanitize  the same suite built with clang, AddressSanitizer and
#                               UndefinedBehaviorSanitizer (enum loads included) in build-sanitize/
#   scripts/test.sh --tsan      the threaded suites built with clang and ThreadSanitizer in
#                               build-tsan/
# Environment: KX_JOBS, the parallel build jobs and tests (default: every processor);
# BUILD_DIR, another build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode=plain
bench=ON
case "${1:-}" in
  "") ;;
  --no-bench) bench=OFF ;;
  --sanitize) mode=sanitize ;;
  --tsan) mode=tsan ;;
  *) echo "usage: $0 [--no-bench | --sanitize | --tsan]" >&2; exit 2 ;;
esac
jobs="${KX_JOBS:-$(nproc)}"
"$root/scripts/deps.sh"

clang_only() {
  for tool in clang-14 clang++-14; do
    command -v "$tool" >/dev/null 2>&1 \
      || { echo "test: $tool is missing (scripts/deps.sh installs it)" >&2; exit 2; }
  done
  export CC=clang-14 CXX=clang++-14
}

cmake_options=()
ctest_options=()
targets=""
case "$mode" in
  plain)
    build="${BUILD_DIR:-$root/build}"
    cmake_options=(-DKX_BUILD_BENCH="$bench")
    ;;
  sanitize)
    build="${BUILD_DIR:-$root/build-sanitize}"
    # clang: its UndefinedBehaviorSanitizer also checks every load of an enum, which gcc's lacks.
    clang_only
    cmake_options=(-DKX_SANITIZE=ON -DKX_BUILD_BENCH=OFF)
    # The 4 GiB transfer runs the code of the small transfer tests over many more blocks; under
    # the sanitizers it would take most of CI's time and find nothing they do not.
    ctest_options=(-LE large)
    # Also in force while building: test discovery runs the test programs.
    # intercept_tls_get_addr=0: clang 14's runtime misreads glibc 2.36's dynamic TLS records, and
    # the leak check at a program's end then crashes on whatever they happen to point at (the
    # client after its browser engine started). Without the interception the blocks are still
    # heap memory, reached from the thread's static TLS that the check scans.
    export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ;;
  tsan)
    build="${BUILD_DIR:-$root/build-tsan}"
    clang_only
    cmake_options=(-DKX_SANITIZE_THREAD=ON -DKX_BUILD_BENCH=OFF)
    # The suites whose code runs on threads of its own (label "threads"): the sessions, HTTP,
    # the pools, file transfer, messaging and the directory.
    targets=kx_threaded_tests
    ctest_options=(-L threads -LE large)
    # Qt and the system libraries are not instrumented: tests/sanitize/tsan.supp names what
    # comes from them, each entry with its reason.
    export TSAN_OPTIONS="suppressions=$root/tests/sanitize/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
    ;;
esac

KX_TARGETS="$targets" KX_JOBS="$jobs" "$root/scripts/build.sh" "$build" "${cmake_options[@]}"
cd "$build"
# Tests that need a real X server get one from Xvfb; the rest run offscreen.
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
if [ "$mode" = tsan ]; then
  export LD_PRELOAD="$build/tests/sanitize/libkx_tsan_qtlocks.so${LD_PRELOAD:+:$LD_PRELOAD}"
fi
"${runner[@]}" ctest --output-on-failure --parallel "$jobs" --timeout 300 "${ctest_options[@]}"

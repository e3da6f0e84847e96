#!/usr/bin/env bash
# Fresh machine to green tests: installs the packages, builds everything, runs every test.
#   scripts/test.sh             the plain suite in build/
#   scripts/test.sh --sanitize  the same suite built with AddressSanitizer and
#                               UndefinedBehaviorSanitizer in build-sanitize/
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sanitize=0
case "${1:-}" in
  "") ;;
  --sanitize) sanitize=1 ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac

cmake_options=()
ctest_options=()
if [ "$sanitize" -eq 1 ]; then
  build="${BUILD_DIR:-$root/build-sanitize}"
  cmake_options=(-DKX_SANITIZE=ON -DKX_BUILD_BENCH=OFF)
  # The 4 GiB transfer runs the code of the small transfer tests over many more blocks; under
  # the sanitizers it would take most of CI's time and find nothing they do not.
  ctest_options=(-LE large)
  # Also in force while building: test discovery runs the test programs.
  export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
  export LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
  build="${BUILD_DIR:-$root/build}"
fi

"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$build" "${cmake_options[@]}"
cd "$build"
# Tests that need a real X server get one from Xvfb; the rest run offscreen.
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
"${runner[@]}" ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "${ctest_options[@]}"

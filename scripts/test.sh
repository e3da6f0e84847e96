#!/usr/bin/env bash
# Fresh machine to green tests: installs the packages, builds everything, runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$build"
cd "$build"
# Tests that need a real X server get one from Xvfb; the rest run offscreen.
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
"${runner[@]}" ctest --output-on-failure --parallel "$(nproc)" --timeout 300

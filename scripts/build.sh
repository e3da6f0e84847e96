#!/usr/bin/env bash
# Configures and builds the whole project into build/ (or $1); further arguments are CMake
# options for that build folder (scripts/test.sh --sanitize passes -DKX_SANITIZE=ON).
# Environment: KX_JOBS, the parallel jobs (default: every processor); KX_TARGETS, the targets to
# build (default: all).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ $# -gt 0 ]; then
  cmake -S "$root" -B "$build" "$@"
fi
targets=()
for t in ${KX_TARGETS:-}; do
  targets+=(--target "$t")
done
cmake --build "$build" --parallel "${KX_JOBS:-$(nproc)}" "${targets[@]}"

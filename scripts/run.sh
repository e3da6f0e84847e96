#!/usr/bin/env bash
# Fresh machine to a running system: installs the packages, builds everything and starts what
# can be run today (see the README).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$build"
if [ -x "$build/tools/localserver/kx-localserver" ]; then
  exec "$build/tools/localserver/kx-localserver" --fixture "$root/tools/localserver/fixture.json" "$@"
fi
echo "Built everything into $build."

#!/usr/bin/env bash
# Runs a test program on an X server of its own. Xvfb picks a free display number itself and
# reports it through -displayfd, so any number of these can start at once (xvfb-run -a races on
# the number). The server takes only clients that hold this run's cookie, and goes away with it.
# Usage: run-xvfb.sh WIDTHxHEIGHT program [arguments...]
set -euo pipefail

screen="$1"
shift

# Listing the tests, at build time, needs no display.
for arg in "$@"; do
  if [ "$arg" = "--gtest_list_tests" ]; then
    exec env QT_QPA_PLATFORM=offscreen "$@"
  fi
done

for tool in Xvfb xauth; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "run-xvfb: $tool is missing; scripts/deps.sh installs it" >&2
    exit 1
  fi
done

dir="$(mktemp -d "${TMPDIR:-/tmp}/kx-xvfb.XXXXXX")"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# The server reads every cookie of its file whatever display it names; the client's file gets
# the real display once the server has told it.
cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
# Made empty first: xauth says so on stderr for every file it has to create.
: >"$dir/server.auth"
: >"$dir/client.auth"
xauth -q -f "$dir/server.auth" add :0 . "$cookie"

mkfifo "$dir/displayfd"
# -terminate: the server also ends when its last client leaves, should this script be killed.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -auth "$dir/server.auth" -nolisten tcp -terminate \
  3>"$dir/displayfd" 2>"$dir/xvfb.log" &
xvfb_pid=$!

display=""
if ! read -r -t 30 display <"$dir/displayfd" || [ -z "$display" ]; then
  echo "run-xvfb: Xvfb did not start" >&2
  cat "$dir/xvfb.log" >&2 || true
  exit 1
fi

xauth -q -f "$dir/client.auth" add ":$display" . "$cookie"
export DISPLAY=":$display" XAUTHORITY="$dir/client.auth" QT_QPA_PLATFORM=xcb
# Pictures are compared pixel for pixel: no scaling of the screen.
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR WAYLAND_DISPLAY
# The widgets paint with the raster engine; without GLX the platform plugin loads no GL driver,
# whose one-time allocation the leak sanitizer would report from an unloaded library.
export QT_XCB_GL_INTEGRATION=none

status=0
"$@" || status=$?
exit "$status"

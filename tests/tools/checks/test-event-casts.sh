#!/usr/bin/env bash
# The event-cast check finds every cast to an event class in a small tree, and only those (exit
# code 1 and its expected lines), and finds none in the project's own client.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check="$1"
root="$2"
out="$(bash "$check" "$here/event-casts")"
code=$?
if [ $code -ne 1 ] || [ "$out" != "$(cat "$here/event-casts/expected.txt")" ]; then
  echo "on the sample tree: exit $code, expected 1; output:"
  echo "$out"
  exit 1
fi
bash "$check" "$root"

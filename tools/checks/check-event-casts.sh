#!/usr/bin/env bash
# Finds static_cast and reinterpret_cast to an event class in the client's sources. An event is
# read through eventAs<T> (a checked cast): one type number may serve two classes, and a cast by
# the number alone reads another object's memory.
#   tools/checks/check-event-casts.sh [root]
# The event classes are those that derive, directly or not, from CIMEvent in the headers under
# <root>/core and <root>/client. Prints one line per cast found ("file:line: ...") and exits 1 if
# there is any, 0 otherwise, 2 when the tree is not there.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
if [ ! -d "$root/core" ] || [ ! -d "$root/client" ]; then
  echo "check-event-casts: no core/ and client/ under $root" >&2
  exit 2
fi
cd "$root"

# "derived base" pairs from every class head, then the classes that reach CIMEvent.
events="$(
  find core client -name '*.h' -print0 | xargs -0 cat | awk '
    /^[[:space:]]*(class|struct)[[:space:]][^;]*:/ {
      head = $0
      sub(/\{.*/, "", head)
      split(head, sides, ":")
      n = split(sides[1], names, /[[:space:]]+/)
      derived = names[n] != "" ? names[n] : names[n - 1]
      rest = substr(head, index(head, ":") + 1)
      gsub(/(public|protected|private|virtual)/, " ", rest)
      m = split(rest, bases, /[[:space:],]+/)
      for (i = 1; i <= m; i++)
        if (bases[i] ~ /^[A-Za-z_][A-Za-z0-9_]*$/)
          print derived, bases[i]
    }' | awk '
    { base[NR] = $2; derived[NR] = $1 }
    END {
      known["CIMEvent"] = 1
      do {
        grew = 0
        for (i = 1; i <= NR; i++)
          if ((base[i] in known) && !(derived[i] in known)) {
            known[derived[i]] = 1
            grew = 1
          }
      } while (grew)
      for (c in known)
        if (c != "CIMEvent")
          print c
    }'
)"

status=0
while IFS= read -r -d '' file; do
  found="$(awk -v classes="$events" -v file="$file" '
    BEGIN {
      n = split(classes, list, "\n")
      for (i = 1; i <= n; i++)
        event[list[i]] = 1
    }
    { text = text $0 "\n" }
    END {
      # Casts may be broken over lines; the offset gives the line back.
      pattern = "(static_cast|reinterpret_cast)[[:space:]]*<[[:space:]]*(const[[:space:]]+)?[A-Za-z_][A-Za-z0-9_:]*[[:space:]]*[*&]"
      offset = 0
      while (match(text, pattern)) {
        cast = substr(text, RSTART, RLENGTH)
        name = cast
        sub(/^[a-z_]+[[:space:]]*<[[:space:]]*(const[[:space:]]+)?/, "", name)
        sub(/[[:space:]]*[*&]$/, "", name)
        sub(/^.*::/, "", name)
        if (name in event) {
          before = substr(text, 1, RSTART - 1)
          line = offset + gsub(/\n/, "\n", before) + 1
          kind = cast
          sub(/[[:space:]]*<.*/, "", kind)
          printf "%s:%d: %s to the event class %s; read it through eventAs<%s>\n", file, line, kind, name, name
        }
        consumed = substr(text, 1, RSTART + RLENGTH - 1)
        offset += gsub(/\n/, "\n", consumed)
        text = substr(text, RSTART + RLENGTH)
      }
    }' "$file")"
  if [ -n "$found" ]; then
    echo "$found"
    status=1
  fi
done < <(find client -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

exit $status

#!/usr/bin/env bash
# end_ours (scripts/end-ours.sh), which the sessions of the real program end
# their processes with: it ends this shell's own children and nothing else,
# above all not a process that has the number of one of ours that ended.
set -uo pipefail
source "$(dirname "$0")/../../scripts/end-ours.sh"
status=0
runs() { [ -d "/proc/$1" ] && [ "$(awk '{ print $3 }' "/proc/$1/stat" 2> /dev/null)" != Z ]; }

# Ours: a child of this shell.
sleep 300 &
own=$!
# Not ours: started by a shell that then ended (as another session's
# program is, or whatever has the number of a process of ours by now).
others=$( (sleep 300 > /dev/null 2>&1 & echo $!) )
# Not ours either: a child of a child of ours.
( sleep 300 & echo $! > "${TMPDIR:-/tmp}/end-ours-grandchild.$$"; wait ) &
parent=$!
for _ in $(seq 50); do [ -s "${TMPDIR:-/tmp}/end-ours-grandchild.$$" ] && break; sleep 0.1; done
grandchild=$(cat "${TMPDIR:-/tmp}/end-ours-grandchild.$$"); rm -f "${TMPDIR:-/tmp}/end-ours-grandchild.$$"

end_ours "" 0 "$own" "$others" "$grandchild"
sleep 0.5
while read -r name p want; do
  if runs "$p"; then got=runs; else got=ended; fi
  [ "$got" = "$want" ] && echo "ok   $name: $got" || { echo "FAIL $name: $got, not $want"; status=1; }
done << LIST
own-child $own ended
another's $others runs
a-grandchild $grandchild runs
LIST
kill "$others" "$grandchild" "$parent" 2> /dev/null
wait 2> /dev/null
exit "$status"

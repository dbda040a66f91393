#!/usr/bin/env bash
# Paging through the days of the built program as its user does: under
# Xvfb with openbox, a fresh HOME, real key presses through the window
# system (xdotool).
#   real_program_paging_test.sh PROGRAM OUT
# A password set, an entry of a megabyte pasted and a short one on the next
# day, Auto Lock When Idle at one minute: paging between the two by Alt+N
# and Alt+P for 90 s holds the lock off (the journal stays open), and left
# alone afterwards the journal locks.
set -uo pipefail

program="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"
start_program

password='Zq7#wirklich-geheim'
python3 - "$work" << 'PY'
import random, sys
r = random.Random(20261215)
words = "garden morning letter quiet river walked remember the and of under window summer café Łódź don’t".split()
lines, size = [], 0
while size < (1 << 20):
    text = " ".join(r.choice(words) for _ in range(14))
    lines.append(text)
    size += len(text.encode()) + 1
open(sys.argv[1] + "/long.txt", "w").write("\n".join(lines) + "\n")
PY

begin "first start"
first_start "Diary"

begin "the password"
set_password "$password"

begin "two days"
click 300 300 0.4
xclip -selection clipboard -t UTF8_STRING -i "$work/long.txt" > /dev/null 2>&1
sleep 0.5; xdotool key ctrl+v; sleep 2
# Pasted and laid out once the program's memory holds still.
for _ in $(seq 60); do
  before=$(resident); sleep 1
  [ "$(resident)" = "$before" ] && break
done
xdotool key ctrl+s; sleep 1
xdotool key alt+n; sleep 1.5; typed "A short day."; xdotool key ctrl+s; sleep 1; xdotool key alt+p; sleep 2
idle_setting lock 1

# Paging by the date keys for longer than the lock's minute is activity.
begin "paging by keys"
for _ in $(seq 9); do xdotool key alt+n; sleep 5; xdotool key alt+p; sleep 5; done
xdotool key alt+o; sleep 3
if shown "Password"; then
  failed "paging by Alt+N and Alt+P for 90 s did not hold off the lock of 1 minute"
else
  echo "paging by Alt+N and Alt+P held off the idle minute's lock"
  # Left alone, the journal locks: the lock of one minute was set, and the
  # paging above held it off.
  begin "left alone"
  sleep 60
  if until_true 90 cover_up; then
    echo "left alone, the journal locked"
  else
    failed "left alone for two and a half minutes with Auto Lock When Idle at 1 minute, the journal stayed open"
  fi
fi
[ "$failures" -eq 0 ] || { echo "$failures checks of paging by keys failed" >&2; exit 1; }
echo "paging by keys passed"

#!/usr/bin/env bash
# The built program as its user runs it: under Xvfb with openbox, a fresh
# HOME, driven by real key presses and clicks through the window system
# (xdotool) and measured from outside (its memory read through
# /proc/PID/mem, its windows, its files).
#   real_program_test.sh PROGRAM OUT
# Checks, in one session:
#  - a journal chosen in the selector, by the mouse or the keys, the other
#    one or the one shown, gives the keys back to the entry (the next
#    letter lands there);
#  - after every route into Lock (Ctrl+L, the menu, the tool button, the
#    cover's button, the idle minutes with the search window still up), a
#    working round before each (round trips, a search across all entries
#    that finds the long entry, two previews, a print to PDF), at most 4
#    copies of a line of the long entry (and no more than Ctrl+L left) and
#    none of the password stay in the program's memory, and the search
#    window is gone;
#  - Open after each of them leaves the program resident within twice what
#    it took with the long entry freshly shown;
#  - paging by Alt+N and Alt+P holds off the idle minutes' lock.
# Screenshots of a failing step and the logs stay in OUT. Reading another
# program's memory needs root (the program makes itself undumpable); without
# it the copies are not counted; without Xvfb, openbox, xdotool, xclip or
# ImageMagick the test skips (exit 77).
set -uo pipefail

program="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"
start_program

password='Zq7#wirklich-geheim'
printf '%s' "$password" > "$work/password"
# The long entry: a megabyte of plain lines, a line of random letters in
# its middle (café, Łódź, don’t among the words).
python3 - "$work" << 'PY'
import random, sys
r = random.Random(20261213)
words = "garden morning letter quiet river walked remember the and of under window summer café Łódź don’t".split()
line = "Zebrafinch " + "".join(r.choice("abcdefghijklmnopqrstuvwxyzéüÅñ") for _ in range(70)) + " umbrella"
lines, size = [], 0
while size < (1 << 20):
    if size > (1 << 19) and line not in lines:
        lines.append(line)
    text = " ".join(r.choice(words) for _ in range(14))
    lines.append(text)
    size += len(text) + 1
open(sys.argv[1] + "/line", "w").write(line)
open(sys.argv[1] + "/long.txt", "w").write("\n".join(lines) + "\n")
PY

step="first start"
first_start "Diary"
click 48 92; window "Add Journal"; typed "Work"; xdotool key Return; sleep 2

# The selector's list: the journal shown sits over the box, the other one
# above or below it (the row that is white, not highlighted). $1 = mouse or keys.
list_row() {  # the other journal's row once the list is up
  import -window root "$work/list.png"
  local y
  for y in 16 48; do
    [ "$(convert "$work/list.png" -format "%[pixel:p{640,$y}]" info:)" = "srgb(255,255,255)" ] && { row=$y; return 0; }
  done
  return 1
}
choose_other() {
  click 565 34 0.3
  row=""
  until_true 10 list_row || fail "the selector's list shows no other journal"
  if [ "$1" = mouse ]; then
    click 600 "$row" 1
  else
    if [ "$row" = 48 ]; then xdotool key Down; else xdotool key Up; fi
    xdotool key Return; sleep 1
  fi
}
# The journal shown, chosen again in the list.
choose_shown() { click 565 34 0.8; click 600 32 1; }
step="the selector"
typed_keys=""
for route in other other shown other shown keys shown keys; do
  click 300 300 0.4
  case "$route" in
    other) choose_other mouse; choose_other mouse ;;
    shown) choose_shown ;;
    keys) choose_other keys; choose_other keys ;;
  esac
  key=$(( ${#typed_keys} + 1 ))
  typed "$key"; sleep 0.4
  typed_keys+="$key"
done
click 300 300 0.4
text="$(entry_text)"
if [ "$text" = "$typed_keys" ]; then
  echo "after every choice in the selector the keys reached the entry: \"$text\""
else
  failed "keys typed after choices in the selector: \"$typed_keys\", the entry holds \"$text\""
  click 300 300 0.4
fi

step="the password"
click 17 8; click 86 299; window "Change Password"
xdotool key Tab; typed "$password"; xdotool key Tab; typed "$password"; xdotool key Return
# The box that says it is set (the dialog's title, a box's height), then
# the password's page, offered once it is set.
told() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Change Password' 2> /dev/null); do
    [ "$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')" -lt 150 ] && return 0
  done
  return 1
}
until_true 60 told || fail "no word that the password is set"
xdotool key Return
if until_true 10 shown "Quillory Print Preview"; then xdotool key Escape; gone "Quillory Print Preview"; fi
gone "Change Password"

step="the long entry"
click 300 300 0.4; xdotool key ctrl+a Delete
xclip -selection clipboard -t UTF8_STRING -i "$work/long.txt" > /dev/null 2>&1
sleep 0.5; xdotool key ctrl+v; sleep 3
for _ in $(seq 60); do
  before=$(resident); sleep 1
  [ "$(resident)" = "$before" ] && break
done
xdotool key ctrl+s; sleep 1
xdotool key alt+n; sleep 1.5; typed "A short day."; xdotool key ctrl+s; sleep 1; xdotool key alt+p; sleep 2
[ "$memory" = 0 ] || [ "$(copies "$work/line" | awk '{ print $2 }')" -gt 0 ] || fail "the long entry is not in the program"
shown_kb=$(resident)
echo "resident with the long entry shown: $shown_kb kB"

# A working round: five round trips, a search across all entries that finds
# the long entry and goes on to its end, two previews and a print to PDF.
# $1 = keep the search window up.
work_round() {
  for _ in 1 2 3 4 5; do xdotool key alt+n; sleep 1; xdotool key alt+p; sleep 1; done
  xdotool key ctrl+shift+f; window "Advanced Find"
  xdotool key ctrl+a; typed "umbrella"; xdotool key Return; sleep 3
  for _ in 1 2 3; do xdotool key Return; sleep 2; done
  if [ "${1:-}" != keep ]; then xdotool key Escape; gone "Advanced Find"; fi
  for _ in 1 2; do
    click 17 8; click 73 141; window "Quillory Print Preview"; sleep 1
    xdotool key Escape; gone "Quillory Print Preview"
  done
  rm -f "$home/Documents/document.pdf"
  xdotool key ctrl+p; window "Print"; xdotool key Return
  window "Confirm Print"; xdotool key Return
  for _ in $(seq 100); do [ -s "$home/Documents/document.pdf" ] && break; sleep 0.2; done
  [ -s "$home/Documents/document.pdf" ] || fail "nothing printed"
  sleep 2
}

# Locked: the password has gone from the program's memory.
# (Unread, a few seconds.)
no_password() {
  if [ "$memory" = 0 ]; then sleep 5; return 0; fi
  [ "$(copies "$work/password" | awk 'NR == 1 { print $2 }')" -eq 0 ]
}

open_journal() {
  xdotool key alt+o; window "Password"; typed "$password"; xdotool key Return
  gone "Password"; sleep 4
}

# After a lock by $1: at most 4 copies of the entry's line and none more
# than Ctrl+L left, no copy of the password, no search window.
key_copies=""
check_locked() {
  local line pw n
  if [ "$memory" = 0 ]; then
    echo "after Lock by $1: resident $(resident) kB"
    ! shown "Advanced Find" || failed "the search window stays up after Lock by $1"
    return
  fi
  # Counted once the count holds still: what a worker the lock stopped
  # was still letting go is not what stays.
  local before=""
  for _ in $(seq 10); do
    line=$(copies "$work/line" 2> /dev/null | head -1)
    [ "$line" = "$before" ] && break
    before="$line"
    sleep 2
  done
  pw=$(copies "$work/password" 2> /dev/null | head -1)
  n=$(awk '{ print $2 }' <<< "$line")
  echo "after Lock by $1: line $(cut -d' ' -f2- <<< "$line"); password $(cut -d' ' -f2- <<< "$pw"); resident $(resident) kB"
  [ -n "$key_copies" ] || key_copies=$n
  [ "$n" -le 4 ] || failed "$n copies of the entry's line stay after Lock by $1"
  [ "$n" -le "$key_copies" ] || failed "Lock by $1 leaves $n copies of the entry's line, Ctrl+L $key_copies"
  [ "$(awk '{ print $2 }' <<< "$pw")" -eq 0 ] || failed "the password stays in memory after Lock by $1"
  ! shown "Advanced Find" || failed "the search window stays up after Lock by $1"
}

# The idle minutes: Auto Lock When Idle set to 1 in Preferences.
idle_minute() {
  click 334 8; click 383 95; window "Quillory Preferences"
  local geometry x y
  geometry=$(xdotool getwindowgeometry "$(xdotool search --onlyvisible --name '^Quillory Preferences' | head -1)")
  x=$(sed -n 's/.*Position: \([0-9]*\),.*/\1/p' <<< "$geometry")
  y=$(sed -n 's/.*Position: [0-9]*,\([0-9]*\).*/\1/p' <<< "$geometry")
  click $((x + 230)) $((y + 1))          # the Automation page
  xdotool mousemove $((x + 285)) $((y + 118)) click --repeat 3 1; sleep 0.3
  typed "1"; xdotool key Return; gone "Quillory Preferences"
}

for route in key menu button cover idle; do
  step="Lock by $route"
  if [ "$route" = idle ]; then idle_minute; work_round keep; else work_round; fi
  case "$route" in
    key) xdotool key ctrl+l ;;
    menu) click 17 8; click 72 365 ;;
    button) click 591 92 ;;
    cover) xdotool key ctrl+h; sleep 2; xdotool key alt+l ;;
    idle) sleep 60; [ "$memory" = 1 ] || sleep 15 ;;
  esac
  until_true 90 no_password || failed "no lock by $route"
  sleep 2
  check_locked "$route"
  open_journal
  opened_kb=$(resident)
  echo "resident after Open: $opened_kb kB"
  [ "$opened_kb" -le $((2 * shown_kb)) ] || failed "Open left $opened_kb kB resident, over twice $shown_kb kB"
done

# Paging by the date keys for longer than the lock's minute is activity.
step="paging by keys"
for _ in $(seq 9); do xdotool key alt+n; sleep 5; xdotool key alt+p; sleep 5; done
xdotool key alt+o; sleep 3
if shown "Password"; then
  failed "paging by Alt+N and Alt+P for 90 s did not hold off the lock of 1 minute"
else
  echo "paging by Alt+N and Alt+P held off the idle minute's lock"
fi
[ "$failures" -eq 0 ] || { echo "$failures checks of the real program failed" >&2; exit 1; }
echo "the real program passed"

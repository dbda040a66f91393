#!/usr/bin/env bash
# Insert > File of a long RTF document in the built program, as its user
# runs it (Xvfb, openbox, xdotool):
#   real_program_insert_test.sh PROGRAM OUT [click|escape]
# Checks that Cancel clicked and Escape pressed (a key of the window
# system's, as typed) on the progress window at several points of its bar
# (read off the screen: while the RTF is read, while the document is read
# back, when it joins the entry, while it is laid out, and at the last
# per cent of the layout) leave the entry as it was (its text read back
# through the clipboard, the window's title and the status bar's panel that
# says whether it is saved), that the window goes within ten seconds of the
# press, and that an insert left to finish goes in whole, a space, Return
# and letters typed meanwhile doing nothing. Two sessions side by side may
# share the presses: click (Cancel clicked at every point) and escape
# (Escape pressed at every point, then the insert left to finish); with no
# part named, both in one session.
set -uo pipefail

program="$1"
out="$2"
part="${3:-all}"
case "$part" in
  all) ways=(click escape) ;;
  click | escape) ways=("$part") ;;
  *) echo "no part \"$part\" (click or escape)"; exit 2 ;;
esac
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"
start_program

# Many megabytes of short formatted paragraphs: seconds to go in, so that
# a press lands before the bar's end.
python3 - "$work/long.rtf" << 'PY'
import sys
head = r"{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}}{\colortbl;\red255\green0\blue0;}" + "\n"
para = (r"\pard\plain\f0\fs24 Lorem ipsum dolor sit amet, {\b consectetur} adipiscing {\i elit}, sed do "
        r"{\cf1 eiusmod} tempor incididunt ut labore et dolore magna aliqua.\par" + "\n")
open(sys.argv[1], "w").write(head + para * ((24 << 20) // len(para)) + r"\pard Zebrafinch last line.\par}")
PY

step="first start"
first_start "Diary"
before="Before the insert, a line of its own."
click 300 300 0.4; typed "$before"; xdotool key ctrl+s; sleep 1
title() { xdotool getwindowname "$main"; }
# The status bar's panel that says whether the entry is saved.
saved_state() { import -window root -crop 200x16+80+882 "$1" 2> /dev/null; }
same_state() { [ "$(compare -metric AE "$work/state-before.png" "$work/state-after.png" null: 2>&1)" = 0 ]; }
saved_title="$(title)"
saved_state "$work/state-before.png"

# The progress window: titled as the program, and small (the main window's
# name matches too).
progress_window() {
  local w width
  for w in $(xdotool search --onlyvisible --name '^Quillory$' 2> /dev/null); do
    width=$(xdotool getwindowgeometry "$w" 2> /dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
    [ -n "$width" ] && [ "$width" -lt 600 ] && { echo "$w"; return 0; }
  done
  return 1
}
progress_shown() { progress_window > /dev/null; }
# How far the bar of window $1 is, in per cent: its filled (blue) share of
# a row across it; nothing once the window is gone.
bar() {
  import -window "$1" png:- 2> /dev/null |
    convert - -crop 176x1+12+34 +repage -fx 'b-r>0.2' -format '%[fx:int(mean*100)]' info: 2> /dev/null
}
# Insert > File of the long document; waits for its progress window.
insert_file() {
  xdotool key alt+i; sleep 0.5; xdotool key f
  window "Open"
  xdotool key ctrl+a; typed "$work/long.rtf"; xdotool key Return
  until_true 30 progress_shown || fail "no progress window"
  started=$(date +%s.%N)
}

# At each point of the bar, Cancel clicked, then Escape pressed; the last
# two as the layout ends.
presses=0
for at in 5 30 49 65 80 97 99; do
  for way in "${ways[@]}"; do
    step="$way at $at %"
    insert_file
    w=$(progress_window)
    p=0
    while p=$(bar "$w") && [ -n "$p" ] && [ "$p" -lt "$at" ]; do sleep 0.05; done
    if [ -z "$p" ] || ! progress_shown; then
      # Seen too late on a busy machine: no press, so nothing to check.
      echo "NOTE: the insert ended before the bar was seen at $at %"
      sleep 1; xdotool key ctrl+z; sleep 2; xdotool key ctrl+s; sleep 1
      continue
    fi
    if [ "$way" = click ]; then
      geometry=$(xdotool getwindowgeometry "$w" 2> /dev/null)
      width=$(sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p' <<< "$geometry")
      height=$(sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p' <<< "$geometry")
      # The Cancel button sits in the window's bottom right corner.
      xdotool mousemove --window "$w" $((width - 50)) $((height - 24)) click 1
    else
      xdotool key Escape
    fi
    pressed=$(date +%s.%N)
    presses=$((presses + 1))
    until_true 10 eval '! progress_shown' || failed "the progress window stays 10 s after the press"
    took=$(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $pressed }")
    echo "$way at $p % ($(awk "BEGIN { printf \"%.1f\", $pressed - $started }") s into the insert): the window went after $took s"
    sleep 1
    shot "$way-$at"
    [ "$(title)" = "$saved_title" ] || failed "the title reads \"$(title)\", before \"$saved_title\""
    saved_state "$work/state-after.png"
    same_state || failed "the entry's saved state changed (see $way-$at.png)"
    click 300 300 0.4
    text="$(entry_text)"
    if [ "$text" != "$before" ]; then
      failed "the entry holds ${#text} characters (\"${text:0:60}...\"), not \"$before\""
      # As it was for the next press (nothing read back: nothing to take back).
      [ -z "$text" ] || { xdotool key ctrl+z; sleep 2; xdotool key ctrl+s; sleep 1; }
    fi
  done
done

given=$((7 * ${#ways[@]}))
[ "$presses" -ge $((given / 2)) ] || failed "only $presses of the $given presses came before the insert's end"
if [ "$part" = click ]; then
  [ "$failures" -eq 0 ] || { echo "$failures checks of the insert failed" >&2; exit 1; }
  echo "the real program's insert passed ($part)"
  exit 0
fi
step="an insert left to finish, keys typed meanwhile"
xdotool key ctrl+End
insert_file
w=$(progress_window)
while p=$(bar "$w") && [ -n "$p" ] && [ "$p" -lt 20 ]; do sleep 0.05; done
# A space (which pressed Cancel when it had the keyboard's focus), Return
# and letters: none of them reach the entry nor stop the insert.
xdotool key space Return z z
for _ in $(seq 240); do progress_shown || break; sleep 0.5; done
! progress_shown || fail "the insert did not end in two minutes"
sleep 1
shot "finished"
saved_state "$work/state-after.png"
! same_state || failed "the status bar does not show the inserted entry as modified"
click 300 300 0.4
# Its first and last lines (the whole is too long for the clipboard).
# (A copy that never came is the check's failure, told as such.)
if first="$(copied ctrl+Home shift+End ctrl+c)"; then
  case "$first" in
    "$before"Lorem*) ;;
    *) failed "after the whole insert, keys typed meanwhile, the entry starts \"${first:0:60}\"" ;;
  esac
else
  failed "the entry's first line could not be read after the whole insert"
fi
if last="$(copied ctrl+End shift+Home ctrl+c)"; then
  [ "$last" = "Zebrafinch last line." ] ||
    failed "after the whole insert, keys typed meanwhile, the entry ends \"$last\""
else
  failed "the entry's last line could not be read after the whole insert"
fi

[ "$failures" -eq 0 ] || { echo "$failures checks of the insert failed" >&2; exit 1; }
echo "the real program's insert passed"

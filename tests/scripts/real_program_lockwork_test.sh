#!/usr/bin/env bash
# A lock asked for while the program is busy is never dropped: the built
# program under Xvfb with openbox, driven by real keys (xdotool).
#   real_program_lockwork_test.sh PROGRAM OUT WRITER [keys] [clicks]
# WRITER (qy_write_entries) makes the journal some 40 MB while the program
# is stopped, so that a backup and a pack take a while. Ctrl+L is pressed at
# a moment drawn from a seeded list while a backup copies and a pack
# rebuilds the files, while an Insert > File of a long RTF shows its
# progress, while a report of every entry is built, and in Preferences, the
# Thesaurus, a Confirm Delete box, the print preview and the activity
# window; the idle minute comes with Preferences up. After each the cover
# must be up within seconds of the work's end (the box the work ends with
# shown over it), what could stop stopped as its Cancel would (the entry as
# it was, nothing deleted), and Alt+O must reach the cover. The rounds of
# "clicks" ask for the lock by a click on the Lock tool button during a
# backup, a pack, the report and ten Insert > File (its progress window
# blocking the main one; Alt+O then without a click on the cover), and
# by Ctrl+L as a Save a Copy through a converter (LibreOffice's .docx,
# pandoc's .epub) puts up its window. The rounds of "copies" (a password
# set) give Escape (three times a converter) or Ctrl+L (twice) at seeded
# moments from 0.2 to 3 s after a Save a Copy's Return, as the entry's source is written and the converter's
# window comes up: Escape must stop the conversion as it does in that
# window (no copy left, nor its part; a copy the converter had already
# finished is whole), Ctrl+L must bring the cover, and after the lock no
# line of the entry nor the password may stay in the program's memory, nor
# any file in the runtime folder's conversions/. Without a group, "keys".
set -uo pipefail

program="$1"
out="$2"
writer="$3"
groups=("${@:4}")
[ ${#groups[@]} -gt 0 ] || groups=(keys)
group() { [[ " ${groups[*]} " == *" $1 "* ]]; }
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"
start_program

# The seconds between the start of each piece of work and the key.
seed="${QY_LOCKWORK_SEED:-$RANDOM}"
echo "seed $seed (QY_LOCKWORK_SEED=$seed repeats the moments)"
delays=(0.2 0.4 0.7 1.0 1.4)
delay() { echo "${delays[$(( (seed + $1) % ${#delays[@]} ))]}"; }
# Those after a Save a Copy's Return.
copy_delays=(0.2 0.5 0.8 1.2 1.6 2.0 2.5 3.0)
copy_delay() { echo "${copy_delays[$(( (seed * 7 + $1) % ${#copy_delays[@]} ))]}"; }
# The journal's password, in the copies' session alone.
password=""
group copies && password='Zq7#lockwork-geheim'

python3 - "$work" << 'PY'
import random, sys
r = random.Random(20261215)
words = "garden morning letter quiet river walked remember the and of under window summer café Łódź don’t".split()
def text(size):
    lines, n = [], 0
    while n < size:
        line = " ".join(r.choice(words) for _ in range(14))
        lines.append(line)
        n += len(line.encode()) + 1
    return "\n".join(lines) + "\n"
long = text(1 << 20)
open(sys.argv[1] + "/long.txt", "w").write(long)
# Its first line and one some 5,000 lines in, counted in memory after a lock.
open(sys.argv[1] + "/first", "w").write(long.split("\n")[0])
open(sys.argv[1] + "/line5000", "w").write(long.split("\n")[4999])
open(sys.argv[1] + "/entry.txt", "w").write(text(2 << 20))
head = r"{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}}" + "\n"
para = r"\pard\plain\f0\fs24 Lorem ipsum dolor sit amet, {\b consectetur} adipiscing {\i elit}, sed do.\par" + "\n"
open(sys.argv[1] + "/long.rtf", "w").write(head + para * ((16 << 20) // len(para)) + "}")
PY

begin "first start"
first_start "Diary"
if [ -n "$password" ]; then
  begin "the password"
  set_password "$password"
  printf '%s' "$password" > "$work/password"
fi
begin "the long entry and twenty more"
click 300 300 0.4; xdotool key ctrl+a Delete
paste_file "$work/long.txt"
xdotool key ctrl+s; sleep 1
xdotool key alt+F4
for _ in $(seq 150); do kill -0 "$pid" 2> /dev/null || break; sleep 0.2; done
kill -0 "$pid" 2> /dev/null && fail "the program did not end on Alt+F4"
entries=()
for _ in $(seq 20); do entries+=("$work/entry.txt"); done
(cd "$out" && env -i PATH="$PATH" "${program_env[@]}" "$writer" "$password" "$work/long.txt" 2 "${entries[@]}" > writer.log 2>&1) ||
  { cat "$out/writer.log" >&2; fail "the entries could not be written (writer.log)"; }
restart_program
# Alt+O on the cover, the password typed when one is set: 1 when the
# journal did not open.
open_from_cover() {
  xdotool key alt+o
  if [ -n "$password" ]; then
    until_true 30 shown "Password" || return 1
    sleep 0.5; typed "$password"; xdotool key Return
    until_true 30 eval '! shown "Password"' || return 1
  fi
  until_true 60 uncovered
}
open_from_cover || fail "Alt+O did not open the journal"
sleep 2
first_line="$(copied ctrl+Home shift+End ctrl+c)"
[ -n "$first_line" ] || fail "the entry's first line could not be read"

# After the key: the cover up within $1 seconds (a box titled $2, when
# given, over it and answered), then Alt+O reaches the cover and the entry
# reads as before. Tells how long the lock took from the key.
rounds=0
# Waits until check (a command) succeeds, at most $1 seconds of the clock
# (a check that takes a screenshot is slow on a busy machine).
within() {
  local end=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}
locked_after() {
  local seconds="$1" box="${2:-}" pressed="$3"
  if [ -n "$box" ]; then
    # The work's box, over the cover. (A key that fell after the work, on
    # its box, closes the box as its Cancel would and locks.)
    if within "$seconds" eval 'shown "$box" || cover_up' && { shown "$box" || within 15 shown "$box"; }; then
      cover_up || failed "the box \"$box\" stands over the open journal, not over the cover"
      xdotool key Return; sleep 0.5
      gone "$box"
    elif ! cover_up; then
      failed "neither the box \"$box\" nor the cover $seconds s after Ctrl+L"
    fi
  fi
  if ! within "$seconds" cover_up; then
    failed "no cover $seconds s after Ctrl+L"
    # The journal as the next round needs it.
    xdotool key Escape; sleep 0.5; xdotool key ctrl+l; until_true 30 cover_up
  fi
  echo "the cover $(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $pressed }") s after the key"
  rounds=$((rounds + 1))
  shot "locked-$rounds"
  # What the lock must have left (a command), looked at under the cover.
  [ -z "${under_cover:-}" ] || "$under_cover"
  # (No click on the cover first: the keyboard is the cover's after every
  # lock, also after a click on the main window while a task's window
  # blocked it.)
  if ! open_from_cover; then
    failed "Alt+O did not reach the cover"
    xdotool windowactivate --sync "$main"; click 700 600; open_from_cover
  fi
  sleep 1
  click 300 300 0.4
  local line
  line="$(copied ctrl+Home shift+End ctrl+c)"
  [ "$line" = "$first_line" ] || failed "the entry's first line reads \"${line:0:60}\", not \"${first_line:0:60}\""
  xdotool key ctrl+Home
}
# After Ctrl+L into a Save a Copy ($1 the key's time): the lock lets the
# converter write the copy whole, so the cover is looked for from the
# converter's end, however long a busy machine takes over it.
locked_after_converter() {
  until_true 900 eval '! pgrep -P "$pid" > /dev/null 2>&1' ||
    failed "the converter still runs 15 minutes after Ctrl+L"
  locked_after 60 "" "$1"
}
press_lock() {
  sleep "$1"
  xdotool key ctrl+l
  date +%s.%N
}

# With nothing at work, for the times below.
begin "Ctrl+L with nothing at work"
at=$(press_lock 0)
locked_after 30 "" "$at"

if group clicks; then
  # A click on the Lock tool button.
  click_lock() {
    sleep "$1"
    date +%s.%N
    xdotool mousemove 591 92 click 1
  }
  n=0
  # (File > Lock is clicked by the in-process tests, while the work holds
  # the input back: here the moments may fall on the box a backup or a pack
  # ends with, which blocks the menus.)
  begin "the Lock tool button while a backup copies the files"
  xdotool key alt+s; sleep 0.5; xdotool key b
  at=$(click_lock "$(delay $n)"); n=$((n + 1))
  locked_after 300 "Backing up" "$at"

  begin "the Lock tool button while a pack rebuilds the files"
  xdotool key alt+s; sleep 0.5; xdotool key i
  at=$(click_lock "$(delay $n)"); n=$((n + 1))
  locked_after 300 "Pack and Regenerate Indexes" "$at"

  begin "the Lock tool button while the report of every entry is built"
  xdotool key alt+f; sleep 0.5; xdotool key f
  window "Journal Entry Selection"; xdotool key Return
  at=$(click_lock "$(delay $n)"); n=$((n + 1))
  locked_after 300 "" "$at"
  shown "Quillory Print Preview" && failed "the report came up as a preview after the lock"

  # The insert's progress window blocks the main one: its Lock button is
  # heard there all the same. The click also gives the main window the
  # keyboard while the progress window blocks it, which the toolkit may
  # not see once that window went: Alt+O must reach the cover all the
  # same. Rounds at seeded moments (QY_LOCKWORK_INSERTS of them).
  for ((round = 1; round <= ${QY_LOCKWORK_INSERTS:-10}; round++)); do
    begin "the Lock tool button while a long RTF is inserted, round $round"
    click 300 300 0.4; xdotool key ctrl+End
    xdotool key alt+i; sleep 0.5; xdotool key f
    window "Open"
    xdotool key ctrl+a; typed "$work/long.rtf"; xdotool key Return
    at=$(click_lock "$(awk -v s=$((seed * 17 + round)) 'BEGIN { srand(s); printf "%.2f", 0.2 + rand() * 1.8 }')")
    locked_after 180 "" "$at"
    # (The entry ends with an empty line, which alone would copy nothing:
    # the last two.)
    text="$(copied ctrl+End shift+Up shift+Home ctrl+c)"
    case "$text" in Lorem*) failed "the insert went on into the locked journal: the entry ends \"${text:0:60}\"" ;; esac
  done

  # Ctrl+L given while the entry's source is written, before the
  # converter's window has the keyboard.
  kinds=()
  command -v soffice > /dev/null && kinds+=(docx)
  command -v pandoc > /dev/null && kinds+=(epub)
  for kind in "${kinds[@]}"; do
    for wait in 1.2 2.0; do
      begin "Ctrl+L $wait s into a Save a Copy as .$kind"
      copy="$home/Documents/copy-$wait.$kind"
      click 300 300 0.4
      xdotool key alt+f; sleep 0.5; xdotool key e
      window "Save"
      xdotool key ctrl+a; typed "$copy"; xdotool key Return
      at=$(press_lock "$wait")
      locked_after_converter "$at"
    done
  done
fi

if group copies; then
  kinds=()
  command -v soffice > /dev/null && kinds+=(docx)
  command -v pandoc > /dev/null && kinds+=(epub)
  [ ${#kinds[@]} -gt 0 ] || { echo "SKIP: neither soffice nor pandoc is installed"; exit 77; }
  conversions="$home/runtime/conversions"
  # A converter the program runs now (its child).
  converting() { pgrep -P "$pid" > /dev/null 2>&1; }
  # The copy $1 is whole (both formats are zip files), or not there; no
  # part of it is left beside it (nothing else new in its folder).
  copy_whole_or_none() {
    local part
    part=$(find "$(dirname "$1")" -maxdepth 1 -type f -newer "$work/before-copy" ! -path "$1" -print -quit)
    [ -z "$part" ] || { failed "a part of the copy is left: $part"; return; }
    [ ! -e "$1" ] || unzip -tq "$1" > /dev/null 2>&1 || failed "the copy $1 is not whole"
  }
  # Under the cover: no line of the entry nor the password in memory, no
  # file in conversions/.
  nothing_kept() {
    local counts text n
    counts=$(still_copies "$work/first" "$work/line5000" "$work/password")
    echo "after the lock: $(cut -d' ' -f2- <<< "$counts" | paste -sd';')"
    for text in first line5000 password; do
      n=$(grep -F "$work/$text " <<< "$counts" | awk '{ print $2 }')
      [ "${n:-1}" -eq 0 ] || failed "${n:-?} copies of $text stay in memory after the lock"
    done
    left=$(find "$conversions" -type f 2> /dev/null | head -3)
    [ -z "$left" ] || failed "files stay in conversions/ after the lock: $left"
  }
  save_a_copy() {
    touch "$work/before-copy"; sleep 1
    click 300 300 0.4
    xdotool key alt+f; sleep 0.5; xdotool key e
    window "Save"
    xdotool key ctrl+a; typed "$1"; xdotool key Return
    returned=$(date +%s.%N)
    # (A key given while the file dialog is still up is the dialog's.)
    until_true 30 eval '! shown "Save"'
  }
  # What is left of $1 seconds after the file dialog's Return.
  rest() { awk "BEGIN { r = $1 - ($(date +%s.%N) - $returned); print (r > 0 ? r : 0) }"; }
  n=0
  for kind in "${kinds[@]}"; do
    for round in 1 2 3; do
      wait=$(copy_delay $n); n=$((n + 1))
      begin "Escape $wait s into a Save a Copy as .$kind"
      copy="$home/Documents/escape-$round.$kind"
      save_a_copy "$copy"
      # Whether the converter had run (and ended) before the key, looked
      # for meanwhile.
      started=0
      while [ "$(rest "$wait")" != 0 ]; do
        converting && started=1
        sleep 0.05
      done
      there=0; [ -e "$copy" ] && there=1
      xdotool key Escape
      running=0; converting && running=1 started=1
      sleep 2
      # Given before the converter started, or while it ran on for two
      # seconds more (the key was surely heard): the copy must not come.
      must_stop=0
      [ "$there" = 0 ] && { [ "$started" = 0 ] || { [ "$running" = 1 ] && converting; }; } && must_stop=1
      until_true 120 eval '! converting' || failed "the converter still runs 2 minutes after Escape"
      caught_up
      if [ -e "$copy" ] && [ "$must_stop" = 1 ]; then
        failed "Escape $wait s after Return did not stop the conversion: the copy was written"
      fi
      copy_whole_or_none "$copy"
      echo "the copy after Escape: $([ -e "$copy" ] && echo written || echo none) (converter started before the key: $started)"
      rm -f "$copy"
    done
    for round in 1 2; do
      wait=$(copy_delay $n); n=$((n + 1))
      begin "Ctrl+L $wait s into a Save a Copy as .$kind"
      copy="$home/Documents/lock-$round.$kind"
      save_a_copy "$copy"
      at=$(press_lock "$(rest "$wait")")
      under_cover=nothing_kept locked_after_converter "$at"
      copy_whole_or_none "$copy"
      rm -f "$copy"
    done
  done
fi

if group keys; then

  begin "Ctrl+L while a backup copies the files"
  xdotool key alt+s; sleep 0.5; xdotool key b
  at=$(press_lock "$(delay 1)")
  locked_after 300 "Backing up" "$at"

  begin "Ctrl+L while a pack rebuilds the files"
  xdotool key alt+s; sleep 0.5; xdotool key i
  at=$(press_lock "$(delay 2)")
  locked_after 300 "Pack and Regenerate Indexes" "$at"

  begin "Ctrl+L while a long RTF is inserted"
  click 300 300 0.4; xdotool key ctrl+End
  xdotool key alt+i; sleep 0.5; xdotool key f
  window "Open"
  xdotool key ctrl+a; typed "$work/long.rtf"; xdotool key Return
  at=$(press_lock "$(delay 3)")
  locked_after 180 "" "$at"
  text="$(copied ctrl+End shift+Up shift+Home ctrl+c)"
  case "$text" in Lorem*) failed "the insert went on into the locked journal: the entry ends \"${text:0:60}\"" ;; esac

  begin "Ctrl+L while the report of every entry is built"
  xdotool key alt+f; sleep 0.5; xdotool key f
  window "Journal Entry Selection"; xdotool key Return
  at=$(press_lock "$(delay 4)")
  locked_after 300 "" "$at"
  shown "Quillory Print Preview" && failed "the report came up as a preview after the lock"

  for dialog in "Quillory Preferences" "Thesaurus" "Confirm Delete" "Quillory Print Preview" "Activity Window"; do
    begin "Ctrl+L in $dialog"
    click 300 300 0.4
    case "$dialog" in
      "Quillory Preferences") xdotool key alt+s; sleep 0.5; xdotool key p ;;
      Thesaurus) xdotool key shift+F7 ;;
      "Confirm Delete") xdotool key ctrl+d ;;
      "Quillory Print Preview") xdotool key alt+f; sleep 0.5; xdotool key v ;;
      "Activity Window") xdotool key ctrl+alt+w ;;
    esac
    window "$dialog"
    xdotool windowactivate "$(xdotool search --onlyvisible --name "^$dialog" | head -1)" 2> /dev/null; sleep 0.5
    at=$(press_lock 0.3)
    locked_after 60 "" "$at"
    [ "$dialog" = "Activity Window" ] && { xdotool key ctrl+alt+w; sleep 0.5; }
    shown "$dialog" && [ "$dialog" != "Activity Window" ] && failed "\"$dialog\" stayed up over the cover"
  done

  begin "the idle minute with Preferences up"
  idle_setting lock 1
  click 300 300 0.4
  xdotool key alt+s; sleep 0.5; xdotool key p
  window "Quillory Preferences"
  at=$(date +%s.%N)
  locked_after 240 "" "$at"
  shown "Quillory Preferences" && failed "Preferences stayed up over the cover"

fi

[ "$failures" -eq 0 ] || { echo "$failures checks of locks during work failed" >&2; exit 1; }
echo "every lock asked for during work came"

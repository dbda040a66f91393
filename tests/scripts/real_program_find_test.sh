#!/usr/bin/env bash
# Advanced Find over long entries, ended while it works, in the built
# program under Xvfb with openbox, by real keys and clicks:
#   real_program_find_test.sh PROGRAM OUT WRITER [ROUNDS [SEED]]
# WRITER (qy_write_entries) puts five entries of 4 MB, "umbrella" every
# 4,000 lines, into the journal while the program is stopped. Each round
# searches for "umbrella" and, at a moment drawn from 0 to 3 s after
# Return, presses Escape, clicks Done, presses Ctrl+L in the search window
# or clicks the Lock tool button. After each press the program must answer
# (the search window goes and opens again on its key; a lock covers the
# journal and Open uncovers it). At the end a word is typed into today's
# entry, a search started, and SIGTERM at a drawn moment must end the
# program with the word stored.
set -uo pipefail

program="$1"
out="$2"
writer="$3"
rounds="${4:-30}"
seed="${5:-$(( (RANDOM << 15 | RANDOM) % 100000 ))}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"
echo "rounds: $rounds, seed: $seed (real_program_find_test.sh PROGRAM OUT WRITER $rounds $seed repeats them)"
RANDOM=$seed

start_program
begin "first start"
first_start "Diary"

# Today's entry, pasted and saved: the form the writer gives the long ones.
printf 'A short day.\nNothing found here.\n' > "$work/like.txt"
begin "today's entry"
click 300 300 0.4; xdotool key ctrl+a Delete
paste_file "$work/like.txt"
xdotool key ctrl+s; sleep 1

python3 - "$work" << 'PY'
import random, sys
r = random.Random(20261215)
words = "garden morning letter quiet river walked remember the and of under window summer café Łódź don’t".split()
lines, n = [], 0
while n < 4 << 20:
    text = " ".join(r.choice(words) for _ in range(14))
    if len(lines) % 4000 == 1999:
        text += " umbrella"
    lines.append(text)
    n += len(text.encode()) + 1
open(sys.argv[1] + "/long.txt", "w").write("\n".join(lines) + "\n")
PY

begin "five long entries"
xdotool key alt+F4
for _ in $(seq 150); do kill -0 "$pid" 2> /dev/null || break; sleep 0.2; done
kill -0 "$pid" 2> /dev/null && fail "the program did not end on Alt+F4"
(cd "$out" && env -i PATH="$PATH" "${program_env[@]}" "$writer" "" "$work/like.txt" 1 \
  "$work/long.txt" "$work/long.txt" "$work/long.txt" "$work/long.txt" "$work/long.txt" > writer.log 2>&1) ||
  { cat "$out/writer.log" >&2; fail "the long entries were not written (writer.log)"; }

begin "the start"
restart_program
xdotool key alt+o
until_true 60 uncovered || fail "Open did not uncover the journal"
sleep 2

covered() { ! shown "Advanced Find" && cover_up; }
find_window() { xdotool search --onlyvisible --name '^Advanced Find' 2> /dev/null | head -1; }
# The search window's Done button, clicked where the window is now (the
# window moves off each hit it shows).
click_done() {
  local w g x y
  w="$(find_window)"
  [ -n "$w" ] || return 1
  # (xwininfo's corner is the window's own; xdotool's counts the frame.)
  g=$(xwininfo -id "$w")
  x=$(sed -n 's/.*Absolute upper-left X: *\([0-9-]*\).*/\1/p' <<< "$g")
  y=$(sed -n 's/.*Absolute upper-left Y: *\([0-9-]*\).*/\1/p' <<< "$g")
  xdotool mousemove $((x + 366)) $((y + 214)) click 1
}
# The program answers: its search window opens on its key and closes on
# Escape.
answers() {
  xdotool key ctrl+shift+f
  until_true 30 shown "Advanced Find" || return 1
  sleep 0.3
  xdotool key Escape
  until_true 30 eval '! shown "Advanced Find"'
}

presses=(escape done key button)
declare -A tally
for round in $(seq "$rounds"); do
  press=${presses[$((RANDOM % ${#presses[@]}))]}
  ms=$((RANDOM % 3001))
  begin "round $round: $press $ms ms after Return"
  xdotool key ctrl+shift+f
  until_true 30 shown "Advanced Find" || { failed "no search window on Ctrl+Shift+F"; continue; }
  sleep 0.5
  xdotool key ctrl+a; typed "umbrella"; xdotool key Return
  sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
  case "$press" in
    escape) xdotool key Escape ;;
    done) click_done || xdotool key Escape ;;
    key) xdotool key ctrl+l ;;
    button) click 591 92 ;;
  esac
  case "$press" in
    escape | done)
      until_true 60 eval '! shown "Advanced Find"' ||
        { failed "the search window stays up after $press at $ms ms: the program does not answer"; break; }
      answers || { failed "after $press at $ms ms the program does not answer its keys"; break; }
      tally[$press]=$((${tally[$press]:-0} + 1))
      ;;
    key | button)
      until_true 60 covered ||
        { failed "no lock by $press at $ms ms: the journal stays on the screen"; break; }
      tally[$press]=$((${tally[$press]:-0} + 1))
      xdotool key alt+o
      until_true 90 uncovered || { failed "Open after the lock by $press did not uncover the journal"; break; }
      sleep 2
      ;;
  esac
done
for k in "${!tally[@]}"; do echo "rounds ended by $k: ${tally[$k]}"; done

# SIGTERM while a search runs ends the program, with the word typed
# before the search stored.
ms=$((RANDOM % 3001))
begin "SIGTERM $ms ms after Return"
xdotool key alt+t; sleep 3
click 300 300 0.4; xdotool key ctrl+End; typed " Zanzibar"; sleep 0.5
xdotool key ctrl+shift+f
until_true 30 shown "Advanced Find" || failed "no search window on Ctrl+Shift+F"
sleep 0.5
xdotool key ctrl+a; typed "umbrella"; xdotool key Return
sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
kill -TERM "$pid"
for _ in $(seq 300); do kill -0 "$pid" 2> /dev/null || break; sleep 0.2; done
kill -0 "$pid" 2> /dev/null && fail "SIGTERM did not end the program in a minute"
restart_program
xdotool key alt+o; sleep 3
xdotool key alt+t; sleep 2
click 300 300 0.4
text="$(entry_text)"
[[ "$text" == *"Zanzibar"* ]] || failed "the word typed before SIGTERM was not stored: today's entry reads \"${text:0:120}\""

[ "$failures" -eq 0 ] || { echo "$failures checks of Advanced Find's ends failed" >&2; exit 1; }
echo "Advanced Find ended by every press at every moment"

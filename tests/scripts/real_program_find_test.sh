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
# journal and Open uncovers it). Each round logs when its press fell
# against the first hit shown (the hit's selection seen on the screen); a
# third of the rounds aims its press at the moments before the hit showed
# in the rounds before, and a third presses while the hit is shown: 0 to
# 400 ms after the screen is seen with it. At the end a word is typed into today's
# entry, a search started, and SIGTERM at a drawn moment must end the
# program with the word stored; the five long entries must read back as
# they were written.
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

now_ms() { date +%s%3N; }
# Pixels of the selection's colour in the entry's area, the search window
# (where it was before and after the screenshot, frame and all; its
# progress bar has that colour) left out.
hit_pixels() {
  local w g x y wd ht mask=()
  for pass in 1 2; do
    w="$(find_window)"
    if [ -n "$w" ] && g=$(xwininfo -id "$w" 2> /dev/null); then
      x=$(sed -n 's/.*Absolute upper-left X: *\([0-9-]*\).*/\1/p' <<< "$g")
      y=$(sed -n 's/.*Absolute upper-left Y: *\([0-9-]*\).*/\1/p' <<< "$g")
      wd=$(sed -n 's/.*Width: *\([0-9]*\).*/\1/p' <<< "$g")
      ht=$(sed -n 's/.*Height: *\([0-9]*\).*/\1/p' <<< "$g")
      mask+=(-fill black -draw "rectangle $((x - 12)),$((y - 40)) $((x + wd + 12)),$((y + ht + 12))")
    fi
    # (Unpacked: packing a picture costs more than taking it.)
    if [ "$pass" = 1 ]; then
      now_ms > "$work/shot-from"
      import -window root "$work/hit.ppm" 2> /dev/null
      now_ms > "$work/shot-to"
    fi
  done
  convert "$work/hit.ppm" "${mask[@]}" -crop 1380x700+5+155 +repage -fill black +opaque "$highlight_colour" \
    -fill white -opaque "$highlight_colour" -format '%[fx:round(mean*w*h)]' info: 2> /dev/null
}
no_hit_shown() { [ "$(hit_pixels)" -lt 200 ] 2> /dev/null; }
# Looks at the screen from Return (ms $1) until the file $2.stop appears;
# $2 gets the ms span of the screenshot that first saw the hit selected
# ("- -" for none: the span of the last screenshot then), and how many
# looks there were. The screen the hit was first seen on is kept as $3.
watch_hit() {
  local from="$1" file="$2" seen="- -" last="- -" looks=0
  while [ ! -e "$file.stop" ]; do
    looks=$((looks + 1))
    if [ "$(hit_pixels)" -ge 200 ] 2> /dev/null; then
      seen="$(($(cat "$work/shot-from") - from)) $(($(cat "$work/shot-to") - from))"
      convert "$work/hit.ppm" "$3" 2> /dev/null
      break
    fi
    last="$(($(cat "$work/shot-from") - from)) $(($(cat "$work/shot-to") - from))"
  done
  echo "$seen $last $looks" > "$file"
}

presses=(escape done key button)
declare -A tally
declare -A fell
seen_at=""
for round in $(seq "$rounds"); do
  press=${presses[$((RANDOM % ${#presses[@]}))]}
  ms=$((RANDOM % 3001))
  aimed="" on_hit=""
  # A third of the rounds press in the 800 ms before the hit showed last:
  # while it is being laid out and shown.
  if [ -n "$seen_at" ] && [ $((round % 3)) = 0 ]; then
    ms=$((seen_at - RANDOM % 800)); [ "$ms" -lt 0 ] && ms=0
    aimed=" (aimed before the hit seen at $seen_at ms)"
  fi
  # A third while the hit is shown: the moment is counted from the screen
  # seen with it, whenever a busy machine shows it.
  if [ $((round % 3)) = 1 ]; then
    on_hit=1 ms=$((RANDOM % 401))
    begin "round $round: $press $ms ms after the hit is seen"
  else
    begin "round $round: $press $ms ms after Return$aimed"
  fi
  # Today's entry first: the hit a round before left selected would be
  # taken for this round's.
  xdotool key alt+t
  until_true 20 no_hit_shown || echo "  a selection stays on the screen before the search"
  xdotool key ctrl+shift+f
  until_true 30 shown "Advanced Find" || { failed "no search window on Ctrl+Shift+F"; continue; }
  sleep 0.5
  xdotool key ctrl+a; typed "umbrella"; xdotool key Return
  returned=$(now_ms)
  rm -f "$work/watch" "$work/watch.stop"
  watch_hit "$returned" "$work/watch" "$out/round-$round-hit.png" &
  watcher=$!
  # (The watcher ends by itself once it has seen the hit.)
  if [ -n "$on_hit" ] && ! until_true 90 test -s "$work/watch"; then
    failed "the search showed no hit in 90 s"
  fi
  sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
  pressed=$(( $(now_ms) - returned ))
  touch "$work/watch.stop"
  wait "$watcher"
  read -r hit_from hit_to last_from last_to looks < "$work/watch"
  if [ "$hit_from" = "-" ]; then
    echo "  $press fell at $pressed ms, before any hit was seen ($looks looks, the last taken $last_from-$last_to ms)"
    fell[before]=$((${fell[before]:-0} + 1))
  else
    # Shown by the end of that screenshot, not yet at the start of the
    # look before.
    when=around
    [ "$hit_to" -le "$pressed" ] && when=after
    [ "$hit_from" -ge "$pressed" ] && when=before
    echo "  $press fell at $pressed ms ($when the hit): it was first seen on the screen taken" \
      "$hit_from-$hit_to ms (look $looks; the one before $last_from-$last_to ms)"
    fell[$when]=$((${fell[$when]:-0} + 1))
    seen_at=$hit_to
  fi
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
echo "presses before the hit was seen: ${fell[before]:-0}, around it: ${fell[around]:-0}, after it: ${fell[after]:-0}"
on_hits=$(( (rounds + 2) / 3 ))
[ $((${fell[around]:-0} + ${fell[after]:-0})) -ge "$on_hits" ] ||
  failed "of the $on_hits presses timed to the hit shown only $((${fell[around]:-0} + ${fell[after]:-0})) came while it showed"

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
begin "the searched entries read back"
(cd "$out" && env -i PATH="$PATH" "${program_env[@]}" "$writer" --check "" "$work/like.txt" 1 \
  "$work/long.txt" "$work/long.txt" "$work/long.txt" "$work/long.txt" "$work/long.txt" > check.log 2>&1) ||
  failed "the searched entries changed: $(tail -3 "$out/check.log")"
cat "$out/check.log"
restart_program
xdotool key alt+o; sleep 3
xdotool key alt+t; sleep 2
click 300 300 0.4
text="$(entry_text)"
[[ "$text" == *"Zanzibar"* ]] || failed "the word typed before SIGTERM was not stored: today's entry reads \"${text:0:120}\""

[ "$failures" -eq 0 ] || { echo "$failures checks of Advanced Find's ends failed" >&2; exit 1; }
echo "Advanced Find ended by every press at every moment"

#!/usr/bin/env bash
# Typing on the cover at any rhythm, and typing on through Open: the built
# program under Xvfb with openbox, driven by real key presses and clicks
# (xdotool).
#   real_program_rhythm_test.sh PROGRAM OUT
# Rounds of a sentence typed on the cover, pauses of 0 to 3 s drawn before
# and after each of its Spaces and Enters (Shift+Enter and Ctrl+Enter too)
# and some letters 1 to 2 s apart, the cover brought by Ctrl+H, Ctrl+L or
# the idle minute's lock, then Space or Enter once more between pauses (the
# cover must stay up through it all), then Alt+O or a click to open, with
# and without a password: the entry must read as before with nothing
# selected. Rounds of a sentence begun by the Space, Enter, Shift+Enter or
# Ctrl+Enter that opens, typed on after 0.6 s: the entry must keep all it
# read, with the letters at its caret. The stored entry must read the same
# after the program is started again. Typing through Open is watched by
# the program's own word (its title, which says while Open is at work; the
# screen must show the cover meanwhile), one xdotool in the background
# typing at a steady 120 ms a key and counting the letters it gave: the
# letters in the entry must follow it whole, the last of those typed in
# their order, taking in every letter typed after the program said the
# entry shows. So from the moment Open is clicked on a long entry (5 MB),
# and from Enter in the password box on a long entry (3 MB). The seed of
# the pauses is printed; QY_RHYTHM_SEED repeats it.
set -uo pipefail

program="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"
start_program

seed="${QY_RHYTHM_SEED:-$(($(date +%s%N) / 1000 % 1000000))}"
echo "rhythm seed $seed (QY_RHYTHM_SEED=$seed repeats it)"
RANDOM=$seed

password='Rhythm-Key-42'
step="first start"
first_start "Diary"

line_a="A calm morning by the river."
line_b="Notes kept whole."
entry="$(printf '%s\n%s' "$line_a" "$line_b")"
click 300 300 0.4
typed "$line_a"; xdotool key Return; typed "$line_b"
xdotool key ctrl+s; sleep 1
text="$(entry_text)"
[ "$text" = "$entry" ] || fail "the entry typed reads \"$text\""

# A pause of $1 to $2 ms drawn from the seed.
pause() {
  local ms=$(($1 + RANDOM % ($2 - $1 + 1)))
  sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
}
cover_stays() {
  if ! cover_up || shown "Password"; then
    failed "$1 typed on the cover after pauses opened the journal"
    return 1
  fi
}
words=(dear diary today was fine we walked home late and the rain stopped)
# A sentence typed on the cover as someone typing without looking types it.
type_on_cover() {
  local n=$((3 + RANDOM % 3)) i word cut key
  for ((i = 0; i < n; i++)); do
    if [ "$i" -gt 0 ]; then
      pause 0 3000
      case $((RANDOM % 6)) in
        0 | 1 | 2) key=space ;;
        3) key=Return ;;
        4) key=shift+Return ;;
        *) key=ctrl+Return ;;
      esac
      xdotool key "$key"
      pause 0 3000
      cover_stays "$key" || return 1
    fi
    word="${words[RANDOM % ${#words[@]}]}"
    if ((RANDOM % 3 == 0)); then
      cut=$((1 + RANDOM % (${#word} - 1)))
      typed "${word:0:cut}"; pause 1000 2000; typed "${word:cut}"
    else
      typed "$word"
    fi
  done
}

# The entry selected whole, then the cover by $1 (hide, lock or idle-*),
# clicked on; false when no cover came.
select_and_cover() {
  click 300 300 0.4
  xdotool key ctrl+a; sleep 0.4
  case "$1" in
    hide) xdotool key ctrl+h ;;
    lock) xdotool key ctrl+l ;;
    idle-*) sleep 62 ;;
  esac
  until_true 30 cover_up || { failed "no cover after $1"; return 1; }
  sleep 1
  click 700 250 0.3
}

rounds=0
# One round: the entry selected whole, the cover by $1, a sentence typed on
# it, then $2 (space or Return) between pauses, and the journal opened by
# $3; $4 = with a password.
rhythm_round() {
  local into="$1" press="$2" outof="$3" locked="$4"
  step="cover by $into, typed on, $press, opened by $outof${locked:+, with a password}"
  select_and_cover "$into" || return
  type_on_cover || return
  pause 0 3000; xdotool key "$press"; pause 0 3000
  cover_stays "$press" || return
  case "$outof" in
    alt-o) xdotool key alt+o ;;
    click) cover_button; click "$open_x" "$open_y" 0.2 ;;
  esac
  if [ -n "$locked" ]; then
    window "Password"; typed "$password"; xdotool key Return; gone "Password"
  fi
  until_true 30 uncovered || { failed "the journal did not open by $outof"; return; }
  sleep 1.5
  ! selection_highlighted || failed "Open gave back the selection after typing on the cover: a highlight on the screen"
  text="$(entry_text)"
  echo "$step: the entry reads \"$(tr '\n' '|' <<< "$text")\""
  [ "$text" = "$entry" ] || failed "keys typed on the cover changed the entry: it reads \"$text\""
  rounds=$((rounds + 1))
}

# A sentence begun on the cover by the key that opens (nothing typed there
# before it) and typed on after 0.6 s: the entry keeps all it read, nothing
# selected for the letters to replace, and takes those typed once the
# program said it shows, at its caret (its end, where Ctrl+A left it).
begun_round() {
  local into="$1" key="$2"
  step="cover by $into, a sentence begun by $key"
  select_and_cover "$into" || return
  printf '%s\n' "$entry" > "$work/before.txt"
  typing_through_open " dear diary" key "$key" sleep 0.6
  check_letters_landed "$work/before.txt" " dear diary"
  [ -s "$work/back.txt" ] && entry="$(cat "$work/back.txt")"
  echo "$step: the entry reads \"$(tr '\n' '|' <<< "$entry")\""
  rounds=$((rounds + 1))
}

rhythm_round hide space alt-o ""
rhythm_round lock Return click ""
begun_round hide Return
begun_round lock ctrl+Return
begun_round hide shift+Return
begun_round lock space

# The entry made long ($2 MB, into $work/$1), the caret at its end (its
# last line short), saved.
long_entry() {
  python3 - "$work/$1" "$2" << 'PY'
import random, sys
r = random.Random(20261215)
words = "garden morning letter quiet river walked remember the and of under window summer".split()
lines, size = [], 0
while size < int(sys.argv[2]) << 20:
    text = " ".join(r.choice(words) for _ in range(14))
    lines.append(text)
    size += len(text) + 1
lines.append("The end.")
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
  click 300 300 0.4
  xdotool key ctrl+a
  paste_file "$work/$1"
  xdotool key BackSpace ctrl+End ctrl+s; sleep 2
}
sentence="the rain stopped and we walked home along the river talking of the summer to come and of the garden we would plant under the window once the frost has gone for good this year"

# Open clicked after a lock with the entry long (5 MB) and typed on from
# that moment: each letter lands, or was typed while the program said the
# journal was opening (the cover up, saying so); those typed once it said
# the entry shows all land. Then the entry as it was.
step="typing from the moment Open is pressed on a long entry"
long_entry long5.txt 5
xdotool key ctrl+l
until_true 60 cover_up || fail "no cover after Ctrl+L"
sleep 1
cover_button
typing_through_open "$sentence" mousemove "$open_x" "$open_y" click 1
check_letters_landed "$work/long5.txt" "$sentence"
xdotool key ctrl+a BackSpace; sleep 1
typed "$line_a"; xdotool key Return; typed "$line_b"
xdotool key ctrl+s; sleep 1
entry="$(printf '%s\n%s' "$line_a" "$line_b")"
text="$(entry_text)"
[ "$text" = "$entry" ] || fail "the entry typed again reads \"$text\""
step="the password"
set_password "$password"
idle_setting lock 1
rhythm_round idle-lock space click 1
idle_setting lock 30
rhythm_round lock space alt-o 1
rhythm_round hide Return click ""

# The program started again: the entry stored reads as before.
step="the entry stored"
xdotool key alt+F4
for _ in $(seq 150); do kill -0 "$pid" 2> /dev/null || break; sleep 0.2; done
kill -0 "$pid" 2> /dev/null && fail "the program did not end on Alt+F4"
restart_program
xdotool key alt+o; window "Password"; typed "$password"; xdotool key Return; gone "Password"; sleep 3
text="$(entry_text)"
[ "$text" = "$entry" ] || failed "the entry stored reads \"$(tr '\n' '|' <<< "$text")\", not the entry typed"
echo "after a restart the entry stored reads \"$(tr '\n' '|' <<< "$text")\""

# The entry made long again (3 MB), locked, opened with its password and
# typed on at once after Enter in its box: every letter typed after the
# program said the entry shows lands.
step="typing on through Open"
long_entry long3.txt 3
xdotool key ctrl+l
until_true 60 cover_up || fail "no cover after Ctrl+L"
sleep 1
xdotool key alt+o; window "Password"; typed "$password"
typing_through_open "$sentence" key Return
check_letters_landed "$work/long3.txt" "$sentence"

[ "$failures" -eq 0 ] || { echo "$failures checks of typing on the cover and through Open failed" >&2; exit 1; }
echo "typing at any rhythm passed: $rounds rounds on the cover, seed $seed"

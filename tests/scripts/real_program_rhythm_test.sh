#!/usr/bin/env bash
# Typing on the cover at any rhythm, and typing on through Open: the built
# program under Xvfb with openbox, driven by real key presses and clicks
# (xdotool).
#   real_program_rhythm_test.sh PROGRAM OUT
# Rounds of a sentence typed on the cover, pauses of 0 to 3 s drawn before
# and after each of its Spaces and Enters and some letters 1 to 2 s apart,
# the cover brought by Ctrl+H, Ctrl+L or the idle minute's lock, then Space
# or Enter once more between pauses (the cover must stay up through it
# all), then Alt+O or a click to open, with and without a password: the
# entry must read as before with nothing selected, and so must the stored
# entry read after the program is started again. Then the entry made long
# (3 MB), its caret at its end, locked, opened with its password and typed
# on at once at a steady 120 ms a key (one xdotool in the background,
# counting the letters it gave) while the script watches the screen for the
# entry shown as it was left: the letters in the entry must follow it
# whole, the last of those typed in their order, and take in every letter
# typed after the entry showed. The seed of the pauses is printed;
# QY_RHYTHM_SEED repeats it.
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
      if ((RANDOM % 3 == 0)); then key=Return; else key=space; fi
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

rounds=0
# One round: the entry selected whole, the cover by $1, a sentence typed on
# it, then $2 (space or Return) between pauses, and the journal opened by
# $3; $4 = with a password.
rhythm_round() {
  local into="$1" press="$2" outof="$3" locked="$4"
  step="cover by $into, typed on, $press, opened by $outof${locked:+, with a password}"
  click 300 300 0.4
  xdotool key ctrl+a; sleep 0.4
  case "$into" in
    hide) xdotool key ctrl+h ;;
    lock) xdotool key ctrl+l ;;
    idle-*) sleep 62 ;;
  esac
  until_true 30 cover_up || { failed "no cover after $into"; return; }
  sleep 1
  click 700 250 0.3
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

rhythm_round hide space alt-o ""
rhythm_round lock Return click ""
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
start_program
window "QUILLORY"
main="$(xdotool search --onlyvisible --name '^QUILLORY' | head -1)"
xdotool windowsize "$main" 1400 900; xdotool windowmove "$main" 0 0; xdotool windowactivate "$main"; sleep 1
keep_cover_look
xdotool key alt+o; window "Password"; typed "$password"; xdotool key Return; gone "Password"; sleep 3
text="$(entry_text)"
[ "$text" = "$entry" ] || failed "the entry stored reads \"$(tr '\n' '|' <<< "$text")\", not the entry typed"
echo "after a restart the entry stored reads \"$(tr '\n' '|' <<< "$text")\""

# The entry made long, the caret at its end (its last line short): Open
# after a lock shows today's entry.
step="typing on through Open"
python3 - "$work" << 'PY'
import random, sys
r = random.Random(20261215)
words = "garden morning letter quiet river walked remember the and of under window summer".split()
lines, size = [], 0
while size < 3 << 20:
    text = " ".join(r.choice(words) for _ in range(14))
    lines.append(text)
    size += len(text) + 1
lines.append("The end.")
open(sys.argv[1] + "/long.txt", "w").write("\n".join(lines) + "\n")
PY
click 300 300 0.4
xdotool key ctrl+a
paste_file "$work/long.txt"
xdotool key BackSpace ctrl+End ctrl+s; sleep 2
# The upper part of the entry's view, above the last lines where the
# letters go: the entry shows as it was left once it shows this again.
view_top() { convert "$1" -crop 1380x300+5+160 +repage "$2"; }
import -window root "$work/left.png"; view_top "$work/left.png" "$work/left-top.png"
shown_as_left() {
  import -window root "$work/now.png"; view_top "$work/now.png" "$work/now-top.png"
  local d
  d=$(compare -metric AE "$work/left-top.png" "$work/now-top.png" /dev/null 2>&1 | cut -d' ' -f1)
  [ "${d%%.*}" -le 20 ] 2> /dev/null
}
xdotool key ctrl+l
until_true 60 cover_up || fail "no cover after Ctrl+L"
sleep 1
xdotool key alt+o; window "Password"; typed "$password"
# Typed on at once after Enter, a letter every 120 ms by one xdotool (its
# own rhythm steady, whatever else runs), which prints a line after each
# letter it gave: their count so far.
sentence="the rain stopped and we walked home along the river talking of the summer to come and of the garden we would plant under the window once the frost has gone for good this year"
letters=()
for ((i = 0; i < ${#sentence}; i++)); do
  letters+=(type --terminator END "${sentence:i:1}" END getmouselocation sleep 0.12)
done
: > "$work/given"
xdotool key Return
stdbuf -oL xdotool "${letters[@]}" > "$work/given" &
typer=$!
pids+=("$typer")
# Watched while the letters come: the letters given once the entry shows
# (from two after the count read then: the one being typed may have
# started before) must all land.
shown_after=""
while kill -0 "$typer" 2> /dev/null; do
  if shown_as_left; then shown_after=$(wc -l < "$work/given"); break; fi
done
cp "$work/left-top.png" "$out/view-left.png"; cp "$work/now-top.png" "$out/view-watched.png" 2> /dev/null
wait "$typer"
sleep 2
if [ -z "$shown_after" ]; then
  failed "the entry never showed as it was left while ${#sentence} letters were typed"
else
  entry_text > "$work/back.txt"
  result=$(python3 - "$work/long.txt" "$work/back.txt" "$sentence" "$shown_after" << 'PY'
import sys
long, back = (open(f, encoding="utf-8").read().rstrip("\n") for f in sys.argv[1:3])
sentence, shown = sys.argv[3], int(sys.argv[4])
must = len(sentence) - min(len(sentence), shown + 1)
if not back.startswith(long):
    print(f"the entry lost what it read: {len(back)} characters back of {len(long)}, its end \"{back[-80:]}\"")
    sys.exit(1)
rest = back[len(long):]
tail = next(k for k in range(min(len(rest), len(sentence)), -1, -1) if rest.endswith(sentence[len(sentence) - k:]))
print(f"{len(rest)} letters after the entry, the last {tail} of the {len(sentence)} typed in their order; "
      f"{must} were typed after the entry showed")
if tail < len(rest):
    print(f"the entry took letters out of order or given before it showed: it ends \"{rest[-100:]}\"")
    sys.exit(1)
sys.exit(0 if len(rest) >= must else 2)
PY
)
  status=$?
  echo "$result"
  case "$status" in
    0) ;;
    2) failed "letters typed after the entry showed were dropped: $result" ;;
    *) failed "$result" ;;
  esac
fi

[ "$failures" -eq 0 ] || { echo "$failures checks of typing on the cover and through Open failed" >&2; exit 1; }
echo "typing at any rhythm passed: $rounds rounds on the cover, seed $seed"

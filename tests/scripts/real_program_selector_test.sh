#!/usr/bin/env bash
# The journal selector of the built program as its user works it: under
# Xvfb with openbox, a fresh HOME, real key presses and clicks through the
# window system (xdotool).
#   real_program_selector_test.sh PROGRAM OUT
# Two journals made; a journal chosen in the selector, by the mouse or the
# keys, the other one and back or the one shown, gives the keys back to the
# entry: the next letter lands there, and the entry holds every letter
# typed after a choice.
set -uo pipefail

program="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"
start_program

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
fi
[ "$failures" -eq 0 ] || { echo "$failures checks of the journal selector failed" >&2; exit 1; }
echo "the journal selector passed"

#!/usr/bin/env bash
# Keys given on the cover change no entry: the built program under Xvfb with
# openbox, driven by real key presses and clicks (xdotool).
#   real_program_cover_test.sh PROGRAM OUT
# An entry is selected whole; the cover comes over it by each route (Ctrl+H,
# Ctrl+L, the idle minute's hide and lock, and the window given back by a
# second start or the window manager after Hide or Lock minimized it); a
# click on the cover and a sentence typed there must leave the cover up;
# then the journal is opened by each route (Space and Enter on the focused
# button, Alt+O, a click on the button), each followed at once by more
# letters, typed before the entry is shown. The entry must read as before,
# with its whole text still selected. Then again with a password, whose box
# takes only the keys typed once it is shown.
set -uo pipefail

program="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"
command -v xprop > /dev/null || { echo "SKIP: xprop is not installed"; exit 77; }
start_program

password='Lodz-cafe-7x'
step="first start"
first_start "Diary"

# The entry, two paragraphs.
entry_a="Precious paragraph one."
entry_b="Precious paragraph two."
click 300 300 0.4
typed "$entry_a"; xdotool key Return; typed "$entry_b"
xdotool key ctrl+s; sleep 1
expected="$(printf '%s\n%s' "$entry_a" "$entry_b")"
text="$(entry_text)"
[ "$text" = "$expected" ] || fail "the entry typed reads \"$text\""

rounds=0
# One round: the cover by $1, the journal opened by $2, $3 = with a password.
cover_round() {
  local into="$1" outof="$2" locked="$3"
  step="cover by $into, opened by $outof${locked:+, with a password}"
  case "$into" in restore-*) [ "$minimizes" = 1 ] || minimized_setting ;; esac
  click 300 300 0.4
  xdotool key ctrl+a; sleep 0.4
  case "$into" in
    hide) xdotool key ctrl+h ;;
    lock) xdotool key ctrl+l ;;
    idle-hide | idle-lock) sleep 62 ;;
    restore-*)
      case "$into" in restore-hide) xdotool key ctrl+h ;; *) xdotool key ctrl+l ;; esac
      until_true 10 minimized || { failed "the window stayed after $into"; return; }
      sleep 1
      # Given back by a second start, or by the window manager.
      case "$into" in
        restore-hide) second_start || { failed "a second start ended with $?"; return; } ;;
        *) xdotool windowactivate "$main" ;;
      esac
      until_true 10 restored || { failed "the window stayed minimized"; return; }
      ;;
  esac
  until_true 30 cover_up || { failed "no cover after $into"; return; }
  sleep 1
  # A click on the cover, a sentence typed there: the cover stays.
  click 700 250 0.3
  typed "hello world"
  sleep 1.5
  if ! cover_up || shown "Password"; then
    failed "a sentence typed on the cover opened the journal"
  else
    # The route out, with letters typed at once after it.
    # (One command: the letters come 30 ms after the route's key or click.)
    case "$outof" in
      space) xdotool key space type --delay 30 "again typed" ;;
      enter) xdotool key Return type --delay 30 "again typed" ;;
      alt-o) xdotool key alt+o type --delay 30 "again typed" ;;
      click) cover_button; xdotool mousemove "$open_x" "$open_y" click 1 type --delay 30 "again typed" ;;
    esac
  fi
  if [ -n "$locked" ]; then
    window "Password"; typed "$password"; xdotool key Return; gone "Password"
  fi
  sleep 3
  # The selection is back: the whole entry goes to the clipboard.
  local selected text
  selected="$(copied ctrl+c)"
  text="$(entry_text)"
  echo "cover by $into, opened by $outof${locked:+ (password)}: the entry reads \"$(tr '\n' '|' <<< "$text")\""
  [ "$text" = "$expected" ] || failed "the entry reads \"$text\""
  [ "$selected" = "$expected" ] || failed "Open left \"$selected\" selected, not the whole entry"
  rounds=$((rounds + 1))
}

# Tools > Preferences, the Automation page: Minimize on Hide and Minimize
# on Lock turned on (their boxes).
minimizes=0
minimized_setting() {
  click 334 8; click 383 95; window "Quillory Preferences"
  local geometry x y
  geometry=$(xdotool getwindowgeometry "$(xdotool search --onlyvisible --name '^Quillory Preferences' | head -1)")
  x=$(sed -n 's/.*Position: \([0-9]*\),.*/\1/p' <<< "$geometry")
  y=$(sed -n 's/.*Position: [0-9]*,\([0-9]*\).*/\1/p' <<< "$geometry")
  click $((x + 230)) $((y + 1))
  click $((x + 65)) $((y + 66 + 32)) 0.3
  click $((x + 65)) $((y + 120 + 32)) 0.3
  xdotool key Return; gone "Quillory Preferences"
  minimizes=1
}
minimized() { xprop -id "$main" WM_STATE | grep -q Iconic; }
restored() { ! minimized; }
# The program started again, which hands over to this one and ends.
second_start() {
  env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
    LANG=C.UTF-8 timeout 60 "$program" >> "$out/second-start.log" 2>&1
}

for into in ${QY_COVER_INTO:-hide lock}; do
  for outof in ${QY_COVER_OUT:-space enter alt-o click}; do cover_round "$into" "$outof" ""; done
done
[ -z "${QY_COVER_OUT:-}" ] || exit 0
idle_setting hide
cover_round idle-hide space ""
idle_setting hide
idle_setting lock 1
cover_round idle-lock enter ""

step="the password"
set_password "$password"
cover_round idle-lock click 1
idle_setting lock 30
for outof in space enter alt-o click; do cover_round lock "$outof" 1; done
cover_round hide alt-o ""
# Last: from here on Hide and Lock minimize the window.
cover_round restore-hide space ""
cover_round restore-lock enter 1

[ "$failures" -eq 0 ] || { echo "$failures checks of the cover failed" >&2; exit 1; }
echo "the cover passed: $rounds rounds, the entry whole after each"

#!/usr/bin/env bash
# Keys given on the cover change no entry: the built program under Xvfb with
# openbox, driven by real key presses and clicks (xdotool).
#   real_program_cover_test.sh PROGRAM OUT
# An entry is selected whole; the cover comes over it by each route (Ctrl+H,
# Ctrl+L, the idle minute's hide (its lock: real_program_rhythm_test.sh),
# and the window given back by a second start or the window manager after
# Hide or Lock minimized it) and is clicked. In some rounds nothing is typed on it: Space or Enter on the
# focused button, Alt+O or a click opens, and the entry must show its
# selection (its highlight on the screen, the whole text copied). In the
# others a sentence is typed there, then Space and Enter after pauses
# longer than a second: the cover must stay; Alt+O or a click (or Enter in
# the password box) opens, followed at once by more letters: the entry must
# show no selection and read as before, with no more after it than the
# last of those letters (the ones typed once it showed, at the caret). With
# and without a password, whose box takes only the keys typed once it is
# shown.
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

type_two_paragraphs

# Typed at once after the route out; those given once the entry shows land.
after="again typed"
# $2 ends with a tail of $1 (or is $1): letters of $after after the entry.
ends_with_a_tail() {
  local rest="${2#"$1"}"
  [ "$rest" != "$2" ] || [ "$1" = "$2" ] || return 1
  [ "${after%"$rest"}" != "$after" ] || [ -z "$rest" ]
}

rounds=0
# One round: the cover by $1, the journal opened by $2; $3 = typed: a
# sentence typed on the cover first; $4 = with a password.
cover_round() {
  local into="$1" outof="$2" typing="$3" locked="$4"
  step="cover by $into, ${typing:+typed on, }opened by $outof${locked:+, with a password}"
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
  click 700 250 0.3
  if [ -n "$typing" ]; then
    # A sentence typed on the cover, then Space and Enter after pauses:
    # the cover stays.
    typed "hello world"
    local key
    for key in space Return; do
      sleep 1.5
      xdotool key "$key"
      sleep 1.2
      if ! cover_up || shown "Password"; then
        failed "$key typed on the cover after a pause of 1.5 s opened the journal"
        return
      fi
    done
  fi
  # The route out; after typing, letters typed at once after it (one
  # command: the letters come 30 ms after the route's key or click), or,
  # with a password, after Enter in its box.
  local more=()
  [ -z "$typing" ] || [ -n "$locked" ] || more=(type --delay 30 "$after")
  case "$outof" in
    space) xdotool key space "${more[@]}" ;;
    enter) xdotool key Return "${more[@]}" ;;
    alt-o) xdotool key alt+o "${more[@]}" ;;
    click) cover_button; xdotool mousemove "$open_x" "$open_y" click 1 "${more[@]}" ;;
  esac
  if [ -n "$locked" ]; then
    window "Password"; typed "$password"
    if [ -n "$typing" ]; then xdotool key Return type --delay 30 "$after"; else xdotool key Return; fi
    gone "Password"
  fi
  until_true 30 uncovered || { failed "the journal did not open by $outof"; return; }
  sleep 1.5
  local text selected
  if [ -n "$typing" ]; then
    ! selection_highlighted || failed "Open gave back the selection after typing on the cover: a highlight on the screen"
    text="$(entry_text)"
    echo "$step: the entry reads \"$(tr '\n' '|' <<< "$text")\""
    if ends_with_a_tail "$expected" "$text"; then
      expected="$text"
    else
      failed "the entry lost what it read or took keys typed before it showed: \"$text\""
    fi
  else
    selection_highlighted || failed "Open gave back no selection: no highlight on the screen"
    selected="$(copied ctrl+c)"
    text="$(entry_text)"
    echo "$step: the entry reads \"$(tr '\n' '|' <<< "$text")\""
    [ "$text" = "$expected" ] || failed "the entry reads \"$text\""
    [ "$selected" = "$expected" ] || failed "Open left \"$selected\" selected, not the whole entry"
  fi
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

# QY_COVER_INTO chooses the first rounds' routes in.
for into in ${QY_COVER_INTO:-hide lock}; do
  cover_round "$into" space "" ""
  cover_round "$into" enter "" ""
  cover_round "$into" alt-o typed ""
  cover_round "$into" click "" ""
done
cover_round lock click typed ""
idle_setting hide
cover_round idle-hide alt-o "" ""
idle_setting hide

step="the password"
set_password "$password"
cover_round lock space "" 1
cover_round lock click typed 1
# Last: from here on Hide and Lock minimize the window.
cover_round restore-hide space "" ""
cover_round restore-lock alt-o typed 1

[ "$failures" -eq 0 ] || { echo "$failures checks of the cover failed" >&2; exit 1; }
echo "the cover passed: $rounds rounds, the entry whole after each"

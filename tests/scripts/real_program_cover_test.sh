#!/usr/bin/env bash
# Keys given on the cover change no entry: the built program under Xvfb with
# openbox, driven by real key presses and clicks (xdotool).
#   real_program_cover_test.sh PROGRAM OUT
# An entry is selected whole; the cover comes over it by each route (Ctrl+H,
# Ctrl+L, the idle minute's hide (its lock: real_program_rhythm_test.sh),
# and the window given back by a second start or the window manager after
# Hide or Lock minimized it) and is clicked. In some rounds nothing is typed
# on it: Alt+O or a click opens, and the entry must show its selection (its
# highlight on the screen, the whole text copied), as it must after the
# password box; Space or Enter (with Shift, Ctrl or Alt too) on the focused
# button opens and may begin a sentence, typed on 0.6 s later: the entry
# must show no selection. In the
# others a sentence is typed there, then Space, Enter, Shift+Enter and
# Ctrl+Enter after pauses longer than a second: the cover must stay; Alt+O
# or a click (or Enter in the password box) opens, followed at once by more
# letters. Without a selection given back the entry must read as before,
# with no more after it than the last of the letters typed at once (those
# given once it showed, at the caret), and then every letter typed once the
# program says the entry shows (its title plain again). With and without a
# password, whose box takes only the keys typed once it is shown.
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
# Typed once the program says the entry shows: all of it lands.
whole=" kept whole"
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
    for key in space Return shift+Return ctrl+Return; do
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
  # Nothing typed, and no password box: the key that opens begins a
  # sentence, typed on after 0.6 s.
  case "$outof" in
    space | enter | shift-enter | ctrl-enter | alt-enter) [ -n "$typing" ] || [ -n "$locked" ] || more=(sleep 0.6 type --delay 30 "$after") ;;
  esac
  # The selection comes back after nothing typed, by a click, Alt+O or the
  # password box.
  local keeps=""
  if [ -z "$typing" ]; then
    case "$outof" in
      alt-o | click) keeps=1 ;;
      *) keeps="$locked" ;;
    esac
  fi
  case "$outof" in
    space) xdotool key space "${more[@]}" ;;
    enter) xdotool key Return "${more[@]}" ;;
    shift-enter) xdotool key shift+Return "${more[@]}" ;;
    ctrl-enter) xdotool key ctrl+Return "${more[@]}" ;;
    alt-enter) xdotool key alt+Return "${more[@]}" ;;
    alt-o) xdotool key alt+o "${more[@]}" ;;
    click) cover_button; xdotool mousemove "$open_x" "$open_y" click 1 "${more[@]}" ;;
  esac
  if [ -n "$locked" ]; then
    window "Password"; typed "$password"
    if [ -n "$typing" ]; then xdotool key Return type --delay 30 "$after"; else xdotool key Return; fi
    gone "Password"
  fi
  until_true 30 uncovered || { failed "the journal did not open by $outof"; return; }
  until_true 30 open_for_keys || failed "the program never said the entry shows"
  sleep 1.5
  local text selected
  if [ -z "$keeps" ]; then
    ! selection_highlighted || failed "Open gave back the selection the keys after it replace: a highlight on the screen"
    typed "$whole"
    text="$(entry_text)"
    echo "$step: the entry reads \"$(tr '\n' '|' <<< "$text")\""
    if [ "${text%"$whole"}" = "$text" ]; then
      failed "letters typed once the program said the entry shows were lost: \"$text\""
    elif ends_with_a_tail "$expected" "${text%"$whole"}"; then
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
cover_round hide shift-enter "" ""
cover_round lock ctrl-enter "" ""
cover_round lock alt-enter "" ""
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

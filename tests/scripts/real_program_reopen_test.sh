#!/usr/bin/env bash
# Open gives the entry back as Lock left it: the built program under Xvfb
# with openbox, driven by real key presses and clicks (xdotool).
#   real_program_reopen_test.sh PROGRAM OUT
# An entry of two paragraphs, its whole text selected (every fourth round
# a word of it), locked by Ctrl+L, the cover clicked, and opened by Alt+O
# thirty times: Alt+O alone, Alt+O with a Space at once (the cover's Open
# button has the keyboard), or Alt+O with a click on that button at once
# (Alt+O clicks the button a moment later: the button is pressed twice).
# Then by a click on Open, a selection in a cell of a nested table, and
# once with a password. After each Open the selection must show on the
# screen before anything is copied, in the colour the editor paints a
# selection with (looked at first) and as wide as when it was locked; then
# a copy must read as what was left selected, and the entry as it was
# typed.
set -uo pipefail

program="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"
start_program

password='Reopen-7-quill'
step="first start"
first_start "Diary"

type_two_paragraphs

# The colour the editor paints a selection with, looked at: of the
# colours of the entry's page, the one its whole text selected shows most
# more of than the page with nothing selected. The checks count pixels of
# the toolkit's highlight ($highlight_colour): it must be that one.
sleep 0.8; shot plain
xdotool key ctrl+a; sleep 0.8; shot all
for shot in plain all; do
  convert "$out/$shot.png" -crop 1380x700+5+155 +repage -format %c histogram:info:- > "$work/$shot.colours"
done
painted=$(awk '
  { n = $1 + 0; hex = ""; for (i = 2; i <= NF; i++) if ($i ~ /^#[0-9A-Fa-f]+$/) hex = toupper($i) }
  FNR == NR { without[hex] = n; next }
  { more = n - without[hex]; if (more > best) { best = more; colour = hex } }
  END { print colour }' "$work/plain.colours" "$work/all.colours")
[ "$painted" = "$highlight_colour" ] ||
  fail "the editor paints a selection in \"$painted\", not in the toolkit's highlight $highlight_colour"
[ "$(highlighted_pixels)" -gt 1000 ] || fail "the whole entry selected shows no highlight"
echo "the editor paints a selection in $painted"

# The selection of the round: $1 = all (Ctrl+A), word (the second word of
# the first paragraph) or cell (the first line of a cell of a nested
# table, see below).
select_as() {
  case "$1" in
    all) click 300 300 0.4; xdotool key ctrl+a ;;
    word) click 300 300 0.4; xdotool key ctrl+Home ctrl+Right ctrl+shift+Right ;;
    cell) click "$cell_x" "$cell_y" 0.4; xdotool key End shift+Home ;;
  esac
  sleep 0.4
}
# Waits for the highlight Open shows to be about as wide as $1 (the caret
# blinks at its end) in two looks in a row, at most 20 looks; prints the
# last count. A selection that is not given back shows none, or another,
# or shows only for a moment.
highlight_back() {
  local now=0 alike=0
  for _ in $(seq 20); do
    now=$(highlighted_pixels)
    if [ $((now > $1 ? now - $1 : $1 - now)) -le $(($1 / 10 + 60)) ]; then
      alike=$((alike + 1))
      [ "$alike" -ge 2 ] && break
    else
      alike=0
    fi
    sleep 0.3
  done
  echo "$now"
}
# How wide each kind of selection shows (the same keys select the same
# text each time): looked at when first made, until two looks agree.
declare -A widths=()
width_left() {
  local before now
  before=$(highlighted_pixels)
  for _ in $(seq 10); do
    sleep 0.3
    now=$(highlighted_pixels)
    [ $((now > before ? now - before : before - now)) -le 60 ] && break
    before=$now
  done
  echo "$now"
}

rounds=0
# One round: the selection $1, the cover by Ctrl+L, opened by $2 (alt-o,
# alt-o-space, alt-o-click, click), $3 = with a password.
reopen_round() {
  local selection="$1" route="$2" locked="$3"
  step="round $((rounds + 1)): $selection selected, opened by $route${locked:+ with a password}"
  select_as "$selection"
  [ -n "${widths[$selection]:-}" ] || widths[$selection]=$(width_left)
  local left="${widths[$selection]}" left_text
  left_text="$(copied ctrl+c)"
  [ "$left" -gt 0 ] && [ -n "$left_text" ] || { failed "nothing selected before the lock"; return; }
  xdotool key ctrl+l; sleep 0.5
  until_true 30 cover_up || { failed "Lock showed no cover"; return; }
  sleep 0.5
  click 700 250 0.3
  cover_button
  case "$route" in
    alt-o) xdotool key alt+o ;;
    alt-o-space) xdotool key alt+o space ;;
    alt-o-click) xdotool key alt+o mousemove "$open_x" "$open_y" click 1 ;;
    click) xdotool mousemove "$open_x" "$open_y" click 1 ;;
  esac
  if [ -n "$locked" ]; then
    window "Password"; typed "$password"; xdotool key Return; gone "Password"
  fi
  # Looked at before any copy: what the user sees.
  local back selected
  back=$(highlight_back "$left")
  if [ "$back" -eq 0 ] && cover_up; then
    failed "the journal did not open by $route"
  elif [ "$back" -eq 0 ]; then
    failed "Open gave back no selection: no highlight on the screen ($left pixels highlighted when locked)"
  elif [ $((back > left ? back - left : left - back)) -gt $((left / 10 + 60)) ]; then
    failed "Open gave back another selection: $back pixels highlighted, $left when locked"
  fi
  selected="$(copied ctrl+c)"
  [ "$selected" = "$left_text" ] || failed "Open gave back \"$selected\" selected, not \"$left_text\""
  echo "$step: $back pixels highlighted ($left when locked)"
  rounds=$((rounds + 1))
}

routes=(alt-o alt-o-space alt-o-click)
for r in $(seq 30); do
  selection=all
  [ $((r % 4)) -eq 0 ] && selection=word
  reopen_round "$selection" "${routes[r % 3]}" ""
done
for selection in all word all; do reopen_round "$selection" click ""; done
text="$(entry_text)"
[ "$text" = "$expected" ] || failed "after the rounds the entry reads \"$text\""

# A table with a table in its first cell, pasted below the entry: the
# nested cell's first line is selected.
step="the nested table"
cat > "$work/nested.rtf" << 'RTF'
{\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Sans;}}\fs24
\trowd\cellx4000\cellx9000
\pard\intbl Outer left\par
\pard\intbl\itap2 Nested words here\nestcell \pard\intbl\itap2 Inner two\nestcell {\*\nesttableprops\trowd\cellx2500\cellx4500\nestrow}
\pard\intbl Outer end\cell
\pard\intbl Outer right\cell\row
\pard Under the table.\par}
RTF
click 300 300 0.4; xdotool key ctrl+End Return
xclip -selection clipboard -t text/rtf -i "$work/nested.rtf" > /dev/null 2>&1
xdotool key ctrl+v; sleep 1; xdotool key ctrl+s; sleep 1
widths[all]=""
# The nested cell's line: the entry's two lines, the outer cell's first
# line, then it (the lines are 19 pixels apart from 168 down).
cell_x=140; cell_y=225
select_as cell
[ "$(copied ctrl+c)" = "Nested words here" ] || fail "the nested cell's line could not be selected"
reopen_round cell alt-o-space ""

step="the password"
set_password "$password"
reopen_round all alt-o 1

[ "$failures" -eq 0 ] || { echo "$failures checks of Open's selection failed" >&2; exit 1; }
echo "Open gave the selection back: $rounds rounds"

#!/usr/bin/env bash
# No window of the program stays over the cover after a lock, in the built
# program under Xvfb with openbox, driven by real keys (xdotool):
#   real_program_lockwindows_test.sh PROGRAM OUT
# With a password set, the help window (F1), Find with its Search Complete
# box, the activity window and Manage Journals are opened by their keys, then
# locked by a route drawn from a seeded list (Ctrl+L, File > Lock by its
# keys, the Lock tool button; the idle minute over Manage Journals, then
# Escape). After each the cover must be up, the window gone, Alt+O must
# reach the cover (the password box comes) and, as root, the program's
# memory must hold no copy of the entry's line, a word of it or the
# password. Each round prints a "lock over" line: the window, the route,
# what the lock did and the copies counted.
set -uo pipefail

program="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"
start_program

seed="${QY_LOCKWINDOWS_SEED:-$RANDOM}"
echo "seed $seed (QY_LOCKWINDOWS_SEED=$seed repeats the routes)"
routes=(key menu button)

line_saved_and_password_set 'Lw9#schloss-fenster'

n=0
for title in "Quillory Help" "Search Complete" "Activity Window"; do
  begin "a lock over $title"
  route="${routes[$(( (seed + n) % ${#routes[@]} ))]}"
  n=$((n + 1))
  click 300 300 0.4
  case "$title" in
    "Quillory Help") xdotool key F1 ;;
    "Search Complete")
      xdotool key ctrl+f; window "Find"
      typed "zqxjvnowhere"; xdotool key Return ;;
    "Activity Window") xdotool key ctrl+alt+w ;;
  esac
  window "$title"
  # The window has the keyboard: the key route reaches the program
  # through it, the others by the main window's menu and button.
  [ "$route" = key ] || { [ "$title" = "Search Complete" ] && route=key; }
  lock_by "$route"
  after_lock "$title" "$route"
done

begin "the idle minute over Manage Journals, then Escape"
idle_setting lock 1
click 300 300 0.4
xdotool key alt+s; sleep 0.5; xdotool key m
# (A window inside the main one: the window system lists no window of it.)
sleep 2
started=$SECONDS
# The lock comes over the window within its minute and a tick; Escape
# then closes nothing that shows the journal.
if until_true 150 cover_up; then
  echo "the idle lock came $((SECONDS - started)) s into Manage Journals"
else
  failed "no idle lock $((SECONDS - started)) s into Manage Journals"
fi
xdotool key Escape; sleep 2
cover_up || failed "Escape after the idle lock shows the journal without the password"
after_lock "Manage Journals" "the idle minute"

[ "$failures" -eq 0 ] || { echo "$failures checks of windows over the cover failed" >&2; exit 1; }
echo "no window stayed over the cover"

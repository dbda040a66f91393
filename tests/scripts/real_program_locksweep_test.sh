#!/usr/bin/env bash
# Every command of the main window's menus, each followed by a lock, in the
# built program under Xvfb with openbox, driven by real keys (xdotool):
#   real_program_locksweep_test.sh PROGRAM OUT LISTER [SHARD SHARDS]
# LISTER (qy_list_commands) lists the commands as the program builds them,
# with the keys that reach each and whether a journal open enables it: a
# command added later is swept without a change here. This session takes
# those whose place in the list modulo SHARDS is SHARD. With a password set
# and a line saved in today's entry, each enabled command is reached by its
# keys and then, as drawn from a seeded list, either left as it is (its
# window up, its work going) or answered: every window it brings up, the
# boxes its work ends with among them, answered by Return (the default
# button) once the program holds still, until none is left. Then the
# program is locked by a route drawn from a seeded list (Ctrl+L, File >
# Lock, the Lock tool button; the idle minute in one round of the session). After each lock the cover must be up, no window of the program
# but the main one left, Alt+O must bring the password box and the password
# open the journal again, and, as root, the program's memory must hold no
# copy of the line, a word of it or the password. Each round prints a
# "lock over" line: the command, the route, what happened and the copies.
# After an answered round that took the line away (a Delete answered Yes)
# it is typed again. At the end today's entry must still hold its line.
set -uo pipefail

program="$1"
out="$2"
lister="$3"
shard="${4:-0}"
shards="${5:-1}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"

seed="${QY_LOCKSWEEP_SEED:-$RANDOM}"
echo "seed $seed (QY_LOCKSWEEP_SEED=$seed repeats the routes)"

begin "the commands listed"
# In a HOME of the lister's own: it makes a database and a first journal.
list_home="$work/list-home"
mkdir -p "$list_home/config" "$list_home/data" "$list_home/cache" "$list_home/runtime"
chmod 700 "$list_home/runtime"
env -i PATH="$PATH" HOME="$list_home" XDG_CONFIG_HOME="$list_home/config" XDG_DATA_HOME="$list_home/data" \
  XDG_CACHE_HOME="$list_home/cache" XDG_RUNTIME_DIR="$list_home/runtime" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  "$lister" "$program" > "$out/commands.tsv" 2> "$out/commands.log" ||
  { cat "$out/commands.log" >&2; fail "the commands could not be listed"; }
cat "$out/commands.log"
listed=$(wc -l < "$out/commands.tsv")
[ "$listed" -ge 50 ] || fail "only $listed commands listed"
mapfile -t commands < <(awk -v s="$shard" -v n="$shards" '(NR - 1) % n == s' "$out/commands.tsv")
echo "${#commands[@]} of the $listed commands listed: those at $shard modulo $shards"

# The routes, drawn before anything else takes a number; the idle minute in
# one round of those that run a command (none with QY_LOCKSWEEP_IDLE=0).
RANDOM=$seed
routes=(key menu button)
drawn=()
answers=()
runnable=()
for i in "${!commands[@]}"; do
  drawn+=("${routes[RANDOM % ${#routes[@]}]}")
  answers+=($((RANDOM % 2)))
  IFS=$'\t' read -r _ _ keys _ state <<< "${commands[i]}"
  [ "$state" = enabled ] && [ "$keys" != - ] && runnable+=("$i")
done
idle_round=-1
if [ "${QY_LOCKSWEEP_IDLE:-1}" != 0 ] && [ ${#runnable[@]} -gt 0 ]; then
  idle_round=${runnable[RANDOM % ${#runnable[@]}]}
  drawn[idle_round]=idle
fi

start_program
line_saved_and_password_set 'Sw7#alle-befehle'
if [ "$idle_round" -ge 0 ]; then
  begin "auto lock after 1 minute"
  idle_setting lock 1
fi

# Whether a window of the program up is modal.
modal_up() {
  local w
  for w in $(xdotool search --pid "$pid" --onlyvisible . 2> /dev/null); do
    xprop -id "$w" _NET_WM_STATE 2> /dev/null | grep -q _NET_WM_STATE_MODAL && return 0
  done
  return 1
}

# Answers every window of the program but the main one by Return, the
# newest first, each once the windows have held still for 2 s with the
# program caught up and no converter of its running (a task's window
# takes no Return: its work goes on to its end and the box it shows); 120 s
# and 12 answers at most, and no more once three answers in a row changed
# nothing (a file dialog with no name given). Prints what it answered, "|"
# apart.
answer_all() {
  local before="" now still=0 n=0 same=0 w answered=() started=$SECONDS
  while [ $((SECONDS - started)) -lt 120 ] && [ "$n" -lt 12 ] && [ "$same" -lt 3 ]; do
    now="$(other_windows)"
    [ -z "$now" ] && break
    cover_up && break
    if [ "$now" = "$before" ]; then still=$((still + 1)); else still=0; before="$now"; fi
    # (A converter of the program's still working is waited for.)
    if [ "$still" -ge 4 ] && ! pgrep -P "$pid" > /dev/null && caught_up; then
      w=$(xdotool search --pid "$pid" --onlyvisible . 2> /dev/null | grep -vx "$main" | tail -1)
      [ -n "$w" ] && xdotool windowactivate --sync "$w" 2> /dev/null
      answered+=("$(xdotool getactivewindow getwindowname 2> /dev/null)")
      xdotool key Return
      n=$((n + 1)) still=0
      caught_up
      sleep 0.5
      if [ "$(other_windows)" = "$now" ]; then same=$((same + 1)); else same=0; fi
      before=""
    fi
    sleep 0.5
  done
  local IFS='|'
  printf '%s' "${answered[*]}"
}

# One command ($2 its menu path, $3 its keys, $4 its state) and the lock by
# $5 after it; $6 = 1: what the command brought up answered first.
round() {
  local name="$1" path="$2" keys="$3" state="$4" route="$5" answer="${6:-0}"
  local how="left as it is"
  [ "$answer" = 1 ] && how="answered"
  begin "$name ($path, $keys), $how, then the lock by $route"
  if [ "$state" != enabled ] || [ "$keys" = - ]; then
    echo "lock over $name, none: $state with a journal open, not run, copies - - -"
    return
  fi
  # The caret at the entry's end: what a command inserts leaves the line
  # whole.
  xdotool windowactivate --sync "$main" 2> /dev/null
  click 300 300 0.4
  xdotool key ctrl+End
  caught_up
  local k
  # A menu takes its letters once it is open.
  for k in $keys; do xdotool key "$k"; caught_up; done
  sleep 1
  caught_up
  local up did="ran" answered
  up="$(other_windows)"
  [ -z "$up" ] || did="ran ($up up)"
  if [ "$answer" = 1 ]; then
    still_running "the answers to $name"
    answered="$(answer_all)"
    up="$(other_windows)"
    did="$did, answered: ${answered:-nothing}"
    [ -z "$up" ] || did="$did ($up still up)"
  fi
  # A command that covered the journal already (Hide, Lock) leaves no menu
  # or button to click: the key locks what it left. (Nor can the cover
  # tell the idle lock from Hide's: that round takes the key too.)
  if cover_up; then
    did="$did, the cover up"
    [ "$route" = idle ] && did="$did, not the idle minute"
    route=key
  fi
  local started=$SECONDS
  case "$route" in
    idle)
      if until_true 150 cover_up; then
        did="$did, the idle lock $((SECONDS - started)) s after"
      else
        did="$did, NO IDLE LOCK"
      fi ;;
    menu)
      # A modal window the command left blocks the main one: its menus do
      # not open there for a user either. The tool button is the mouse's
      # way then.
      if modal_up; then
        route="button (a modal window up)"
        lock_by button
      else
        xdotool windowactivate --sync "$main" 2> /dev/null; click 17 8
        until_true 10 test "$(other_windows)" != "$up" || did="$did, the File menu not seen open"
        click 72 365
      fi ;;
    *) lock_by "$route" ;;
  esac
  after_lock "$name" "$route" "$did"
  # The next round in today's entry whatever day this one showed.
  xdotool key alt+t; caught_up
  [ "$answer" = 1 ] && line_again "$name"
}

# Today's entry holds the line again after an answered round ($1) that
# took it away.
line_again() {
  local text
  xdotool windowactivate --sync "$main" 2> /dev/null
  click 300 300 0.4
  text="$(entry_text)" || return 0
  [[ "$text" == *"$line"* ]] && return 0
  echo "the line typed again after $1 (today's entry read \"${text:0:80}\")"
  xdotool key ctrl+End
  typed "$line"
  xdotool key ctrl+s
  caught_up
}

for i in "${!commands[@]}"; do
  IFS=$'\t' read -r name path keys _ state <<< "${commands[i]}"
  round "$name" "$path" "$keys" "$state" "${drawn[i]}" "${answers[i]}"
done

# What the locks closed closed as its Cancel would: the day's line is
# still there (a Confirm Delete box among them).
begin "the entry after the sweep"
xdotool windowactivate --sync "$main" 2> /dev/null
click 300 300 0.4
text="$(entry_text)"
[[ "$text" == *"$line"* ]] || failed "after the sweep today's entry reads \"$text\""

[ "$failures" -eq 0 ] || { echo "$failures checks of the lock after a command failed (seed $seed)" >&2; exit 1; }
echo "every command of this session was locked over"

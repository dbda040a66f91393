#!/usr/bin/env bash
# No window of the program stays over the cover after a lock, in the built
# program under Xvfb with openbox, driven by real keys (xdotool):
#   real_program_lockwindows_test.sh PROGRAM OUT
# With a password set, the help window (F1), Find with its Search Complete
# box, the activity window, Replace (Edit > Replace: Ctrl+H is Hide here)
# with the Search Complete box of its Replace All and Manage Journals are opened by their keys, then
# locked by a route drawn from a seeded list (Ctrl+L, File > Lock by its
# keys, the Lock tool button; the idle minute over Manage Journals, then
# Escape, and over Replace and its box). After each the cover must be up,
# the windows gone, Alt+O must reach the cover (the password box comes)
# and, as root, the program's memory must hold no copy of the entry's
# line, a word of it, the password or a word typed into Find's or
# Replace's fields. Each round prints a "lock over" line: the window, the
# route, what the lock did and the copies counted.
set -uo pipefail

program="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"
start_program

seed="${QY_LOCKWINDOWS_SEED:-$RANDOM}"
echo "seed $seed (QY_LOCKWINDOWS_SEED=$seed repeats the routes)"
routes=(key menu button)

# Replace's words: one of the entry's, replaced by the other (and back).
find_word="$(tr -dc 'a-z' < /dev/urandom | head -c 13)"
replaced_by="$(tr -dc 'a-z' < /dev/urandom | head -c 13)"
searched="zqxj$(tr -dc 'a-z' < /dev/urandom | head -c 10)"
line_saved_and_password_set 'Lw9#schloss-fenster' "$find_word"
printf '%s' "$find_word" > "$work/find-word"
printf '%s' "$replaced_by" > "$work/replaced-by"
printf '%s' "$searched" > "$work/searched"

# After the lock over the window titled $1 by $2 (the windows titled $3...
# up with it): the cover, the windows gone, the copies of the entry's line,
# its word, the password and the words typed into the window's fields
# ($typed_words, names of files in $work), then Alt+O and the password.
after_lock() {
  local title="$1" route="$2" did="cover" left="" counted="not read" t
  until_true 60 cover_up || { did="NO COVER"; failed "no cover after the lock by $route over \"$title\""; }
  sleep 1
  for t in "$title" "${@:3}"; do
    if shown "$t"; then left="$left${left:+, }$t"; failed "\"$t\" stays over the cover"; fi
  done
  # (Any other window of the program too, whatever its title.)
  local others
  others="$(other_windows)"
  [ -z "$others" ] || { left="$left${left:+, }$others"; failed "\"$others\" stays over the cover"; }
  if [ "$memory" = 1 ]; then
    local markers=(line word password ${typed_words:-}) name n i=0 found=0
    local files=("${markers[@]/#/$work/}")
    read -r -a n <<< "$(counts "${files[@]}")"
    counted=""
    for name in "${markers[@]}"; do
      counted="$counted${counted:+, }$name ${n[i]:-unread}"
      [ "${n[i]:-1}" -eq 0 ] 2> /dev/null || found=1
      i=$((i + 1))
    done
    [ "$found" = 0 ] || failed "after the lock over \"$title\": copies of the $counted"
  fi
  xdotool key alt+o
  local reached="Alt+O reached the cover"
  if ! until_true 30 shown "Password"; then
    reached="ALT+O DID NOT REACH THE COVER"
    failed "Alt+O did not bring the password box after the lock over \"$title\""
    shown "$title" && xdotool windowclose "$(xdotool search --onlyvisible --name "^$title" | head -1)" 2> /dev/null
    xdotool windowactivate --sync "$main" 2> /dev/null; sleep 0.5; xdotool key alt+o
    until_true 30 shown "Password" || fail "no password box"
  fi
  echo "lock over $title: by $route: $did; left over the cover: ${left:-none}; $reached; copies: $counted"
  until_true 10 has_keyboard "Password"
  typed "$password"; xdotool key Return
  gone "Password"
  until_true 60 uncovered || fail "the password did not open the journal"
  sleep 2
}

# Replace (Edit > Replace by its keys) with $1 in its Find field and $2 in its Replace field,
# moved off the main window's Lock button, and Replace All: its Search
# Complete box comes up. The line counted is the entry's as replaced.
replace_all() {
  xdotool key alt+e; sleep 0.5; xdotool key e; window "Replace"
  xdotool windowmove "$(xdotool search --onlyvisible --name '^Replace' | head -1)" 760 420; sleep 0.5
  typed "$1"; xdotool key alt+p ctrl+a; typed "$2"; xdotool key alt+a
  window "Search Complete"
  line="${line//$1/$2}"
  printf '%s' "$line" > "$work/line"
}
# The entry's line as Replace All left it, the lock saving it: the words
# were typed into Replace's fields, not elsewhere.
replaced_line_kept() {
  local text
  click 300 300 0.4
  text="$(copied ctrl+Home shift+End ctrl+c)"
  [ "$text" = "$line" ] || failed "the entry reads \"$text\" after Replace All and the lock, not \"$line\""
}

n=0
for round in help find activity replace; do
  route="${routes[$(( (seed + n) % ${#routes[@]} ))]}"
  n=$((n + 1))
  typed_words="" also=()
  case "$round" in
    help) title="Quillory Help" ;;
    find) title="Search Complete" typed_words="searched" also=(Find) ;;
    activity) title="Activity Window" ;;
    replace) title="Replace" typed_words="find-word replaced-by" also=("Search Complete") ;;
  esac
  begin "a lock over $title"
  click 300 300 0.4
  case "$round" in
    help) xdotool key F1 ;;
    find)
      xdotool key ctrl+f; window "Find"
      typed "$searched"; xdotool key Return ;;
    activity) xdotool key ctrl+alt+w ;;
    replace) replace_all "$find_word" "$replaced_by" ;;
  esac
  window "$title"
  # The window has the keyboard: the key route reaches the program
  # through it, the others by the main window's menu and button. Over a
  # box, which blocks the main window's menu, the key or the button.
  case "$round" in
    find) route=key ;;
    replace) [ "$route" = menu ] && route=button ;;
  esac
  if [ "$round" = replace ] && [ "$route" = button ]; then
    click 591 92
  else
    lock_by "$route"
  fi
  after_lock "$title" "$route" "${also[@]}"
  [ "$round" = replace ] && replaced_line_kept
done

typed_words=""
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

# The idle lock over the box, Replace's words back as they were.
begin "the idle minute over Replace and its Search Complete box"
click 300 300 0.4
replace_all "$replaced_by" "$find_word"
started=$SECONDS
if until_true 150 cover_up; then
  echo "the idle lock came $((SECONDS - started)) s into the Search Complete box"
else
  failed "no idle lock $((SECONDS - started)) s into the Search Complete box"
fi
typed_words="find-word replaced-by" after_lock "Replace" "the idle minute" "Search Complete"
replaced_line_kept

[ "$failures" -eq 0 ] || { echo "$failures checks of windows over the cover failed" >&2; exit 1; }
echo "no window stayed over the cover"

#!/usr/bin/env bash
# The built program as its user runs it: under Xvfb with openbox, a fresh
# HOME, driven by real key presses and clicks through the window system
# (xdotool) and measured from outside (its memory read through
# /proc/PID/mem, its windows, its files).
#   real_program_test.sh PROGRAM OUT WRITER [PASS [ROUTE...]]
# WRITER is the tool that writes entries into the journal while the
# program is stopped (qy_write_entries). The routes into Lock are key
# (Ctrl+L), menu (File > Lock Quillory), button (the tool button), cover
# (the cover's Lock button after Ctrl+H), idle (the idle minute with the
# search window still up) and backup (Ctrl+L two seconds after OK on Tools >
# Backup Database's message, the journals loading again), all of them when
# none is given; reload is Ctrl+L 1, 2 and 3 s after that OK, each a
# round of its own (QY_RELOAD_WAITS="0.5 4" gives other seconds), over a
# journal of 220 entries (43 MB in all, the journal written when reload is
# among the routes). PASS is open
# (what Open leaves resident), locked (what a lock leaves in memory) or
# both, one after the other (the default). ./test runs the passes and the
# routes in sessions of a few minutes each, side by side.
# Checks, in one session:
#  - with a password set, an entry of a megabyte pasted, fifty more
#    entries of 1 to 5 MB in the journal and the program started afresh on
#    the long entry, Open after every route into Lock, a working round
#    before each (round trips, a search across all entries that finds the
#    long entry and goes on to the end, two previews, a print to PDF),
#    leaves the program resident within twice what the fresh start took:
#    measured before anything read its memory, since reading a process's
#    memory from outside makes its untouched pages resident;
#  - after every route into Lock (after the pass above, when both run),
#    no copy of a line of the long entry, of the password or of the words
#    searched for stays in the program's memory, and the search window is
#    gone;
#  - after every Open the entry shows the view it was left with (a
#    screenshot), and reads as before, with its selection and caret.
set -uo pipefail

program="$1"
out="$2"
writer="$3"
pass="${4:-both}"
shift $(($# < 4 ? $# : 4))
routes=("$@")
[ ${#routes[@]} -gt 0 ] || routes=(key menu button cover idle backup)
case "$pass" in open | locked | both) ;; *) echo "no pass called $pass" >&2; exit 2 ;; esac
given=("${routes[@]}")
routes=()
for route in "${given[@]}"; do
  case "$route" in
    key | menu | button | cover | idle | backup) routes+=("$route") ;;
    reload) for wait in ${QY_RELOAD_WAITS:-1 2 3}; do routes+=("reload-$wait"); done ;;
    *) echo "no route into Lock called $route" >&2; exit 2 ;;
  esac
done
# The user's big journal: many entries of a fifth of a megabyte.
big_journal=0
[[ " ${given[*]} " != *" reload "* ]] || big_journal=1
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"
# The session's end: how many checks failed.
verdict() {
  [ "$failures" -eq 0 ] || { echo "$failures checks of the real program failed" >&2; exit 1; }
  echo "the real program passed"
  exit 0
}
start_program

password='Zq7#wirklich-geheim'
printf '%s' "$password" > "$work/password"
# The long entry: a megabyte of plain lines, a line of random letters in
# its middle (café, Łódź, don’t among the words).
python3 - "$work" << 'PY'
import random, sys
r = random.Random(20261213)
words = "garden morning letter quiet river walked remember the and of under window summer café Łódź don’t".split()
line = "Zebrafinch " + "".join(r.choice("abcdefghijklmnopqrstuvwxyzéüÅñ") for _ in range(70)) + " umbrella"
lines, size = [], 0
while size < (1 << 20):
    if size > (1 << 19) and line not in lines:
        lines.append(line)
    text = " ".join(r.choice(words) for _ in range(14))
    lines.append(text)
    size += len(text) + 1
open(sys.argv[1] + "/line", "w").write(line)
# Its first line, and one some 5,000 lines in.
open(sys.argv[1] + "/first", "w").write(lines[0])
open(sys.argv[1] + "/line5000", "w").write(lines[4999])
open(sys.argv[1] + "/long.txt", "w").write("\n".join(lines) + "\n")
PY

# The texts of fifty entries more, of 1 to 5 MB (the big journal's: of
# 150 to 230 kB), made meanwhile.
python3 - "$work" "$big_journal" << 'PY' &
import random, sys
r = random.Random(20261214)
words = "garden morning letter quiet river walked remember the and of under window summer café Łódź don’t".split()
for size in range(1, 6):
    lines, n = [], 0
    limit = (130 + 20 * size) << 10 if sys.argv[2] == "1" else size << 20
    while n < limit:
        text = " ".join(r.choice(words) for _ in range(14))
        lines.append(text)
        n += len(text.encode()) + 1
    open(f"{sys.argv[1]}/entry{size}.txt", "w").write("\n".join(lines) + "\n")
PY
texts=$!

begin "first start"
first_start "Diary"

begin "the password"
set_password "$password"

begin "the long entry"
click 300 300 0.4; xdotool key ctrl+a Delete
paste_file "$work/long.txt"
xdotool key ctrl+s; sleep 1
xdotool key alt+n; sleep 1.5; typed "A short day."; xdotool key ctrl+s; sleep 1; xdotool key alt+p; sleep 2

# A fresh start, on the long entry (today's), nothing of the program read
# yet: what it takes with the long entry shown. Before it, fifty entries
# more of 1 to 5 MB, on the days after the short one (earlier days are
# read-only), for the search to read: written into the journal as the
# program stores a pasted text, while the program is not running (pasting
# each through the window takes minutes and checks nothing).
begin "fifty entries"
xdotool key alt+F4
for _ in $(seq 150); do kill -0 "$pid" 2> /dev/null || break; sleep 0.2; done
kill -0 "$pid" 2> /dev/null && fail "the program did not end on Alt+F4"
wait "$texts" || fail "the texts of the fifty entries were not made"
entries=()
count=50 first=2
# (The big journal's on the days before, as a diary's are.)
[ "$big_journal" = 0 ] || count=219 first=-219
for i in $(seq "$count"); do entries+=("$work/entry$(( (i - 1) % 5 + 1 )).txt"); done
# The long entry as stored tells the journal, and the form the program
# gives a pasted text: the writer refuses when it would store the long
# entry otherwise than the program did.
(cd "$out" && env -i PATH="$PATH" "${program_env[@]}" "$writer" "$password" "$work/long.txt" "$first" "${entries[@]}" > writer.log 2>&1) ||
  { cat "$out/writer.log" >&2; fail "the long entry pasted and saved is not stored as a pasted text is (writer.log)"; }
tail -1 "$out/writer.log"

begin "the fresh start"
restart_program

open_journal() {
  xdotool key alt+o; window "Password"; typed "$password"; xdotool key Return
  gone "Password"; sleep 4
}
steady_resident() {
  local before
  for _ in $(seq 60); do
    before=$(resident); sleep 1
    [ "$(resident)" = "$before" ] && break
  done
  resident
}
# The entry the keys reach reads as the long entry.
long_entry_shown() {
  entry_text > "$work/back.txt"
  python3 - "$work/long.txt" "$work/back.txt" << 'PY'
import sys
a, b = (open(f, encoding="utf-8").read().rstrip("\n") for f in sys.argv[1:])
sys.exit(0 if a == b else 1)
PY
}
open_journal
click 300 300 0.4
long_entry_shown || fail "the fresh start does not show the long entry"
shown_kb=$(steady_resident)
echo "resident with the long entry freshly shown: $shown_kb kB"

# A working round: five round trips, a search across all entries that finds
# the long entry and goes on to the end, two previews and a print to PDF.
# $1 = keep the search window up.
work_round() {
  for _ in 1 2 3 4 5; do xdotool key alt+n; sleep 1; xdotool key alt+p; sleep 1; done
  xdotool key ctrl+shift+f; window "Advanced Find"
  xdotool key ctrl+a; typed "umbrella"; xdotool key Return; sleep 3
  for _ in 1 2 3; do xdotool key Return; sleep 3; done
  if [ "${1:-}" != keep ]; then xdotool key Escape; gone "Advanced Find"; fi
  for _ in 1 2; do
    click 17 8; click 73 141; window "Quillory Print Preview"; sleep 1
    xdotool key Escape; gone "Quillory Print Preview"
  done
  print_to_pdf
}

# The search window left up over the entry, the words searched for in its
# box (once the entry's view is taken: a search would move its selection).
search_window_up() {
  xdotool key ctrl+shift+f; window "Advanced Find"
  xdotool key ctrl+a; typed "umbrella"; sleep 0.5
}

# The entry as the user leaves it before a lock: the view a few pages in,
# two lines selected from a caret in the middle of a line.
the_editor() { convert "$1" -crop 1100x600+280+200 +repage "$2"; }
leave_entry() {
  click 300 300 0.4
  xdotool key ctrl+Home; for _ in 1 2 3 4 5 6; do xdotool key Next; done
  xdotool key Down Down End ctrl+Left ctrl+Left shift+Down shift+Down; sleep 0.8
  left_selection="$(copied ctrl+c)"
  import -window root "$work/left.png"; the_editor "$work/left.png" "$work/left-editor.png"
}
# After Open: first what the user sees, the editor as it was left (its
# view, the selection's highlight), within a caret that may blink in one
# of the two pictures (a line of it differs), given half a minute to show
# on a busy machine; then, read through the clipboard, the same selection,
# the caret at its end (Shift+Down takes in one line more) and the whole
# text as it was.
view_as_left() {
  import -window root "$work/back.png"; the_editor "$work/back.png" "$work/back-editor.png"
  differ=$(compare -metric AE "$work/left-editor.png" "$work/back-editor.png" /dev/null 2>&1 | cut -d' ' -f1)
  [ "${differ%%.*}" -le 40 ] 2> /dev/null
}
entry_as_left() {
  # (Half a minute of the clock: on a busy machine each look takes long.)
  local shown_by=$((SECONDS + 30)) as_left=1
  differ=""
  until view_as_left; do
    [ "$SECONDS" -lt "$shown_by" ] || { as_left=0; break; }
    sleep 0.5
  done
  if [ "$as_left" = 0 ]; then
    cp "$work/left-editor.png" "$out/view-left-$((failures + 1)).png"
    cp "$work/back-editor.png" "$out/view-opened-$((failures + 1)).png"
    failed "Open did not bring back the view the entry was left with: $differ pixels of the editor differ (view-left-$((failures + 1)).png, view-opened-$((failures + 1)).png)"
  fi
  local selected more
  selected="$(copied ctrl+c)"
  [ "$selected" = "$left_selection" ] ||
    failed "after Open the selection is \"${selected:0:80}\", not the one left: \"${left_selection:0:80}\""
  xdotool key shift+Down; sleep 0.3
  more="$(copied ctrl+c)"
  [ "${#more}" -gt "${#left_selection}" ] && [ "${more:0:${#left_selection}}" = "$left_selection" ] ||
    failed "after Open the caret is not at the end of the selection left: Shift+Down selected \"${more:0:80}\""
  long_entry_shown || failed "after Open the entry does not read as the entry locked"
}

lock_by() {
  case "$1" in
    key) xdotool key ctrl+l ;;
    menu) click 17 8; click 72 365 ;;
    button) click 591 92 ;;
    cover) xdotool key ctrl+h; sleep 2; xdotool key alt+l ;;
    idle) sleep 60; [ "$memory" = 1 ] || sleep 15 ;;
    backup | reload-*)
      xdotool key alt+s; sleep 0.5; xdotool key b
      # Its message, once the copy is made and checked.
      until_true 600 shown "Backing up" || failed "no message after the backup"
      sleep 1; xdotool key Return
      local wait=2
      [ "$1" = backup ] || wait="${1#reload-}"
      sleep "$wait"; xdotool key ctrl+l
      gone "Backing up" ;;
  esac
}

# Locked: the password has gone from the program's memory (unread, a few
# seconds; no read before the rounds that measure what stays resident).
no_password() {
  if [ "$memory" = 0 ] || [ "${1:-}" = unread ]; then sleep 5; return 0; fi
  [ "$(copies "$work/password" | awk 'NR == 1 { print $2 }')" -eq 0 ]
}
covered() { ! shown "Advanced Find" && cover_up; }
# Locked and the password gone: the cover, cheap to look at, is waited for
# before the memory is read.
covered_without_password() { covered && no_password; }

# What stays resident after Open, before any read of the program's memory.
# A round of work, the entry left as the user leaves it (with the search
# window up before the idle minute), then Lock by $1, waited for by $2.
lock_round() {
  if [ "$1" = idle ]; then idle_setting lock 1; fi
  # (The reload's rounds are the user's: a backup straight after Open, and
  # again after each Open.)
  [[ "$1" == reload-* ]] || work_round
  leave_entry
  [ "$1" != idle ] || search_window_up
  lock_by "$1"
  until_true 90 "$2" || failed "no lock by $1"
}

if [ "$pass" != locked ]; then
  for route in "${routes[@]}"; do
    begin "Open's memory after Lock by $route"
    lock_round "$route" covered
    open_journal
    opened_kb=$(steady_resident)
    echo "resident after Lock by $route and Open: $opened_kb kB"
    [ "$opened_kb" -le $((2 * shown_kb)) ] || failed "Open left $opened_kb kB resident, over twice $shown_kb kB"
    entry_as_left
  done
fi
[ "$pass" != open ] || verdict
# The idle route left the idle lock at one minute: back to thirty for the
# rounds of the next pass.
[ "$pass" != both ] || [[ " ${routes[*]} " != *" idle "* ]] || idle_setting lock 30

# After a lock by $1: no copy of the entry's lines (the one of random
# letters, its first and one 5,000 lines in), of the password or of the
# words searched for; no search window.
printf '%s' "umbrella" > "$work/searched"
kept_texts=(line "the entry's line" first "the entry's first line" line5000 "the entry's line 5,000"
  password "the password" searched "the words searched for")
check_locked() {
  if [ "$memory" = 0 ]; then
    ! shown "Advanced Find" || failed "the search window stays up after Lock by $1"
    return
  fi
  local files=() i
  for ((i = 0; i < ${#kept_texts[@]}; i += 2)); do files+=("$work/${kept_texts[i]}"); done
  local counts said=() found n
  counts=$(still_copies "${files[@]}")
  for ((i = 0; i < ${#kept_texts[@]}; i += 2)); do
    found=$(sed -n "$((i / 2 + 1))p" <<< "$counts")
    said+=("${kept_texts[i]} $(cut -d' ' -f2- <<< "$found")")
    n=$(awk '{ print $2 }' <<< "$found")
    [ "${n:-1}" -eq 0 ] || failed "${n:-?} copies of ${kept_texts[i + 1]} stay in memory after Lock by $1"
  done
  echo "after Lock by $1: $(IFS=';'; echo "${said[*]}")"
  ! shown "Advanced Find" || failed "the search window stays up after Lock by $1"
}

for route in "${routes[@]}"; do
  begin "Lock by $route"
  lock_round "$route" covered_without_password
  sleep 2
  check_locked "$route"
  open_journal
  entry_as_left
done

verdict

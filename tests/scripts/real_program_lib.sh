# Shared by the scripts that drive the built program as its user runs it
# (tests/scripts/real_program_*.sh), sourced after they set $program and
# $out: a virtual display of its own with openbox, a fresh HOME, the
# program started there as $pid, and the helpers that press keys, click,
# wait for windows and read the entry back. Exits 77 (skipped) where a
# tool is missing.
set -uo pipefail

source "$here/../../scripts/first-start.sh"
source "$here/../../scripts/end-ours.sh"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

for tool in Xvfb openbox xdotool xclip import convert python3; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# Reading the program's memory needs root (it makes itself undumpable):
# without it the copies are not counted and the rest is checked.
memory=1
if [ "$(id -u)" -ne 0 ]; then
  memory=0
  echo "NOTE: not root, so the program's memory is not read: the copies after Lock are not counted"
fi

work="$(mktemp -d)"
home="$work/home"
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
pids=()
finish() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do end_ours "${pids[i]}"; done
  wait 2> /dev/null
  rm -rf "$work"
}
trap finish EXIT

# A display of its own: the server picks a free number. No key repeats: a
# key xdotool presses and a busy machine keeps it from letting go at once
# would type itself again.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -r 3> "$work/display" 2> "$out/xvfb.log" &
pids+=($!)
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$out/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
HOME="$home" openbox --sm-disable > "$out/openbox.log" 2>&1 &
pids+=($!)
sleep 1

step="start"
failures=0
# A step of the session, named in its failures and told with the seconds
# the session has taken so far.
begin() {
  step="$1"
  echo "[$SECONDS s] $1"
}
shot() { import -window root "$out/$1.png" 2> /dev/null; }
# A step of the check's own that failed just before (copied: a copy that
# never came), told with the failure that follows it: what was read then
# is not the program's.
own_step_failed() {
  [ -s "$work/own-step-failed" ] || return 0
  echo "  (the check's own step failed before this: $(cat "$work/own-step-failed"))"
  rm -f "$work/own-step-failed"
}
# How the program ended, told with a failure when it no longer runs: a
# window that never came is then no fault of that window.
ended=""
program_end() {
  ended=""
  # (The display's server is the first of the session's processes.)
  ours_running "${pids[0]}" || ended=" (the display's server has ended)"
  [ -n "${pid:-}" ] || return 0
  ours_running "$pid" && return 0
  wait "$pid" 2> /dev/null
  local rc=$?
  if [ "$rc" -eq 127 ]; then
    ended+=" (the program has ended)"
  elif [ "$rc" -gt 128 ] && [ "$rc" -ne 255 ]; then
    ended+=" (the program has ended: signal $((rc - 128)), $(kill -l $((rc - 128)) 2> /dev/null))"
  else
    ended+=" (the program has ended: exit code $rc)"
  fi
}
# A check that failed: told, and the session goes on to the next one.
failed() {
  program_end
  echo "FAIL ($step): $*$(own_step_failed)$ended" >&2
  failures=$((failures + 1))
  shot "failed-$failures"
}
fail() {
  program_end
  echo "FAIL ($step): $*$(own_step_failed)$ended" >&2
  shot "failed"
  for w in $(xdotool search --onlyvisible --name . 2> /dev/null); do echo "window: $(xdotool getwindowname "$w")" >&2; done
  exit 1
}
# Whether the window that has the keyboard has a title starting with $1.
has_keyboard() { [[ "$(xdotool getactivewindow getwindowname 2> /dev/null)" == "$1"* ]]; }
window() {  # waits for a window whose title starts with $1
  for _ in $(seq 150); do
    if xdotool search --onlyvisible --name "^$1" > /dev/null 2>&1; then
      # A key typed before it has the keyboard goes to the window under it
      # (on a busy machine, seconds later): a while for that, then on.
      for _ in $(seq 25); do has_keyboard "$1" && break; sleep 0.2; done
      sleep 0.5
      return 0
    fi
    sleep 0.2
  done
  fail "no window \"$1\""
}
shown() { xdotool search --onlyvisible --name "^$1" > /dev/null 2>&1; }
gone() {  # waits for no window titled $1 to be left
  for _ in $(seq 100); do shown "$1" || return 0; sleep 0.2; done
  fail "the window \"$1\" stayed"
}
click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-0.6}"; }
typed() { xdotool type --delay 30 "$1"; }
resident() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
copies() { python3 "$here/memory_copies.py" "$pid" "$@"; }
# The copies of the texts in the files $@ (copies' lines, one a file), read
# again every 2 s until the counts hold still (ten reads at most; one read
# counts them all): what a worker the lock stopped was still letting go is
# not what stays.
still_copies() {
  local counts before=""
  for _ in $(seq 10); do
    counts=$(copies "$@" 2> /dev/null | head -$#)
    [ "$counts" = "$before" ] && break
    before="$counts"
    sleep 2
  done
  printf '%s\n' "$counts"
}
# What the keys $@ put on the clipboard (they end with a copy). A busy
# machine may still be opening the journal, which drops keys given
# meanwhile: the keys are given again, up to ten times, each time once the
# program has handled the last (caught_up), so that a copy it is still
# making is waited for, not given again. The clipboard is taken from the
# program once, before the first try, with a word of the check's own:
# taking it again under a copy still to come would leave the program's
# copy (stamped earlier) no clipboard to take. A copy that never came (the
# word is still there) is no text of the program's: copied prints nothing,
# says so, and returns 1; an empty copy is the program's own "".
copied() {
  local text="" try mark refused_before
  mark="check's own clipboard $RANDOM$RANDOM"
  rm -f "$work/own-step-failed"
  refused_before=$(grep -c 'Cannot set X11 selection owner' "$out/program.log" 2> /dev/null)
  caught_up
  # (Its daemon must not hold the output of the caller's $(...).)
  printf '%s' "$mark" | xclip -selection clipboard -i > /dev/null 2>&1
  until_true 10 test "$(xclip -o -selection clipboard 2> /dev/null)" = "$mark"
  for try in 1 2 3 4 5 6 7 8 9 10; do
    xdotool key "$@"
    for _ in $(seq 15); do
      sleep 0.2
      text="$(xclip -o -selection clipboard 2> /dev/null)"
      [ "$text" != "$mark" ] && break 2
    done
    caught_up
    text="$(xclip -o -selection clipboard 2> /dev/null)"
    [ "$text" != "$mark" ] && break
  done
  if [ "$text" = "$mark" ]; then
    local why="the copy by $* never came in 10 tries: the program put nothing on the clipboard"
    [ "$(grep -c 'Cannot set X11 selection owner' "$out/program.log" 2> /dev/null)" = "$refused_before" ] ||
      why="the copy by $* was refused: the window system did not let the program take the clipboard"
    echo "NOTE ($step): $why" >&2
    echo "$why" > "$work/own-step-failed"
    return 1
  fi
  printf '%s' "$text" | tr -d '\r'
}
# The whole text of the entry the keys reach (copied's status).
entry_text() {
  local status=0
  copied ctrl+a ctrl+c || status=$?
  xdotool key ctrl+End
  return "$status"
}
# Waits until check (a command) succeeds, at most $1 seconds.
until_true() {
  local seconds="$1"; shift
  for _ in $(seq $((seconds * 5))); do "$@" && return 0; sleep 0.2; done
  return 1
}
# Waits (at most about 30 s) until the program has done what it was
# given: its main thread is not running nor waiting to run, nothing waits
# unread on its sockets (the window system's events among them), and its
# processor time holds still (a tick at most, the caret's blink) over
# three looks 0.1 s apart. On a busy machine the pointer moved on before
# then would be where the program finds it while it still handles the
# rest. Returns 1 (and says so) if it never held still.
caught_up() {
  local stat ticks base=-1 still=0 sockets fields
  sockets=$(find "/proc/$pid/fd" -lname 'socket:*' -printf '%l\n' 2> /dev/null | tr -dc '0-9\n' | paste -sd'|')
  for _ in $(seq 300); do
    stat="$(cat "/proc/$pid/stat" 2> /dev/null)" || return 0
    # (The name in parentheses may hold spaces: the fields after it.)
    read -r -a fields <<< "${stat##*) }"
    ticks=$((fields[11] + fields[12]))
    if [ "$base" -ge 0 ] && [ $((ticks - base)) -le 1 ] && [ "${fields[0]}" != R ] && ! unread "$sockets"; then
      still=$((still + 1))
    else
      still=0 base=$ticks
    fi
    [ "$still" -ge 3 ] && return 0
    sleep 0.1
  done
  echo "NOTE ($step): the program did not hold still in 30 s" >&2
  return 1
}
# Whether any of the sockets (inode numbers, joined by |) has bytes unread.
unread() {
  [ -n "$1" ] && command -v ss > /dev/null || return 1
  ss -xn 2> /dev/null | awk -v inodes="^($1)\$" '$3 > 0 && $6 ~ inodes { found = 1 } END { exit !found }'
}

# The program's environment besides the caller's PATH: the fresh HOME
# alone. (A list, not a function: a program started through a function
# has the function's shell for $!.)
program_env=(DISPLAY="$DISPLAY" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" LANG=C.UTF-8)
# The program, started in the fresh HOME; its log in $out/program.log.
start_program() {
  env -i PATH="$PATH" "${program_env[@]}" "$program" > "$out/program.log" 2>&1 &
  pid=$!
  pids+=($pid)
}

# The program started again (start_program), its main window waited for
# and put where first_start puts it, active, the cover's look kept: $main.
restart_program() {
  start_program
  window "QUILLORY"
  main="$(xdotool search --onlyvisible --name '^QUILLORY' | head -1)"
  xdotool windowsize "$main" 1400 900; xdotool windowmove "$main" 0 0; xdotool windowactivate "$main"; sleep 1
  keep_cover_look
}

# Sets the journal password to $1 by File > Change Password.
set_password() {
  click 17 8; click 86 299; window "Change Password"
  xdotool key Tab; typed "$1"; xdotool key Tab; typed "$1"; xdotool key Return
  # The box that says it is set (the dialog's title, a box's height), then
  # the password's page, offered once it is set.
  told() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Change Password' 2> /dev/null); do
      [ "$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')" -lt 150 ] && return 0
    done
    return 1
  }
  until_true 60 told || fail "no word that the password is set"
  xdotool key Return
  if until_true 10 shown "Quillory Print Preview"; then xdotool key Escape; gone "Quillory Print Preview"; fi
  gone "Change Password"
}

# Tools > Preferences, the Automation page: $1 = hide turns Auto Hide When
# Idle on or off (its box) at 1 minute; $1 = lock sets Auto Lock When
# Idle (on from the start) to $2 minutes.
idle_setting() {
  click 334 8; click 383 95; window "Quillory Preferences"
  local geometry x y
  geometry=$(xdotool getwindowgeometry "$(xdotool search --onlyvisible --name '^Quillory Preferences' | head -1)")
  x=$(sed -n 's/.*Position: \([0-9]*\),.*/\1/p' <<< "$geometry")
  y=$(sed -n 's/.*Position: [0-9]*,\([0-9]*\).*/\1/p' <<< "$geometry")
  click $((x + 230)) $((y + 1))          # the Automation page
  if [ "$1" = hide ]; then
    click $((x + 45)) $((y + 40 + 32)) 0.3
    xdotool mousemove $((x + 285)) $((y + 40 + 24)) click --repeat 3 1; sleep 0.3
    typed "1"
  else
    xdotool mousemove $((x + 285)) $((y + 94 + 24)) click --repeat 3 1; sleep 0.3
    typed "$2"
  fi
  xdotool key Return; gone "Quillory Preferences"
}

# The cover's Open button, in the middle of the main window ($main, the
# size first_start gives it), two thirds down. The look of the cover's
# title is kept while the cover is surely up (keep_cover_look), and the
# cover counts as up while the title looks the same.
cover_button() {
  local g x y
  g=$(xdotool getwindowgeometry "$main")
  x=$(sed -n 's/.*Position: \([0-9]*\),.*/\1/p' <<< "$g")
  y=$(sed -n 's/.*Position: [0-9]*,\([0-9]*\).*/\1/p' <<< "$g")
  open_x=$((x + 700))
  open_y=$((y + ((900 - 28) / 3) * 2 + 14))
}
cover_button_shot() {
  cover_button
  # The cover's title above the buttons: the buttons' looks change with
  # the keyboard's focus. (That strip alone: the checks look for the cover
  # every fifth of a second.)
  import -window root -crop 200x40+$((open_x - 100))+$((open_y - 594 + 162)) +repage "$1"
}
keep_cover_look() { cover_button_shot "$work/cover-look.png"; }
cover_up() {
  cover_button_shot "$work/cover-now.png"
  local d
  d=$(compare -metric AE "$work/cover-look.png" "$work/cover-now.png" /dev/null 2>&1 | cut -d' ' -f1)
  [ "${d%%.*}" -le 30 ] 2> /dev/null
}
uncovered() { ! cover_up; }

# Whether the entry on the screen shows a selection: pixels of the colour
# the editor paints a selection's highlight with (the toolkit's highlight)
# in the entry's area of the main window ($main, 1400x900 at the screen's
# corner), below the editor window's title bar (which is drawn in the same
# colour) and the day's heading.
highlight_colour="#308CC6"
highlighted_pixels() {
  import -window root "$work/highlight.png"
  convert "$work/highlight.png" -crop 1380x700+5+155 +repage -fill black +opaque "$highlight_colour" \
    -fill white -opaque "$highlight_colour" -format '%[fx:round(mean*w*h)]' info:
}
selection_highlighted() { [ "$(highlighted_pixels)" -ge 200 ] 2> /dev/null; }

# The entry printed by Ctrl+P to the PDF file the print window offers,
# $home/Documents/document.pdf, waited for until written.
print_to_pdf() {
  rm -f "$home/Documents/document.pdf"
  xdotool key ctrl+p; window "Print"; xdotool key Return
  window "Confirm Print"; xdotool key Return
  for _ in $(seq 150); do [ -s "$home/Documents/document.pdf" ] && break; sleep 0.2; done
  [ -s "$home/Documents/document.pdf" ] || fail "nothing printed"
  sleep 2
}

# A text file pasted into the entry where the caret is (through xclip's
# clipboard), waited for until laid out: the program's memory holds still.
paste_file() {
  xclip -selection clipboard -t UTF8_STRING -i "$1" > /dev/null 2>&1
  sleep 0.5; xdotool key ctrl+v; sleep 2
  local before
  for _ in $(seq 60); do
    before=$(resident); sleep 1
    [ "$(resident)" = "$before" ] && break
  done
}


# The entry typed as two paragraphs, saved, and read back: $entry_a,
# $entry_b and $expected (as the clipboard gives it) for the checks after.
type_two_paragraphs() {
  entry_a="Precious paragraph one."
  entry_b="Precious paragraph two."
  click 300 300 0.4
  typed "$entry_a"; xdotool key Return; typed "$entry_b"
  xdotool key ctrl+s; sleep 1
  expected="$(printf '%s\n%s' "$entry_a" "$entry_b")"
  local text
  text="$(entry_text)"
  [ "$text" = "$expected" ] || fail "the entry typed reads \"$text\""
}

# Whether the program says Open is at work: the main window's title reads
# "QUILLORY - Opening the journal..." while Open reads and lays out the
# entries; the journal is open for the keys once it is the plain one again
# and the cover is gone.
opening_title() { [[ "$(xdotool getwindowname "$main" 2> /dev/null)" == *Opening* ]]; }
open_for_keys() { ! opening_title && uncovered; }

# The letters $1 typed at a steady 120 ms a key by one xdotool in the
# background (its rhythm steady whatever else runs), started at once after
# the xdotool command in the rest of the arguments (the route to Open), the
# program's title watched meanwhile (xprop -spy: the program's own word as
# it comes). Each line the typer prints follows a letter it gave; each
# title line is logged with the count of those lines when it came. Sets
# $ready_after to that count when the title came back plain after Open
# (empty if it never did): every letter after it must land. While the title
# says Open is at work, the screen must show the cover.
typing_through_open() {
  local sentence="$1" i
  shift
  local letters=()
  for ((i = 0; i < ${#sentence}; i++)); do
    letters+=(type --terminator END "${sentence:i:1}" END getmouselocation sleep 0.12)
  done
  : > "$work/given"
  rm -f "$work/titles.fifo" "$work/back.txt"
  mkfifo "$work/titles.fifo"
  while IFS= read -r line; do
    printf '%s\t%s\n' "$(wc -l < "$work/given")" "$line"
  done < "$work/titles.fifo" > "$work/titles" &
  local reader=$!
  pids+=("$reader")
  stdbuf -oL xprop -spy -id "$main" _NET_WM_NAME > "$work/titles.fifo" 2> /dev/null &
  local watcher=$!
  pids+=("$watcher")
  until_true 10 test -s "$work/titles" || failed "the main window's title could not be watched"
  xdotool "$@"
  stdbuf -oL xdotool "${letters[@]}" > "$work/given" &
  local typer=$!
  pids+=("$typer")
  # Looked at while Open is at work: the cover, never a page of the entry.
  local uncovered_seen=0
  while kill -0 "$typer" 2> /dev/null; do
    if opening_title && ! shown "Password" && ! cover_up && opening_title; then
      uncovered_seen=$((uncovered_seen + 1))
      shot "uncovered-while-opening-$uncovered_seen"
    fi
    sleep 0.1
  done
  wait "$typer"
  sleep 2
  end_ours "$watcher"
  wait "$reader" 2> /dev/null
  [ "$uncovered_seen" -eq 0 ] ||
    failed "the screen showed no cover $uncovered_seen times while the title said the journal was opening"
  typing_checks=$((${typing_checks:-0} + 1))
  cp "$work/titles" "$out/titles-$typing_checks.log" 2> /dev/null
  ready_after=$(awk -F'\t' '/Opening/ { opening = 1; next } opening { print $1; exit }' "$work/titles")
  # On a busy machine xprop may read the title only after it came back:
  # two changes seen after the first line, both plain, were Open's. The
  # last was read no earlier than it came, so the count then is safe.
  [ -n "$ready_after" ] ||
    ready_after=$(awk -F'\t' 'NR > 1 { last = $1 } END { if (NR > 2) print last }' "$work/titles")
}

# Whether the entry read back ($2, a file) is the entry before ($1, a file)
# followed by the letters of $3 that landed: a tail of them in their order,
# taking in every letter given after $4 of them (the count when the program
# said the entry shows).
letters_landed() {
  python3 - "$1" "$2" "$3" "$4" << 'PY'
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
      f"{must} were typed after the program said the entry shows")
if tail < len(rest):
    print(f"the entry took letters out of order or given before it showed: it ends \"{rest[-100:]}\"")
    sys.exit(1)
sys.exit(0 if len(rest) >= must else 2)
PY
}
# The check of typing_through_open: the entry ($1, the file it was made
# from) read back with the letters $2.
check_letters_landed() {
  if [ -z "$ready_after" ]; then
    failed "the program never said the entry shows after Open (its title: $(cut -f2 "$work/titles" | tr '\n' '|'))"
    return
  fi
  entry_text > "$work/back.txt"
  local result status
  result=$(letters_landed "$1" "$work/back.txt" "$2" "$ready_after")
  status=$?
  echo "$result"
  case "$status" in
    0) ;;
    2) failed "letters typed after the program said the entry shows were dropped: $result" ;;
    *) failed "$result" ;;
  esac
}

# Ends the session when the program is gone, with its exit status ($1:
# what it was doing then).
still_running() {
  kill -0 "$pid" 2> /dev/null && return 0
  local status
  wait "$pid" 2> /dev/null
  status=$?
  [ "$status" -gt 128 ] && status="$status (signal $((status - 128)))"
  fail "the program ended during $1, exit status $status"
}

# The routes into Lock: Ctrl+L, File > Lock clicked, the Lock tool button
# (the last two on the main window, $main, made active first).
lock_by() {
  case "$1" in
    key) xdotool key ctrl+l ;;
    menu) xdotool windowactivate --sync "$main" 2> /dev/null; click 17 8; click 72 365 ;;
    button) xdotool windowactivate --sync "$main" 2> /dev/null; click 591 92 ;;
  esac
}
# The copies of the markers (the files $@; $work/line, $work/word and
# $work/password when none is given) in the program's memory once the
# count holds still ("n n n").
counts() {
  local now before=""
  [ $# -gt 0 ] || set -- "$work/line" "$work/word" "$work/password"
  for _ in $(seq 10); do
    now=$(copies "$@" 2> /dev/null | grep -v resident_kb | awk '{ print $2 }' | tr '\n' ' ')
    [ "$now" = "$before" ] && break
    before="$now"
    sleep 2
  done
  printf '%s' "${now% }"
}
# The program's visible windows but the main one, by title ("untitled" for
# one without), joined by "|".
other_windows() {
  local w name list=()
  for w in $(xdotool search --pid "$pid" --onlyvisible . 2> /dev/null); do
    [ "$w" = "$main" ] && continue
    name="$(xdotool getwindowname "$w" 2> /dev/null)"
    list+=("${name:-untitled}")
  done
  local IFS='|'
  printf '%s' "${list[*]}"
}
# After the lock over $1 (a window, a command) by the route $2, $3 what
# the round saw before: once the program has done its work the cover must
# be up, no window of the program but the main one visible, and (as root)
# no copy of $work/line, $work/word or $work/password in its memory; then
# Alt+O must bring the password box, whose password ($password) opens the
# journal again. Prints the round's "lock over" line.
after_lock() {
  local what="$1" route="$2" did="${3:+$3; }" left counted="not read" l w p
  caught_up
  still_running "the lock by $route over $what"
  if until_true 60 cover_up; then did="${did}cover"; else
    did="${did}NO COVER"
    failed "no cover after the lock by $route over $what"
  fi
  sleep 1
  left="$(other_windows)"
  [ -z "$left" ] || failed "\"$left\" stays over the cover after the lock by $route over $what"
  if [ "$memory" = 1 ]; then
    counted="$(counts)"
    read -r l w p <<< "$counted"
    [ "${l:-1}" -eq 0 ] && [ "${w:-1}" -eq 0 ] && [ "${p:-1}" -eq 0 ] ||
      failed "after the lock by $route over $what: copies of the line ${l:-?}, the word ${w:-?}, the password ${p:-?}"
  fi
  xdotool key alt+o
  local reached="Alt+O reached the cover"
  if ! until_true 30 shown "Password"; then
    reached="ALT+O DID NOT REACH THE COVER"
    failed "Alt+O did not bring the password box after the lock by $route over $what"
    for w in $(xdotool search --pid "$pid" --onlyvisible . 2> /dev/null); do
      [ "$w" = "$main" ] || xdotool windowclose "$w" 2> /dev/null
    done
    xdotool windowactivate --sync "$main" 2> /dev/null; sleep 0.5; xdotool key alt+o
    until_true 30 shown "Password" || fail "no password box"
  fi
  echo "lock over $what, $route: $did; left over the cover: ${left:-none}; $reached, copies $counted"
  # Typed once the box has the keyboard and the program has taken it in
  # (focus and all); the box as typed into is kept for a failure's look.
  local keyboard="it had the keyboard"
  until_true 10 has_keyboard "Password" || keyboard="it never had the keyboard"
  caught_up
  typed "$password"
  caught_up
  import -window root "$out/password-typed.png" 2> /dev/null
  xdotool key Return
  gone "Password"
  until_true 60 uncovered ||
    fail "the password did not open the journal after the lock by $route over $what ($keyboard; the box as typed into: password-typed.png)"
  sleep 2
}

# The first start on a journal "Diary" whose today's entry holds a line
# with a word of random letters (and the words $2, when given, before its
# last), saved, and the journal password $1 set:
# $line, $word and $password, and in $work/line, $work/word and
# $work/password the markers that counts looks for.
line_saved_and_password_set() {
  word="$(tr -dc 'a-z' < /dev/urandom | head -c 14)"
  line="Heron $word $(tr -dc 'a-z' < /dev/urandom | head -c 30)${2:+ $2} meadow"
  password="$1"
  printf '%s' "$line" > "$work/line"
  printf '%s' "$word" > "$work/word"
  printf '%s' "$password" > "$work/password"
  begin "first start"
  first_start "Diary"
  click 300 300 0.4
  typed "$line"
  xdotool key ctrl+s; sleep 1
  begin "the password"
  set_password "$password"
}

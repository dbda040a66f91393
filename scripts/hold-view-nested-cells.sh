#!/usr/bin/env bash
# Tries, as a new user would, the commands that move no caret with the caret
# in a cell one, two and three tables deep and the view scrolled away from
# it, in the real program under Xvfb and openbox: pastes an entry of nested
# tables above forty lines (RTF, through the clipboard), clicks at the end of
# the cell's word, types a letter, turns the wheel 40 notches down, presses
# Ctrl+S, Ctrl+C or Ctrl+Shift+E (the entry tree, shown and hidden), then clicks on "tl 39"
# and types "H". Passes when no key moved the view (the lines at its top
# stay, the tree aside) and each letter landed where it was typed.
#   scripts/hold-view-nested-cells.sh [--out DIR] [--display N] [--program FILE]
# The screenshots (<depth>-<key>-before/after/typed.png) stay in DIR. The
# pointer positions are those of a 1400x900 window with the Liberation
# fonts. Needs Xvfb, openbox, xdotool, ImageMagick and python3-tk.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$PWD/hold-view-nested-cells" display=88 program="$root/build/bin/quillory"
entry="$root/tests/app/data/rtf-nested-cell-above-a-long-entry.rtf"
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    --display) display="$2"; shift 2 ;;
    --program) program="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
source "$root/scripts/real-program.sh"
source "$root/scripts/first-start.sh"

window() {  # waits for a window whose title (without the program's name) starts with $1
  for _ in $(seq 150); do
    xdotool search --onlyvisible --name "^$1" >/dev/null 2>&1 && { sleep 0.5; return 0; }
    sleep 0.2
  done
  echo "no window \"$1\"" >&2
  exit 1
}
click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-0.5}"; }
editor() { import -window root -crop 1380x720+0+150 +repage "$1"; }

first_start "My Journal"

# The clipboard holds the entry as RTF while a hidden Tk window owns it.
python3 - "$entry" <<'PY' &
import sys, tkinter as tk
r = tk.Tk(); r.withdraw()
r.clipboard_clear(); r.clipboard_append(open(sys.argv[1]).read(), type='text/rtf')
r.after(60000, r.destroy); r.mainloop()
PY
pids+=($!)
sleep 3
for _ in 1 2 3; do
  click 600 400 1; xdotool key ctrl+v; sleep 2
  editor "$out/pasted.png"
  [ "$(convert "$out/pasted.png" -crop 300x40+0+0 -format '%k' info:)" -gt 2 ] && break
done

status=0
# depth, and the end of its cell's word: "outerB end", "nestB end", "deepA"
for cell in "1 289 263" "2 413 245" "3 389 225"; do
  read -r depth x y <<<"$cell"
  for key in ctrl+s ctrl+c ctrl+shift+e; do
    name="$out/$depth-$key"
    click 60 165 0.3; xdotool key ctrl+Home; sleep 0.5
    click "$x" "$y"; xdotool type --delay 60 q; sleep 0.5
    xdotool mousemove 700 500
    for _ in $(seq 40); do xdotool click 5; sleep 0.03; done
    sleep 0.8; editor "$name-before.png"
    xdotool key "$key"; sleep 1.5
    # The tree, shown, takes the left of the window; hidden again, the
    # view must stand where it stood.
    [ "$key" = ctrl+shift+e ] && { xdotool key ctrl+shift+e; sleep 1; }
    editor "$name-after.png"
    # a caret's blink is a 1-px column; more is a move
    changed=$(compare -metric AE -fuzz 5% "$name-before.png" "$name-after.png" /dev/null 2>&1)
    [ "${changed%%.*}" -le 30 ] || { echo "depth $depth, $key: the view moved ($changed pixels)" >&2; status=1; }
    click 120 222; xdotool type --delay 60 H; sleep 0.6
    editor "$name-typed.png"
  done
done

# Every letter where it was typed: three "q" in each cell, nine "H" on tl 39.
click 600 400; xdotool key ctrl+a ctrl+c; sleep 1
text="$(python3 -c 'import tkinter as tk; r=tk.Tk(); r.withdraw(); print(r.clipboard_get())' 2>/dev/null)"
for want in "outerB endqqq" "nestB endqqq" "deepAqqq" "tl 39HHHHHHHHH"; do
  grep -q -x -F "$want" <<<"$(tr '\t\r' '\n\n' <<<"$text")" || { echo "not in the entry: \"$want\"" >&2; status=1; }
done
[ $status -eq 0 ] && echo "every key held the view at depths 1-3; every letter landed where it was typed"
exit $status

#!/usr/bin/env bash
# Types, as a new user would, an entry with tables nested two and three deep
# in the narrower column of a table whose border was dragged, sets the text
# style to 18 pt and prints it to PDF files in the real program, under Xvfb
# and openbox; then checks with scripts/pdf-words.py that every word of the
# tables prints whole. Three prints: the entry as typed (a long word typed
# into the deepest table and deleted again on the way), with a third column
# added to the second table and its border dragged, and with café, Łódź and
# don’t typed into that column.
#   scripts/print-nested-tables.sh [--out DIR] [--display N] [--program FILE]
# The screenshots (step-*.png), the PDFs (print-*.pdf) and their pages at
# 100 dpi (print-*-N.png) stay in DIR. The pointer positions are those of a
# 1400x900 window with the Liberation fonts; look at the screenshots when a
# step seems to miss. Needs Xvfb, openbox, xdotool, ImageMagick and poppler.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$PWD/print-nested-tables" display=87 program="$root/build/bin/quillory"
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

step=0
shot() { step=$((step + 1)); import -window root "$out/step-$(printf %02d $step)-$1.png"; }
window() {  # waits for a window whose title (without the program's name) starts with $1
  for _ in $(seq 150); do
    xdotool search --onlyvisible --name "^$1" >/dev/null 2>&1 && { sleep 0.5; return 0; }
    sleep 0.2
  done
  echo "no window \"$1\"" >&2
  shot "missing"
  exit 1
}
click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-0.6}"; }
typed() { xdotool type --delay 40 "$1"; }
drag() {  # from x1 to x2 on row y, in steps
  xdotool mousemove "$1" "$3"; sleep 0.4; xdotool mousedown 1; sleep 0.3
  local x inc=$(($2 > $1 ? 10 : -5))
  for ((x = $1 + inc; (inc > 0 && x < $2) || (inc < 0 && x > $2); x += inc)); do
    xdotool mousemove "$x" "$3"; sleep 0.05
  done
  xdotool mousemove "$2" "$3"; sleep 0.3; xdotool mouseup 1; sleep 1
}
insert_table() {  # Table > Insert Table..., with "Size table to fit window" when $1
  click 204 8; click 252 29; window "Insert Table"
  [ "${1:-}" = fit ] && { xdotool key alt+w; sleep 0.3; }
  xdotool key Return; sleep 1
}
print() {  # Ctrl+P to the PDF file $1, chosen with the file button
  rm -f "$1"
  xdotool key ctrl+p; window "Print$"
  click 831 457; window "Print To File"
  xdotool key ctrl+a; typed "$1"; xdotool key Return; sleep 1
  click 731 498; window "Confirm Print"
  xdotool key Return
  for _ in $(seq 100); do [ -s "$1" ] && break; sleep 0.2; done
  sleep 2
  pdftoppm -png -r 100 "$1" "${1%.pdf}"
}

first_start "My Journal"
click 600 400
typed "Today I tried the tables."; xdotool key Return
typed "A second line of the entry."; xdotool key Return
typed "And a third line."; xdotool key Return
insert_table fit
typed "A1 left"; xdotool key Tab; typed "B1 right side words"; xdotool key Tab
typed "A2 cell"; xdotool key Tab; typed "B2 cell"
shot "table"
drag 691 900 230
shot "dragged"
click 300 255; xdotool key End Return; typed "alpha item"
click 103 8; click 127 345; xdotool key Return; typed "second bullet"
click 1100 255; xdotool key End Return
insert_table
typed d2a; xdotool key Tab; typed d2b; xdotool key Tab; typed d2c; xdotool key Tab; typed d2d
xdotool key Return
insert_table
typed "deep one two lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor"
xdotool key Tab; typed d3b
shot "nested"
# A long word typed after d3b and taken back (the word selected and
# deleted): what the edit leaves must not change the prints.
typed " Antidisestablishmentarianism"; sleep 0.5
shot "long-word"
xdotool key ctrl+shift+Left; sleep 0.3; xdotool key Delete; sleep 0.5
shot "deleted"
click 334 8; click 383 95; window "Quillory Preferences"
click 554 248; click 457 318; click 485 416; click 489 618; window "Font$"
xdotool mousemove 982 419 click --repeat 3 1; xdotool key ctrl+a; typed 18; sleep 0.5
click 1046 747; click 660 672 2
shot "18pt"
print "$out/print-1-18pt.pdf"
click 1120 328; click 204 8; click 272 119
drag 1295 1255 328
shot "third-column"
print "$out/print-2-third-column.pdf"
# (Letters off the keyboard map are typed slowly: xdotool maps each to a
# spare key for the moment, and a fast key can arrive before the map.)
click 1318 328
for w in café " Łódź" " don’t"; do xdotool type --delay 200 "$w"; sleep 0.5; done
shot "letters"
print "$out/print-3-letters.pdf"

words="A1 left B1 right side words A2 cell B2 cell alpha item second bullet d2a d2b d2c d2d
deep one two lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor d3b"
status=0
"$root/scripts/pdf-words.py" "$out/print-1-18pt.pdf" --text "$words" || status=1
"$root/scripts/pdf-words.py" "$out/print-2-third-column.pdf" --text "$words" || status=1
"$root/scripts/pdf-words.py" "$out/print-3-letters.pdf" --text "$words café Łódź don’t" || status=1
exit $status

#!/usr/bin/env bash
# Pasted entries on paper, in the built program as its user runs it (Xvfb
# with openbox, a fresh HOME, xdotool's keys, xclip's clipboard):
#   real_program_paper_test.sh PROGRAM OUT
# Each file of tests/richtext/table/data named below is put on the clipboard
# as rich text, pasted into an empty entry by Ctrl+V and printed to a PDF by
# Ctrl+P. The PDF is read as a reader sees it (pdftotext's words and lines,
# pdftoppm's pixels at 150 dpi):
#  - nested tables after lists, every cell with single borders, and a table
#    of the Table menu whose cells draw some sides and leave others out:
#    beside the words of every cell, on each side, paper draws a line where
#    the screen draws one and none where it draws none
#    (lines_beside_words.py; the words found on the screen by Edit > Find);
#  - French with plain spaces before its marks, in a paragraph and in narrow
#    table columns: no printed line starts with "?", "!", ";", ":" or "»".
# Screenshots of a failing step and the PDFs stay in OUT; without Xvfb,
# openbox, xdotool, xclip, ImageMagick or poppler's tools the test skips
# (exit 77).
set -uo pipefail

program="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
data="$here/../richtext/table/data"
for tool in pdftotext pdftoppm; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
source "$here/real_program_lib.sh"
start_program

step="first start"
first_start "Diary"

# $1 pasted as rich text into the next day's entry (an empty one).
paste_entry() {
  [ -s "$1" ] || fail "no file $1"
  xdotool key alt+n; sleep 2
  click 300 300 0.4
  xclip -selection clipboard -t text/rtf -i "$1" > /dev/null 2>&1
  sleep 0.5; xdotool key ctrl+v; sleep 3
}
# ... and printed to $out/$2.pdf.
paste_and_print() {
  paste_entry "$1"
  print_to_pdf
  cp "$home/Documents/document.pdf" "$out/$2.pdf"
  shot "$2"
}

begin "nested tables after lists pasted"
paste_entry "$data/rtf-nested-tables-borders-on-paper.rtf"
begin "a table with sides left out made by the Table menu"
# A 3x2 table of the Table menu after the pasted ones, its cells'
# borders set by Table > Visible Borders (each command turns a side of the
# caret's cell on or off): alpha keeps its left and top, bravo its bottom,
# charlie all four, delta its left and bottom, echo its top and right,
# foxtrot none. Between alpha and bravo, alpha and delta, delta and echo no
# cell draws a line (the table's own border runs round the outside).
xdotool key ctrl+End Return; sleep 0.3
xdotool key alt+a; sleep 0.5; xdotool key Return
window "Insert Table"; xdotool type "3"; xdotool key Return; gone "Insert Table"; sleep 1
sides() {  # the sides (letters of the Visible Borders menu) turned
  local k
  for k in "$@"; do
    xdotool key alt+a; sleep 0.5; xdotool key v; sleep 0.5; xdotool key "$k"; sleep 0.5
  done
}
for cell in "alpha:r b" "bravo:n b" "charlie:" "delta:t r" "echo:l b" "foxtrot:n"; do
  [ "${cell%%:*}" = alpha ] || xdotool key Tab
  typed "${cell%%:*} cell"
  # (Unquoted: a letter a command.)
  sides ${cell#*:}
done
sleep 1
begin "the tables printed"
print_to_pdf
cp "$home/Documents/document.pdf" "$out/borders.pdf"
shot borders
# The screen as the reader sees it, the caret at the entry's start (the
# first key takes it to its cell's start, the next out to the entry's),
# away from the words looked at.
xdotool key ctrl+Home ctrl+Home ctrl+Home; sleep 1
import -window root -depth 8 pgm:"$work/lines.pgm"
convert "$work/lines.pgm" "$out/lines.png"
# Each phrase (the cell's first line for its top, left and right, its last
# for its bottom) found by Edit > Find from the end of the first line (past
# "Monday", which "mon" would find) in the order of the entry, the screen
# taken once it shows the phrase selected (in the selection's colour where
# no other words are). Capital sides where the screen is to draw a line.
begin "the cells' words found on the screen"
xdotool key End
probes=() last=""
# (The interpreter itself: a wrapper in the PATH may take seconds a start.)
python="$(python3 -c 'import sys; print(sys.executable)')"
for probe in "TBLR:mon" "TLR:outer A one" "TLR:inner B one" "TBLR:deep C one" "TL:deep C two" "BR:K4" \
             "LB:inner B end" "TBLR:inner B two" "LB:outer A end" "TBLR:outer cell two" \
             "TbLr:alpha cell" "TBlR:bravo cell" "TBLR:charlie cell" "tBLr:delta cell" "TBlR:echo cell" \
             "TBLR:foxtrot cell"; do
  n=${#probes[@]}
  xdotool key ctrl+f; window "Find"; xdotool key ctrl+a; typed "${probe#*:}"; xdotool key Return; sleep 0.2
  xdotool key Escape; gone "Find"
  box="$("$python" "$here/lines_beside_words.py" --selected "$work/find-$n.ppm" "$last")"
  [ -n "$box" ] || { failed "Find shows no \"${probe#*:}\" selected"; continue; }
  last="$box"
  probes+=("${probe%%:*}:$work/find-$n.ppm:${probe#*:}")
done
begin "the lines beside them on the screen and on paper"
python3 "$here/lines_beside_words.py" "$work/lines.pgm" "$out/borders.pdf" "$work" "${probes[@]}" ||
  failed "paper draws other lines beside the cells' words than the screen"

begin "French with plain spaces before its marks, printed"
paste_and_print "$data/rtf-french-marks-after-plain-spaces.rtf" marks
python3 - "$out/marks.pdf" << 'PY' || failed "printed lines start with a mark that the word before should keep"
import subprocess, sys, xml.etree.ElementTree as ET
html = subprocess.run(["pdftotext", "-bbox-layout", sys.argv[1], "-"], capture_output=True, text=True, check=True).stdout
root = ET.fromstring(html[html.index("<html"):])
ns = {"x": "http://www.w3.org/1999/xhtml"}
lines = root.findall(".//x:line", ns)
starts = [" ".join(w.text for w in l.findall("x:word", ns)) for l in lines]
print(f"{len(starts)} printed lines")
bad = [s for s in starts if s[:1] in "?!;:»"]
ends = [s for s in starts if s.endswith("«")]
for s in bad: print(f"a printed line starts with its mark: \"{s}\"")
for s in ends: print(f"a printed line ends with an opening quotation mark: \"{s}\"")
if len(starts) < 10: print("the pasted text is not on paper"); sys.exit(1)
sys.exit(1 if bad or ends else 0)
PY

[ "$failures" -eq 0 ] || { echo "$failures checks of pasted entries on paper failed" >&2; exit 1; }
echo "the entries print the lines the screen draws beside the cells' words and no others, and no line starts with a mark"

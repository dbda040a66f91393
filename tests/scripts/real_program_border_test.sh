#!/usr/bin/env bash
# A table's column border pressed in the built program, as its user does it
# (Xvfb with openbox, a fresh HOME, xdotool's presses and moves):
#   real_program_border_test.sh PROGRAM OUT
# "Monday entry line." above a 2x2 table inserted by the Table menu;
# "Monday" double-clicked, then the border between the columns pressed,
# the mouse moved 1, 2 or 3 pixels and let go, and a letter typed: the
# border is clicked, so the letter lands in a cell beside it and "Monday"
# stays, and the columns keep their widths. A drag well past the drag
# distance moves the border. The border is found on a screenshot of the
# window (its fixed size puts the table in the same place every time).
# Screenshots of a failing step and the logs stay in OUT; without Xvfb,
# openbox, xdotool, xclip or ImageMagick the test skips (exit 77).
set -uo pipefail

program="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"
start_program

step="first start"
first_start "Diary"

step="the entry and its table"
click 300 300 0.4
xdotool mousemove 1300 850; sleep 0.5
shot blank
typed "Monday entry line."; xdotool key Return; sleep 0.5
shot before-table
xdotool key alt+a; sleep 0.5; xdotool key Return
window "Insert Table"; xdotool key Return; gone "Insert Table"; sleep 1

# Reads screenshots for where things are (python3 on ImageMagick's PPM):
#   look.py text BLANK TYPED: a point inside the first word typed (the first
#     rows that differ between the two, a little right of their first dark
#     pixel);
#   look.py table SHOT BLANK: the table's lines: "x y left right", the middle of
#     the line between the columns on the first row, and the inner edges of
#     the first column (its lines: pixel columns dark down the whole row).
cat > "$work/look.py" << 'PY'
import subprocess, sys
def image(path):
    data = subprocess.run(["convert", path, "ppm:-"], capture_output=True, check=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace(): pos += 1
        end = pos
        while not data[end:end + 1].isspace(): end += 1
        fields.append(data[pos:end]); pos = end
    w, h = int(fields[1]), int(fields[2])
    pix = data[pos + 1:]
    return w, h, lambda x, y: sum(pix[3 * (y * w + x):3 * (y * w + x) + 3]) < 3 * 128
# The entry's area of the 1400x900 window at the screen's corner, below
# its tool bars and the day's heading.
X0, X1, Y0, Y1 = 8, 1390, 150, 870
if sys.argv[1] == "text":
    _, _, blank = image(sys.argv[2])
    _, _, typed = image(sys.argv[3])
    rows = [y for y in range(Y0, Y1) if any(blank(x, y) != typed(x, y) for x in range(X0, X1))]
    if not rows: sys.exit("nothing typed on the screen")
    group = [rows[0]]
    for y in rows[1:]:
        if y != group[-1] + 1: break
        group.append(y)
    left = min(x for x in range(X0, X1) for y in group if typed(x, y))
    print(left + 20, (group[0] + group[-1]) // 2)
    sys.exit(0)
w, h, dark = image(sys.argv[2])
_, _, blank = image(sys.argv[3])
# Horizontal lines: rows dark over most of the entry's width that were not
# before the table (the heading's rule).
wide = lambda d, y: sum(d(x, y) for x in range(X0, X1, 2)) > 0.6 * (X1 - X0) / 2
lines = [y for y in range(Y0, Y1) if wide(dark, y) and not wide(blank, y)]
if len(lines) < 3: sys.exit("no table's lines on the screen: %s" % lines)
# The rows' insides: between two lines that lie apart. A line between the
# columns crosses both rows (a caret or a letter stands in one).
gaps = [(lines[i] + 2, lines[i + 1] - 2) for i in range(len(lines) - 1) if lines[i + 1] - lines[i] > 6]
if len(gaps) < 2: sys.exit("no two rows on the screen: %s" % lines)
y0, y1 = gaps[0]
columns = [x for x in range(X0, X1) if all(dark(x, y) for a, b in gaps[:2] for y in range(a, b + 1))]
groups = []
for x in columns:
    if groups and x <= groups[-1][1] + 8: groups[-1][1] = x
    else: groups.append([x, x])
if len(groups) < 3: sys.exit("no lines between the columns: %s" % groups)
middle = groups[1:-1]
print((middle[0][0] + middle[-1][1]) // 2, (y0 + y1) // 2, groups[0][1], middle[0][0])
PY
look() { python3 "$work/look.py" "$@"; }

monday="$(look text "$out/blank.png" "$out/before-table.png")" || fail "\"Monday\" is not on the screen: $monday"
read -r mx my <<< "$monday"
echo "\"Monday\" at $mx,$my"

# The table as it is now (its columns follow their text): sets bx, by (the
# middle of the line between the columns) and width (the first column's).
measure() {
  xdotool mousemove 1300 850; sleep 0.4
  shot "$1"
  local layout a b
  layout="$(look table "$out/$1.png" "$out/blank.png")" || { echo "$layout" >&2; return 1; }
  read -r bx by a b <<< "$layout"
  width=$((b - a))
}
measure table || fail "the table is not on the screen"
echo "the line between the columns at $bx,$by; the first column $width px wide"

letters=(K L M)
i=0
for move in 1 2 3; do
  step="a border let go $move px away"
  measure "before-$move" || fail "the table is not on the screen"
  was=$width
  xdotool mousemove "$mx" "$my" click --repeat 2 --delay 80 1; sleep 0.6
  xdotool mousemove "$bx" "$by"; sleep 0.3
  xdotool mousedown 1; sleep 0.2
  xdotool mousemove $((bx + move)) "$by"; sleep 0.2
  xdotool mouseup 1; sleep 0.6
  measure "moved-$move" || failed "the table is not on the screen"
  [ "$width" = "$was" ] || failed "the border let go $move px away sized the column: $was px became $width px"
  typed "${letters[$i]}"; sleep 0.4
  i=$((i + 1))
done

step="the letters"
text="$(entry_text | tr -d '\r')"
echo "the entry: $(tr '\n' '|' <<< "$text")"
first="$(head -n1 <<< "$text")"
[ "$first" = "Monday entry line." ] || failed "the first line became \"$first\""
# Each letter in a cell: in the table's part of the copy, past the first line.
cells="$(tail -n +2 <<< "$text")"
for l in K L M; do
  grep -q "$l" <<< "$cells" || failed "the letter $l landed in no cell"
done

step="a drag past the drag distance"
measure before-drag || fail "the table is not on the screen"
was=$width
xdotool mousemove "$bx" "$by"; sleep 0.3
xdotool mousedown 1; sleep 0.2
for dx in 10 20 30 40; do xdotool mousemove $((bx + dx)) "$by"; sleep 0.1; done
xdotool mouseup 1; sleep 0.8
measure dragged || failed "the table is not on the screen"
if [ "$width" -ge $((was + 30)) ]; then
  echo "a drag of 40 px widened the first column from $was px to $width px"
else
  failed "a drag of 40 px left the first column $width px wide (was $was px)"
fi

[ "$failures" -eq 0 ] || { echo "$failures checks of the real program failed" >&2; exit 1; }
echo "the real program passed"

#!/usr/bin/env bash
# A link in a table's cell Ctrl+clicked in the built program while the cell
# beside it has its editor open, as its user does it (Xvfb with openbox, a
# fresh HOME, xdotool's keys and clicks):
#   real_program_links_test.sh PROGRAM OUT
# For tables nested one, two and three deep (Table > Insert Table in the
# cell before): "see " typed into the innermost first cell, a link put
# after it by Ctrl+K, Tab into the cell beside it, and the link (found on a
# screenshot by its blue) Ctrl+clicked. The program hands a web link to the
# desktop, which is an xdg-open first on the program's PATH here: it
# notes the address it is given, which must be the link's, and the file
# creation mask it runs with. The program is started with the mask 027: it
# makes its own files with 077 (0600, as real_program_files checks), but
# the program a link opens (a browser that saves the user's downloads) gets
# the user's own mask, and the program's own is 077 again after it.
# Before the tables, words typed and pasted on new lines after a link pasted
# as a web page are no link in the entry's web page copy.
# Screenshots of a failing step and the logs stay in OUT; without Xvfb,
# openbox, xdotool, xclip or ImageMagick the test skips (exit 77).
set -uo pipefail

program="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"

mkdir -p "$work/bin"
opened="$work/opened"
opener_mask="$work/opener-mask"
cat > "$work/bin/xdg-open" << SH
#!/bin/sh
sed -n 's/^Umask:[[:space:]]*//p' /proc/self/status > "$opener_mask"
printf '%s\n' "\$1" >> "$opened"
SH
chmod +x "$work/bin/xdg-open"
user_mask=0027
mask_before="$(umask)"
umask "$user_mask"
PATH="$work/bin:$PATH" start_program
umask "$mask_before"
own_mask() { sed -n 's/^Umask:[[:space:]]*//p' "/proc/$pid/status"; }

step="first start"
first_start "Diary"
[ "$(own_mask)" = 0077 ] || failed "the program makes its files with the mask $(own_mask), not 0077: they are open to others"
click 300 300 0.4

# Typing on after a pasted link: an entry with text; Ctrl+End, Return,
# "HTML: " and a web page holding a link pasted from another program; Ctrl+End,
# Return, "Plain: " and plain text pasted. The entry's web page copy
# (Ctrl+A, Ctrl+C) holds the pasted link and no link around the words after
# it.
step="typing after a pasted link"
typed "An entry with text"
xdotool key ctrl+End Return; typed "HTML: "
printf '%s' "HTMLpaste <b>boldhtml</b> <i>italichtml</i> <a href='https://example.org'>linkhtml</a>" > "$work/link.html"
xclip -selection clipboard -t text/html -i "$work/link.html" > /dev/null 2>&1
until_true 10 test "$(xclip -o -selection clipboard -t text/html 2> /dev/null)" = "$(cat "$work/link.html")" ||
  fail "xclip did not take the clipboard"
xdotool key ctrl+v; caught_up
xdotool key ctrl+End Return; typed "Plain: "
printf 'pasted words' | xclip -selection clipboard -i > /dev/null 2>&1
until_true 10 test "$(xclip -o -selection clipboard 2> /dev/null)" = "pasted words" || fail "xclip did not take the clipboard"
xdotool key ctrl+v; caught_up
text="$(entry_text)"
[[ "$text" == *"Plain: pasted words"* ]] || failed "the entry reads \"$text\", without the words typed and pasted"
xclip -o -selection clipboard -t text/html > "$work/entry.html" 2> /dev/null
python3 - "$work/entry.html" << 'PY' || failed "the entry's web page copy holds a link besides the pasted one (or not that one)"
import re, sys
html = open(sys.argv[1], encoding="utf-8", errors="replace").read()
anchors = [re.sub(r"<[^>]*>", "", a) for a in re.findall(r"<a\s[^>]*>(.*?)</a>", html, re.I | re.S)]
print(anchors)
if anchors != ["linkhtml"]:
    sys.exit("its links hold %r, not the pasted link alone" % anchors)
PY
shot "typed-after-link"
xdotool key ctrl+a Delete; sleep 0.5

# The middle of the link's blue on a screenshot, within the entry's area.
cat > "$work/blue.py" << 'PY'
import subprocess, sys
data = subprocess.run(["convert", sys.argv[1], "ppm:-"], capture_output=True, check=True).stdout
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace(): pos += 1
    end = pos
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[pos:end]); pos = end
w, h = int(fields[1]), int(fields[2])
pix = data[pos + 1:]
blue = [(x, y) for y in range(150, 870) for x in range(8, 1390)
        if pix[3 * (y * w + x) + 2] > 200 and pix[3 * (y * w + x)] < 80 and pix[3 * (y * w + x) + 1] < 80]
if not blue: sys.exit("no blue link on the screen")
ys = sorted(y for _, y in blue)
y = ys[len(ys) // 2]
xs = sorted(x for x, yy in blue if yy == y)
print(xs[len(xs) // 2], y)
PY

for depth in 1 2 3; do
  url="https://example.org/depth-$depth"
  step="$depth deep"
  # A fresh entry's text: the tables of the round before go.
  xdotool key ctrl+a Delete; sleep 0.5
  typed "Body"; xdotool key Return; sleep 0.3
  for _ in $(seq "$depth"); do
    xdotool key alt+a; sleep 0.5; xdotool key Return
    window "Insert Table"; xdotool key Return; gone "Insert Table"; sleep 1
  done
  typed "see "
  rm -f "$opened" "$opener_mask"
  xdotool key ctrl+k; window "Insert Hyperlink"; sleep 0.5
  typed "the link"; xdotool key Tab; typed "$url"; xdotool key Return
  gone "Insert Hyperlink"; sleep 0.6
  xdotool key Tab; sleep 0.6
  xdotool mousemove 1300 850; sleep 0.4
  shot "tabbed-$depth"
  at="$(python3 "$work/blue.py" "$out/tabbed-$depth.png")" || { failed "$at"; continue; }
  read -r lx ly <<< "$at"
  echo "$depth deep: the link at $lx,$ly"
  xdotool mousemove "$lx" "$ly"; sleep 0.3
  xdotool keydown ctrl; sleep 0.3; xdotool click 1; sleep 0.3; xdotool keyup ctrl
  until_true 10 test -s "$opened" || { failed "the Ctrl+clicked link was not followed"; continue; }
  sleep 0.5
  got="$(cat "$opened")"
  [ "$got" = "$url" ] || failed "the desktop was given \"$got\", not \"$url\""
  mask="$(cat "$opener_mask")"
  [ "$mask" = "$user_mask" ] ||
    failed "the link was opened with the file mask $mask, not the user's $user_mask: what the opened program saves is not as the user's own files are"
  [ "$(own_mask)" = 0077 ] ||
    failed "after the link the program makes its files with the mask $(own_mask), not 0077: they are open to others"
  echo "$depth deep: followed $(tr '\n' ' ' <<< "$got")"
  shot "followed-$depth"
done

[ "$failures" -eq 0 ] || { echo "$failures checks of the real program failed" >&2; exit 1; }
echo "the real program passed"

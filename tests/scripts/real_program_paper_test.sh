#!/usr/bin/env bash
# Pasted entries on paper, in the built program as its user runs it (Xvfb
# with openbox, a fresh HOME, xdotool's keys, xclip's clipboard):
#   real_program_paper_test.sh PROGRAM OUT
# Each file of tests/richtext/table/data named below is put on the clipboard
# as rich text, pasted into an empty entry by Ctrl+V and printed to a PDF by
# Ctrl+P. The PDF is read as a reader sees it (pdftotext's words and lines,
# pdftoppm's pixels at 150 dpi):
#  - nested tables after lists, every cell with single borders: a line is
#    drawn across the top of the first cell at every depth ("outer A one",
#    "inner B one", "deep C one"), as the screen draws it;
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

# $1 pasted as rich text into the next day's entry (an empty one) and
# printed to $out/$2.pdf.
paste_and_print() {
  [ -s "$1" ] || fail "no file $1"
  xdotool key alt+n; sleep 2
  click 300 300 0.4
  xclip -selection clipboard -t text/rtf -i "$1" > /dev/null 2>&1
  sleep 0.5; xdotool key ctrl+v; sleep 3
  print_to_pdf
  cp "$home/Documents/document.pdf" "$out/$2.pdf"
  shot "$2"
}

step="nested tables after lists, printed"
paste_and_print "$data/rtf-nested-tables-borders-on-paper.rtf" borders
# For each phrase, whether a line (a row of ink across the phrase's whole
# width) is drawn within the cell padding above it, on the first page that
# holds it.
python3 - "$out/borders.pdf" "$work" "outer A one" "inner B one" "deep C one" << 'PY' || failed "the printed page leaves out lines the screen draws"
import subprocess, sys, xml.etree.ElementTree as ET
pdf, work, phrases = sys.argv[1], sys.argv[2], sys.argv[3:]
dpi = 150
scale = dpi / 72.0
html = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
root = ET.fromstring(html[html.index("<html"):])
ns = {"x": "http://www.w3.org/1999/xhtml"}
pages = root.findall(".//x:page", ns)

def pgm(page_no):
    base = f"{work}/page"
    subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", "-f", str(page_no), "-l", str(page_no), pdf, base], check=True)
    import glob
    path = sorted(glob.glob(base + "*.pgm"))[-1]
    data = open(path, "rb").read()
    import os; os.remove(path)
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace(): pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] != b"\n": pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace(): pos += 1
        fields.append(data[start:pos])
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos + 1:]

bad = 0
for phrase in phrases:
    want = phrase.split()
    found = None
    for n, page in enumerate(pages, 1):
        words = page.findall("x:word", ns)
        for i in range(len(words) - len(want) + 1):
            if [words[i + k].text for k in range(len(want))] == want:
                found = (n, words[i:i + len(want)])
                break
        if found: break
    if not found:
        print(f"\"{phrase}\" is not on paper"); bad += 1; continue
    n, ws = found
    x0 = min(float(w.get("xMin")) for w in ws) * scale
    x1 = max(float(w.get("xMax")) for w in ws) * scale
    top = min(float(w.get("yMin")) for w in ws) * scale
    w, h, pixels = pgm(n)
    lines = 0
    inked_before = False
    for y in range(int(top) - 1, max(int(top - 20 * scale), 0), -1):
        row = pixels[y * w + int(x0): y * w + int(x1)]
        inked = sum(1 for p in row if p < 160) >= 0.95 * len(row)
        if inked and not inked_before: lines += 1
        inked_before = inked
    print(f"\"{phrase}\" on page {n}: {lines} line(s) drawn above it")
    if lines == 0:
        print(f"paper draws no line above \"{phrase}\", where the screen draws the cell's top border"); bad += 1
sys.exit(1 if bad else 0)
PY

step="French with plain spaces before its marks, printed"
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
echo "the pasted entries print every line the screen draws, and no line starts with a mark"

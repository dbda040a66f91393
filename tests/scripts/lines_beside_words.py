"""Whether the lines a reader sees beside words on the screen are on paper.

  lines_beside_words.py SCREEN PDF WORK PROBE...
  lines_beside_words.py --selected SHOT LAST

SCREEN is a screenshot (PGM) of the entry with no selection and the caret
away from the words; PDF is the entry printed. Each PROBE is
SIDES:SHOT:PHRASE, SIDES some of "tblr" (top, bottom, left, right: a capital
where the screen is to draw a line on that side, a small letter where it is
to draw none) and SHOT a screenshot (PPM) with PHRASE selected, its only
words in the selection's colour. Beside the phrase, on the screen and on
paper (pdftoppm's pixels at 150 dpi where pdftotext puts the words), each
side is looked along from the phrase's letters outwards: the first dark
thing met there is either a line right across them (a row of ink over the
letters' width, a column over their line's height) or not. Paper must show
a line on every side where the screen shows one and none where the screen
shows none; exits 1 when it does not, or when the screen does not show
what SIDES says. With --selected, takes the screen into SHOT until it shows
the same box of the selection's colour twice, not the box LAST, and prints
it ("x0 y0 x1 y1"); prints nothing if it never does.
"""
import glob
import os
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

DARK = 160      # what a reader sees as ink (grey levels)
ACROSS = 0.9    # the share of the letters' width or height a line covers
SELECTION = (0x30, 0x8C, 0xC6)
# The entry's area of the 1400x900 main window at the screen's corner (the
# editor's frame and what lies past it are not the entry's).
ENTRY = (6, 154, 1393, 873)
DPI = 150
SIDES = {"t": "above", "b": "below", "l": "left of", "r": "right of"}


def pnm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] != b"\n":
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if int(fields[3]) != 255:
        sys.exit(f"{path}: {int(fields[3])} levels a channel, not 255")
    return fields[0], int(fields[1]), int(fields[2]), data[pos + 1:]


class Picture:
    """A grey picture and the part of it that belongs to the entry."""

    def __init__(self, path, area=None):
        kind, self.w, self.h, self.pix = pnm(path)
        if kind != b"P5":
            sys.exit(f"{path} is not a grey picture")
        self.area = area or (0, 0, self.w - 1, self.h - 1)

    def dark(self, x, y):
        return self.pix[y * self.w + x] < DARK

    def letters(self, box):
        """The extent of the dark pixels in box that no line runs through,
        and the rows of the box between the lines above and below its
        middle (the box may reach past a border beside the words)."""
        x0, y0, x1, y1 = box
        rows = {y for y in range(y0, y1 + 1)
                if sum(self.dark(x, y) for x in range(x0, x1 + 1)) >= ACROSS * (x1 - x0 + 1)}
        b0 = b1 = (y0 + y1) // 2
        while b0 > y0 and b0 - 1 not in rows:
            b0 -= 1
        while b1 < y1 and b1 + 1 not in rows:
            b1 += 1
        cols = {x for x in range(x0, x1 + 1)
                if sum(self.dark(x, y) for y in range(b0, b1 + 1)) >= ACROSS * (b1 - b0 + 1)}
        ink = [(x, y) for y in range(b0, b1 + 1) for x in range(x0, x1 + 1) if x not in cols and self.dark(x, y)]
        if not ink:
            return None
        return (min(x for x, _ in ink), min(y for _, y in ink), max(x for x, _ in ink), max(y for _, y in ink)), (b0, b1)

    def beside(self, letters, side):
        """Whether the first ink met going from the letters to side is a line
        across them: over their width above and below, over the height of
        their line (not only of the letters: a letter's stem is not a line)
        beside them."""
        (x0, y0, x1, y1), (b0, b1) = letters
        ax0, ay0, ax1, ay1 = self.area
        if side in "tb":
            step, start, stop = (-1, y0 - 1, ay0 - 1) if side == "t" else (1, y1 + 1, ay1 + 1)
            for y in range(start, stop, step):
                n = sum(self.dark(x, y) for x in range(x0, x1 + 1))
                if n >= ACROSS * (x1 - x0 + 1):
                    return True
                if n:
                    return False
        else:
            step, start, stop = (-1, x0 - 1, ax0 - 1) if side == "l" else (1, x1 + 1, ax1 + 1)
            for x in range(start, stop, step):
                n = sum(self.dark(x, y) for y in range(b0, b1 + 1))
                if n >= ACROSS * (b1 - b0 + 1):
                    return True
                if n:
                    return False
        return False


def selected_box(path):
    """The box of the selection's colour in the entry's area of a shot."""
    kind, w, h, pix = pnm(path)
    if kind != b"P6":
        sys.exit(f"{path} is not a colour picture")
    x0, y0, x1, y1 = ENTRY
    want = bytes(SELECTION)
    xs, ys = [], []
    for y in range(y0, y1 + 1):
        row = pix[(y * w + x0) * 3:(y * w + x1 + 1) * 3]
        at = row.find(want)
        while at >= 0:
            if at % 3 == 0:
                xs.append(x0 + at // 3)
                ys.append(y)
            at = row.find(want, at + 1)
    if not xs:
        return None
    return (min(xs), min(ys), max(xs), max(ys))


class Paper:
    def __init__(self, pdf, work):
        self.pdf, self.work, self.pictures = pdf, work, {}
        html = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
        root = ET.fromstring(html[html.index("<html"):])
        ns = {"x": "http://www.w3.org/1999/xhtml"}
        self.pages = [page.findall("x:word", ns) for page in root.findall(".//x:page", ns)]

    def picture(self, n):
        if n not in self.pictures:
            base = os.path.join(self.work, f"paper-{n}")
            subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", "-f", str(n), "-l", str(n), self.pdf, base], check=True)
            path = sorted(glob.glob(base + "*.pgm"))[-1]
            self.pictures[n] = Picture(path)
            os.remove(path)
        return self.pictures[n]

    def find(self, phrase):
        """The page and box (pixels) of the first printed line holding phrase."""
        want = phrase.split()
        for n, words in enumerate(self.pages, 1):
            for i in range(len(words) - len(want) + 1):
                run = words[i:i + len(want)]
                if [w.text for w in run] == want and len({w.get("yMin") for w in run}) == 1:
                    s = DPI / 72.0
                    return n, (int(float(run[0].get("xMin")) * s) - 1, int(float(run[0].get("yMin")) * s) - 1,
                               int(float(run[-1].get("xMax")) * s) + 1, int(float(run[0].get("yMax")) * s) + 1)
        return None, None


def seen(line):
    return "line" if line else "none"


def main():
    if sys.argv[1] == "--selected":
        # (Two shots alike: the selection that goes and the one that comes
        # may be painted one after the other.)
        shot, last, before = sys.argv[2], sys.argv[3], None
        for _ in range(30):
            subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:" + shot], check=True)
            box = " ".join(map(str, selected_box(shot) or ()))
            if box and box != last and box == before:
                print(box)
                return
            before = box
            time.sleep(0.2)
        return
    screen_path, pdf, work = sys.argv[1:4]
    screen = Picture(screen_path, ENTRY)
    paper = Paper(pdf, work)
    bad = []
    for probe in sys.argv[4:]:
        sides, shot, phrase = probe.split(":", 2)
        box = selected_box(shot)
        if not box:
            bad.append(f"\"{phrase}\" is not selected on the screen")
            continue
        on_screen = screen.letters(box)
        n, paper_box = paper.find(phrase)
        if not n:
            bad.append(f"\"{phrase}\" is not on one printed line")
            continue
        sheet = paper.picture(n)
        on_paper = sheet.letters(paper_box)
        if not on_screen or not on_paper:
            bad.append(f"no letters of \"{phrase}\" {'on the screen' if not on_screen else 'on paper'}")
            continue
        told = []
        for want in sides:
            side = want.lower()
            s, p = screen.beside(on_screen, side), sheet.beside(on_paper, side)
            if s != want.isupper():
                bad.append(f"the screen draws {'a line' if s else 'no line'} {SIDES[side]} \"{phrase}\", "
                           "not as the cell's borders were set")
            told.append(f"{SIDES[side]} {seen(s)}/{seen(p)}")
            if s and not p:
                bad.append(f"paper draws no line {SIDES[side]} \"{phrase}\" (page {n}), where the screen draws one")
            elif p and not s:
                bad.append(f"paper draws a line {SIDES[side]} \"{phrase}\" (page {n}), where the screen draws none")
        print(f"\"{phrase}\" (screen/paper): " + ", ".join(told))
    for b in bad:
        print(b)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()

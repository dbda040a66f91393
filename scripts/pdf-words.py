#!/usr/bin/env python3
"""Checks that words print whole in a PDF the program wrote.

  scripts/pdf-words.py FILE.pdf WORD... [--text TEXT]

Each WORD (and each word of TEXT) must appear whole on a line of the PDF as
often as it is given. Prints, page by page, where each was found, the pieces of the
words that came apart on separate lines, and any word drawn past the paper's
edge. Exits 1 when a word is missing, broken or off the paper.
Needs pdftotext (poppler-utils).
"""
import collections
import html
import re
import subprocess
import sys


def pages_of(pdf):
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], check=True,
                         capture_output=True, text=True).stdout
    pages = []
    for m in re.finditer(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', out, re.S):
        words = [(float(a), float(b), float(c), float(d), html.unescape(t))
                 for a, b, c, d, t in re.findall(
                     r'<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">(.*?)</word>',
                     m.group(3))]
        pages.append((float(m.group(1)), float(m.group(2)), words))
    return pages


def bare(token):
    # Punctuation next to a word is not part of what must stay whole.
    return token.strip(".,;:!?\"()[]")


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    pdf, wanted = argv[1], []
    args = iter(argv[2:])
    for a in args:
        wanted += next(args, "").split() if a == "--text" else [a]
    times = collections.Counter(bare(w) for w in wanted if bare(w))
    wanted = list(times)
    pages = pages_of(pdf)
    failed = False

    found = {w: [] for w in wanted}
    pieces = []
    for n, (width, height, words) in enumerate(pages, 1):
        for x0, y0, x1, y1, t in words:
            b = bare(t)
            if b in found:
                found[b].append(n)
            elif b:
                pieces.append((n, b, round(x0, 1), round(y0, 1)))
            if x0 < 0 or y0 < 0 or x1 > width or y1 > height:
                print(f"page {n}: '{t}' at ({x0:.1f},{y0:.1f})-({x1:.1f},{y1:.1f}) is off the "
                      f"{width:.0f}x{height:.0f} paper")
                failed = True

    print(f"{pdf}: {len(pages)} page(s)")
    for w in wanted:
        where = ','.join(map(str, sorted(set(found[w]))))
        short = f"  whole {len(found[w])} of {times[w]} times" if 0 < len(found[w]) < times[w] else ""
        print(f"  {w:<20} {'pages ' + where if where else 'NOT WHOLE ANYWHERE'}{short}")
    # The pieces a missing word may have come apart into.
    missing = [w for w in wanted if len(found[w]) < times[w]]
    for n, b, x, y in pieces:
        if any(b in w for w in missing):
            print(f"  piece '{b}' on page {n} at ({x},{y})")
    failed |= bool(missing)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

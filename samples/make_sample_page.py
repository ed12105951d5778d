#!/usr/bin/env python3
"""Draws a sample page to capture: a business letter on US letter paper.

    python3 make_sample_page.py [--out letter.pbm]

The page is 1700 x 2200 pixels, 8.5 x 11 inches at 200 dots an inch, written
as a binary PBM (P4; bit 7 of each byte the leftmost pixel, 1 = ink). It has
a letterhead in reverse type, the sender's and the recipient's addresses, a
date, paragraphs of text in upper and lower case, a framed table, a signature
stroke and a footer, all in the 5 x 7 dot font of make_sample_image.py (with
lower-case letters drawn here), three dots to the pixel, so the text has the
size and spacing of 12-point type.

A capture keeps pixels 96 to 1695 of page rows 98 to 2047 (the scanner's
first row only starts the capture, and 97 more are passed over): the top
half inch and the last three quarters of an inch fall outside it, like the
edges a scanner leaves. imagecapture makes letter.img from this page:

    ../build/tools/imagecapture/imagecapture letter.pbm    (then: letter.img)

Standard library only; the same page every run.
"""
import argparse
import math
import os

from make_sample_image import FONT, Page

WIDTH = 1700
HEIGHT = 2200
LEFT = 200    # one-inch margins
RIGHT = 1500
SCALE = 3     # a 5 x 7 glyph is 15 x 21 pixels, 18 pixels a character
PITCH = 34    # baseline to baseline: 12-point type at 200 dpi

LOWER = {
    "a": "..... ..... .###. ....# .#### #...# .####",
    "b": "#.... #.... #.##. ##..# #...# #...# ####.",
    "c": "..... ..... .###. #.... #.... #...# .###.",
    "d": "....# ....# .##.# #..## #...# #...# .####",
    "e": "..... ..... .###. #...# ##### #.... .###.",
    "f": "..##. .#..# .#... ###.. .#... .#... .#...",
    "g": "..... .#### #...# #...# .#### ....# .###.",
    "h": "#.... #.... #.##. ##..# #...# #...# #...#",
    "i": "..#.. ..... .##.. ..#.. ..#.. ..#.. .###.",
    "j": "...#. ..... ..##. ...#. ...#. #..#. .##..",
    "k": "#.... #.... #..#. #.#.. ##... #.#.. #..#.",
    "l": ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",
    "m": "..... ..... ##.#. #.#.# #.#.# #...# #...#",
    "n": "..... ..... #.##. ##..# #...# #...# #...#",
    "o": "..... ..... .###. #...# #...# #...# .###.",
    "p": "..... ..... ####. #...# ####. #.... #....",
    "q": "..... ..... .##.# #..## .#### ....# ....#",
    "r": "..... ..... #.##. ##..# #.... #.... #....",
    "s": "..... ..... .###. #.... .###. ....# ####.",
    "t": ".#... .#... ###.. .#... .#... .#..# ..##.",
    "u": "..... ..... #...# #...# #...# #..## .##.#",
    "v": "..... ..... #...# #...# #...# .#.#. ..#..",
    "w": "..... ..... #...# #...# #.#.# #.#.# .#.#.",
    "x": "..... ..... #...# .#.#. ..#.. .#.#. #...#",
    "y": "..... ..... #...# #...# .#### ....# .###.",
    "z": "..... ..... ##### ...#. ..#.. .#... #####",
}
GLYPHS = dict(FONT, **LOWER)

SENDER = ["Northfield Records Office", "14 Harbour Street", "Millbrook, ME 04011"]
DATE = "March 3, 1992"
RECIPIENT = ["Ms. J. Calloway", "Archive Services", "220 Station Road", "Eastvale, NH 03102"]
SALUTATION = "Dear Ms. Calloway,"
PARAGRAPHS = [
    "Thank you for your letter of February 21 about the conversion of our "
    "land registers. We have now scanned the first forty volumes, about "
    "eleven thousand pages, and kept each page as an image file of coded "
    "lines, one line of the page to a record.",
    "Every page is taken at two hundred dots to the inch. The scanner leaves "
    "out the top half inch and the bottom three quarters of an inch, where "
    "the binding marks and the clerks' stamps are, and a narrow band at the "
    "left edge of each sheet.",
    "The files can be checked on any office machine with the image viewer: "
    "it shows a part of the page as a field of dots and crosses, and the "
    "arrow keys move it across and down the page. We would be glad to send "
    "you a few sample pages on a diskette.",
    "The table below gives the volumes done so far and the pages in each "
    "group. The remaining volumes should be finished by the end of June.",
]
TABLE = [
    ("Volumes", "Years", "Pages"),
    ("1 - 12", "1851 - 1874", "3,208"),
    ("13 - 27", "1875 - 1899", "4,115"),
    ("28 - 40", "1900 - 1921", "3,694"),
]
CLOSING = "Yours sincerely,"
SIGNER = ["R. T. Whitcombe", "Keeper of Records"]
FOOTER = "Northfield Records Office - 14 Harbour Street - Millbrook, ME 04011"


def text(page, x, y, words, scale=SCALE, ink=1):
    """Draws the text with its top left at (x, y); returns the end x."""
    for ch in words:
        for gy, line in enumerate(GLYPHS[ch].split()):
            for gx, dot in enumerate(line):
                if dot == "#":
                    page.fill(x + gx * scale, y + gy * scale,
                              x + (gx + 1) * scale, y + (gy + 1) * scale, ink)
        x += 6 * scale
    return x


def width_of(words, scale=SCALE):
    return len(words) * 6 * scale - scale


def paragraph(page, x, y, width, words, indent=0):
    """Fills lines of at most `width` pixels, the first indented by `indent`
    characters; returns the y after it."""
    per_line = width // (6 * SCALE)
    lines, line = [], ""
    for word in words.split():
        room = per_line - (0 if lines else indent)
        if line and len(line) + 1 + len(word) > room:
            lines.append(line)
            line = word
        else:
            line = word if not line else line + " " + word
    lines.append(line)
    for i, line in enumerate(lines):
        text(page, x + (0 if i else indent * 6 * SCALE), y, line)
        y += PITCH
    return y


def signature(page, x, y):
    """A pen stroke: loops along a slanted baseline."""
    points = []
    for i in range(0, 900):
        t = i / 900.0
        px = x + 300 * t + 18 * math.sin(t * 38)
        py = y + 30 - 22 * t - 24 * math.sin(t * 19) * (1 - t * 0.5)
        points.append((int(px), int(py)))
    for px, py in points:
        page.fill(px - 1, py - 1, px + 2, py + 2)


def draw():
    page = Page(WIDTH, HEIGHT)
    # Letterhead: the office's name reversed out of a bar, the address under it.
    page.fill(LEFT, 150, RIGHT, 230)
    name = SENDER[0].upper()
    text(page, (LEFT + RIGHT - width_of(name, 5)) // 2, 173, name, 5, ink=0)
    address = ", ".join(SENDER[1:])
    text(page, (LEFT + RIGHT - width_of(address)) // 2, 252, address)
    page.fill(LEFT, 292, RIGHT, 296)

    y = 360
    text(page, RIGHT - width_of(DATE), y, DATE)
    y += 2 * PITCH
    for line in RECIPIENT:
        text(page, LEFT, y, line)
        y += PITCH
    y += PITCH
    text(page, LEFT, y, SALUTATION)
    y += 2 * PITCH
    for words in PARAGRAPHS:
        y = paragraph(page, LEFT, y, RIGHT - LEFT, words, indent=4) + PITCH // 2

    # The table: a frame, a rule under the heads, columns split by lines.
    y += PITCH // 2
    left, end = LEFT + 120, RIGHT - 120
    splits = [left + 340, left + 720]
    row_height = 48
    bottom = y + row_height * len(TABLE) + 6
    page.frame(left, y, end, bottom, 3)
    for split in splits:
        page.fill(split, y, split + 2, bottom)
    for i, row in enumerate(TABLE):
        top = y + 3 + i * row_height
        if i == 1:
            page.fill(left, top - 1, end, top + 2)
        starts = [left, splits[0], splits[1]]
        stops = [splits[0], splits[1], end]
        for cell, start, stop in zip(row, starts, stops):
            text(page, (start + stop - width_of(cell)) // 2, top + 13, cell)
    y = bottom + 2 * PITCH

    text(page, LEFT, y, CLOSING)
    y += PITCH
    signature(page, LEFT + 10, y + 10)
    y += 3 * PITCH
    for line in SIGNER:
        text(page, LEFT, y, line)
        y += PITCH

    # Footer: a rule and the address small, in the last rows a capture
    # keeps; the page number below them, where it no longer reaches.
    page.fill(LEFT, 2008, RIGHT, 2010)
    text(page, (LEFT + RIGHT - width_of(FOOTER, 2)) // 2, 2026, FOOTER, 2)
    text(page, (WIDTH - width_of("- 1 -")) // 2, 2100, "- 1 -")
    return page


def pbm(page):
    """Binary PBM: rows of ceil(width / 8) bytes, bit 7 leftmost, 1 = ink."""
    pad = -page.width % 8
    to_digits = bytes.maketrans(b"\x00\x01", b"01")
    out = bytearray(b"P4\n# a sample letter, 200 dpi\n%d %d\n" % (page.width, page.height))
    row_bytes = (page.width + pad) // 8
    for row in page.rows:
        bits = bytes(row).translate(to_digits) + b"0" * pad
        out += int(bits, 2).to_bytes(row_bytes, "big")
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(here, "letter.pbm"))
    args = ap.parse_args()
    page = draw()
    with open(args.out, "wb") as fh:
        fh.write(pbm(page))


if __name__ == "__main__":
    main()

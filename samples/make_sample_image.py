#!/usr/bin/env python3
"""Draws the bundled sample page for imageview and writes it as image files.

    python3 make_sample_image.py [--codes ../linecodec/mh-codes.csv] [--out DIR]

The page is 1600 x 1200 pixels (200-byte rows): a title bar in reverse type,
a subtitle, rules, paragraphs of text in a small 5 x 7 dot font drawn at
twice its size, a framed table, a disc and a page number. Written to:

  page.img  the rows as coded line records (one-dimensional Modified Huffman,
            the codes read from the code list mh-codes.csv), with no closing
            record, as a capture leaves a file; row_count 1200.
  page.raw  the same rows raw (200 bytes a row), for LINE_CODEC=off.

Both files begin with the 64-byte header a capture writes: 203, 195, 12, 97,
row_bytes, row_count, then zeros. Standard library only.
"""
import argparse
import csv
import os
import struct

WIDTH = 1600
HEIGHT = 1200
ROW_BYTES = WIDTH // 8
MARGIN = 96

# A 5 x 7 dot font, drawn for this page.
FONT = {
    "A": ".###. #...# #...# ##### #...# #...# #...#",
    "B": "####. #...# #...# ####. #...# #...# ####.",
    "C": ".###. #...# #.... #.... #.... #...# .###.",
    "D": "####. #...# #...# #...# #...# #...# ####.",
    "E": "##### #.... #.... ####. #.... #.... #####",
    "F": "##### #.... #.... ####. #.... #.... #....",
    "G": ".###. #...# #.... #.### #...# #...# .####",
    "H": "#...# #...# #...# ##### #...# #...# #...#",
    "I": ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",
    "J": "..### ...#. ...#. ...#. ...#. #..#. .##..",
    "K": "#...# #..#. #.#.. ##... #.#.. #..#. #...#",
    "L": "#.... #.... #.... #.... #.... #.... #####",
    "M": "#...# ##.## #.#.# #.#.# #...# #...# #...#",
    "N": "#...# #...# ##..# #.#.# #..## #...# #...#",
    "O": ".###. #...# #...# #...# #...# #...# .###.",
    "P": "####. #...# #...# ####. #.... #.... #....",
    "Q": ".###. #...# #...# #...# #.#.# #..#. .##.#",
    "R": "####. #...# #...# ####. #.#.. #..#. #...#",
    "S": ".#### #.... #.... .###. ....# ....# ####.",
    "T": "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",
    "U": "#...# #...# #...# #...# #...# #...# .###.",
    "V": "#...# #...# #...# #...# #...# .#.#. ..#..",
    "W": "#...# #...# #...# #.#.# #.#.# #.#.# .#.#.",
    "X": "#...# #...# .#.#. ..#.. .#.#. #...# #...#",
    "Y": "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#..",
    "Z": "##### ....# ...#. ..#.. .#... #.... #####",
    "0": ".###. #...# #..## #.#.# ##..# #...# .###.",
    "1": "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.",
    "2": ".###. #...# ....# ...#. ..#.. .#... #####",
    "3": "####. ....# ....# .###. ....# ....# ####.",
    "4": "...#. ..##. .#.#. #..#. ##### ...#. ...#.",
    "5": "##### #.... ####. ....# ....# #...# .###.",
    "6": "..##. .#... #.... ####. #...# #...# .###.",
    "7": "##### ....# ...#. ..#.. .#... .#... .#...",
    "8": ".###. #...# #...# .###. #...# #...# .###.",
    "9": ".###. #...# #...# .#### ....# ...#. .##..",
    ".": "..... ..... ..... ..... ..... .##.. .##..",
    ",": "..... ..... ..... ..... .##.. ..#.. .#...",
    "-": "..... ..... ..... .###. ..... ..... .....",
    ":": "..... .##.. .##.. ..... .##.. .##.. .....",
    "(": "...#. ..#.. .#... .#... .#... ..#.. ...#.",
    ")": ".#... ..#.. ...#. ...#. ...#. ..#.. .#...",
    "/": "....# ....# ...#. ..#.. .#... #.... #....",
    "'": "..#.. ..#.. .#... ..... ..... ..... .....",
    " ": "..... ..... ..... ..... ..... ..... .....",
}

TITLE = "SAMPLE PAGE"
SUBTITLE = "A BI-LEVEL IMAGE OF 1600 BY 1200 PIXELS, 200 BYTES A ROW"
PARAGRAPHS = [
    "THIS PAGE IS DRAWN FOR THE IMAGE VIEWER. EACH PIXEL IS ONE CHARACTER ON THE "
    "SCREEN: X FOR INK, A DOT FOR PAPER. THE SCREEN SHOWS 80 PIXELS ACROSS AND 25 ROWS "
    "DOWN, SO A LETTER OF THIS TEXT, 10 BY 14 PIXELS, FILLS ABOUT ONE EIGHTH OF ITS WIDTH.",
    "USE THE LEFT AND RIGHT ARROW KEYS TO MOVE ACROSS THE PAGE BY THE HORIZONTAL STEP, "
    "IN BYTES OF 8 PIXELS, AND THE UP AND DOWN ARROW KEYS TO MOVE DOWN AND UP THE PAGE "
    "BY THE VERTICAL STEP, IN ROWS. HOME SWITCHES TO STEPS OF ONE BYTE AND ONE ROW AND BACK.",
    "THE ROWS ARE STORED AS CODED LINE RECORDS, ONE A ROW, AS A CAPTURE WRITES THEM. "
    "THE VIEWER HOLDS 204 ROWS AT A TIME AND READS FURTHER ROWS AS YOU GO DOWN THE PAGE.",
]
TABLE = [
    ("KEY", "EFFECT"),
    ("LEFT / RIGHT", "MOVE ACROSS BY THE X STEP"),
    ("UP / DOWN", "MOVE DOWN OR UP BY THE Y STEP"),
    ("HOME", "OTHER PAIR OF STEPS (1 AND 1)"),
    ("ESCAPE", "END VIEWING, NEW STEPS"),
]
CLOSING = [
    "A MOVE THAT WOULD LEAVE THE PAGE IS REFUSED. AFTER ESCAPE THE STEPS ARE ASKED AGAIN "
    "AND THE VIEW GOES ON FROM WHERE IT WAS. CONTROL-C AT A PROMPT ENDS THE PROGRAM.",
    "THE DISC ON THE RIGHT AND THE FRAME OF THE TABLE SHOW CURVES AND LONG RUNS OF INK. "
    "THE THIN BAR AT THE LEFT EDGE RUNS THE WHOLE HEIGHT OF THE TEXT.",
]


class Page:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.rows = [bytearray(width) for _ in range(height)]

    def fill(self, x0, y0, x1, y1, ink=1):
        """Sets the pixels of [x0, x1) x [y0, y1), clipped to the page."""
        x0, x1 = max(0, x0), min(self.width, x1)
        for y in range(max(0, y0), min(self.height, y1)):
            self.rows[y][x0:x1] = bytes([ink]) * max(0, x1 - x0)

    def frame(self, x0, y0, x1, y1, thick):
        self.fill(x0, y0, x1, y0 + thick)
        self.fill(x0, y1 - thick, x1, y1)
        self.fill(x0, y0, x0 + thick, y1)
        self.fill(x1 - thick, y0, x1, y1)

    def disc(self, cx, cy, r, hole):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= r * r and d > hole * hole and 0 <= x < self.width and 0 <= y < self.height:
                    self.rows[y][x] = 1

    def text(self, x, y, words, scale, ink=1):
        """Draws the text with its top left at (x, y); returns the end x."""
        for ch in words:
            glyph = FONT[ch].split()
            for gy, line in enumerate(glyph):
                for gx, dot in enumerate(line):
                    if dot == "#":
                        self.fill(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, ink)
            x += 6 * scale
        return x

    def paragraph(self, x, y, width, words, scale, pitch):
        """Fills lines of at most `width` pixels; returns the y after it."""
        per_line = width // (6 * scale)
        line = ""
        for word in words.split():
            if line and len(line) + 1 + len(word) > per_line:
                self.text(x, y, line, scale)
                y += pitch
                line = word
            else:
                line = word if not line else line + " " + word
        if line:
            self.text(x, y, line, scale)
            y += pitch
        return y


def draw():
    page = Page(WIDTH, HEIGHT)
    right = WIDTH - MARGIN
    # Title bar in reverse type.
    page.fill(MARGIN, 64, right, 130)
    page.text(MARGIN + 16, 80, TITLE, 5, ink=0)
    page.text(MARGIN, 170, SUBTITLE, 3)
    page.fill(MARGIN, 214, right, 217)

    # A thin binding bar and the text beside it.
    page.fill(MARGIN - 64, 240, MARGIN - 60, 1110)
    body = MARGIN
    y = 250
    text_width = right - MARGIN - 260
    for words in PARAGRAPHS:
        y = page.paragraph(body, y, text_width, words, 2, 26) + 18
    page.disc(right - 110, 330, 90, 52)

    # The framed table.
    top = y + 20
    row_height = 44
    left, split, end = MARGIN + 64, MARGIN + 460, right - 64
    bottom = top + row_height * len(TABLE) + 8
    page.frame(left, top, end, bottom, 4)
    page.fill(split, top, split + 2, bottom)
    for i, (key, effect) in enumerate(TABLE):
        row_top = top + 4 + i * row_height
        if i > 0:
            page.fill(left, row_top, end, row_top + 2)
        scale = 3 if i == 0 else 2
        offset = 12 if i == 0 else 16
        page.text(left + 20, row_top + offset - 2, key, scale)
        page.text(split + 20, row_top + offset - 2, effect, scale)

    y = bottom + 40
    page.fill(MARGIN, y, right, y + 2)
    y += 24
    for words in CLOSING:
        y = page.paragraph(body, y, right - MARGIN, words, 2, 26) + 18

    # A figure: bars of a chart on an axis, with a caption.
    axis_y = 1090
    page.fill(MARGIN + 64, y + 10, MARGIN + 68, axis_y + 4)
    page.fill(MARGIN + 64, axis_y, MARGIN + 900, axis_y + 4)
    heights = [60, 110, 85, 150, 40, 125, 170, 95, 135, 70]
    for i, h in enumerate(heights):
        x = MARGIN + 100 + i * 78
        top_of_bar = max(y + 20, axis_y - h)
        if i % 2 == 0:
            page.fill(x, top_of_bar, x + 48, axis_y)
        else:
            page.frame(x, top_of_bar, x + 48, axis_y, 3)
    page.text(MARGIN + 940, axis_y - 84, "FIGURE 1.", 3)
    page.paragraph(MARGIN + 940, axis_y - 48, right - MARGIN - 940,
                   "BARS FILLED AND OPEN, ON AN AXIS OF 4-PIXEL LINES.", 2, 26)

    page.fill(MARGIN, 1126, right, 1128)
    page.text(right - len("PAGE 1") * 18 + 3, 1146, "PAGE 1", 3)
    return page


def read_codes(path):
    """{(colour, run): bits} for the terminating and make-up codes; the
    shared extended make-up codes under both colours."""
    codes = {}
    with open(path, newline="") as fh:
        for entry in csv.DictReader(fh):
            if entry["kind"] not in ("terminating", "makeup"):
                continue
            colours = ("white", "black") if entry["colour"] == "both" else (entry["colour"],)
            for colour in colours:
                codes[(colour, int(entry["run"]))] = entry["code"]
    return codes


def runs(row):
    """Lengths of the alternating runs, white first (0 when ink starts)."""
    out, x, ink = [], 0, 0
    while x < len(row):
        end = x
        while end < len(row) and row[end] == ink:
            end += 1
        out.append(end - x)
        x, ink = end, ink ^ 1
    return out or [0]


def code_row(row, codes):
    """The row as the bytes of one coded line: for each run its make-up
    codes, then its terminating code; padded with 0 bits to a byte."""
    bits = []
    for i, run in enumerate(runs(row)):
        colour = "white" if i % 2 == 0 else "black"
        while run > 2560 + 63:
            bits.append(codes[(colour, 2560)])
            run -= 2560
        if run >= 64:
            bits.append(codes[(colour, run // 64 * 64)])
            run %= 64
        bits.append(codes[(colour, run)])
    line = "".join(bits)
    line += "0" * (-len(line) % 8)
    return bytes(int(line[i:i + 8], 2) for i in range(0, len(line), 8))


def raw_row(row):
    """Bit 0 of each byte is its leftmost pixel."""
    out = bytearray(len(row) // 8)
    for i in range(len(out)):
        byte = 0
        for bit in range(8):
            byte |= row[i * 8 + bit] << bit
        out[i] = byte
    return bytes(out)


def header(row_count):
    return struct.pack("<6H", 203, 195, 12, 97, ROW_BYTES, row_count) + bytes(52)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--codes", default=os.path.join(here, "..", "linecodec", "mh-codes.csv"))
    ap.add_argument("--out", default=here)
    args = ap.parse_args()

    codes = read_codes(args.codes)
    page = draw()
    with open(os.path.join(args.out, "page.img"), "wb") as coded, \
            open(os.path.join(args.out, "page.raw"), "wb") as raw:
        coded.write(header(HEIGHT))
        raw.write(header(HEIGHT))
        for number, row in enumerate(page.rows):
            data = code_row(row, codes)
            coded.write(struct.pack("<HH", len(data), number) + data)
            raw.write(raw_row(row))


if __name__ == "__main__":
    main()

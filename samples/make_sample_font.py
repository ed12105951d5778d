#!/usr/bin/env python3
"""Builds sample.fnt, a small font to try fonteval on, next to this script.

    python3 make_sample_font.py [output]       (Python 3, standard library)

The font holds eighteen references: the digits 0-9 and the capitals A, E,
F, H, L, O, P and T. Each is drawn below on an 8 x 12 grid with strokes one
cell wide and scaled by two, so that the ink is 16 x 24 pixels with strokes
two pixels wide, in columns 8-23 and rows 4-27 of the 32 x 32 frame.

The derived fields of every record are computed from its bitmap the way the
engine derives them: ink_height, ink_width, left_margin, top_offset and the
zone code from the ink; a default hi_error_abort of 15 % of the ink count
(at most 30); then accept_limit from the smallest pair error against every
other reference (the best of the nine one-pixel shifts of the two sides
added), held between 6 and 25, lo_error_abort half of it rounded up, and
hi_error_abort raised to at least accept_limit + 5. fonteval replaces the
two abort limits with its own before each evaluation, but a recognizer
reads them as stored.

File layout: a 144-byte header (byte 0 zero, then a title), the 144-byte
records in code order, and the end mark 0xFF.
"""

import os
import sys

# ------------------------------------------------------------ drawings

GLYPHS = {
    "0": """
        ..####..
        .#....#.
        #......#
        #......#
        #.....##
        #....#.#
        #...#..#
        #..#...#
        #.#....#
        ##.....#
        .#....#.
        ..####..""",
    "1": """
        ....#...
        ...##...
        ..#.#...
        ....#...
        ....#...
        ....#...
        ....#...
        ....#...
        ....#...
        ....#...
        ....#...
        ..#####.""",
    "2": """
        ..####..
        .#....#.
        ......#.
        ......#.
        .....#..
        ....#...
        ...#....
        ..#.....
        .#......
        #.......
        #.......
        ########""",
    "3": """
        .#####..
        ......#.
        .......#
        .......#
        ......#.
        ..####..
        ......#.
        .......#
        .......#
        .......#
        ......#.
        .#####..""",
    "4": """
        .....#..
        ....##..
        ...#.#..
        ..#..#..
        .#...#..
        #....#..
        ########
        .....#..
        .....#..
        .....#..
        .....#..
        .....#..""",
    "5": """
        #######.
        #.......
        #.......
        #.......
        ######..
        ......#.
        .......#
        .......#
        .......#
        .......#
        #.....#.
        .#####..""",
    "6": """
        ...###..
        ..#.....
        .#......
        #.......
        #.......
        #.####..
        ##....#.
        #......#
        #......#
        #......#
        .#....#.
        ..####..""",
    "7": """
        ########
        .......#
        ......#.
        ......#.
        .....#..
        .....#..
        ....#...
        ....#...
        ...#....
        ...#....
        ..#.....
        ..#.....""",
    "8": """
        ..####..
        .#....#.
        #......#
        #......#
        .#....#.
        ..####..
        .#....#.
        #......#
        #......#
        #......#
        .#....#.
        ..####..""",
    "9": """
        ..####..
        .#....#.
        #......#
        #......#
        #......#
        .#....##
        ..####.#
        .......#
        .......#
        ......#.
        .....#..
        ..###...""",
    "A": """
        ...##...
        ...##...
        ..#..#..
        ..#..#..
        .#....#.
        .#....#.
        #......#
        ########
        #......#
        #......#
        #......#
        #......#""",
    "E": """
        ########
        #.......
        #.......
        #.......
        #.......
        ######..
        #.......
        #.......
        #.......
        #.......
        #.......
        ########""",
    "F": """
        ########
        #.......
        #.......
        #.......
        #.......
        ######..
        #.......
        #.......
        #.......
        #.......
        #.......
        #.......""",
    "H": """
        #......#
        #......#
        #......#
        #......#
        #......#
        ########
        #......#
        #......#
        #......#
        #......#
        #......#
        #......#""",
    "L": """
        #.......
        #.......
        #.......
        #.......
        #.......
        #.......
        #.......
        #.......
        #.......
        #.......
        #.......
        ########""",
    "O": """
        ..####..
        .#....#.
        #......#
        #......#
        #......#
        #......#
        #......#
        #......#
        #......#
        #......#
        .#....#.
        ..####..""",
    "P": """
        ######..
        #.....#.
        #......#
        #......#
        #.....#.
        ######..
        #.......
        #.......
        #.......
        #.......
        #.......
        #.......""",
    "T": """
        ########
        ...#....
        ...#....
        ...#....
        ...#....
        ...#....
        ...#....
        ...#....
        ...#....
        ...#....
        ...#....
        ...#....""",
}

SCALE = 2
LEFT = 8   # first pixel column of the drawing
TOP = 4    # first pixel row

TITLE = "sample: digits 0-9 and capitals A E F H L O P T, 16 x 24 strokes"


def bitmap(drawing):
    """32 row values, bit 0 the leftmost pixel, from an 8 x 12 drawing."""
    lines = [line.strip() for line in drawing.strip().splitlines()]
    assert len(lines) == 12 and all(len(line) == 8 for line in lines), drawing
    rows = [0] * 32
    for gy, line in enumerate(lines):
        for gx, cell in enumerate(line):
            if cell != "#":
                continue
            for dy in range(SCALE):
                for dx in range(SCALE):
                    rows[TOP + SCALE * gy + dy] |= 1 << (LEFT + SCALE * gx + dx)
    return rows


# ------------------------------------------------------------ derived fields

FULL = 0xFFFFFFFF


def extent(v):
    """(empty bits below the lowest set bit, lowest to highest set bit)."""
    if v == 0:
        return 32, 0
    lead = (v & -v).bit_length() - 1
    return lead, v.bit_length() - lead


def zone_words(rows):
    """The zone code: 16 zones of 8 x 8, bit 4p + q for column band p, row
    band q; density classes 2, 0, 1, 3 for 0-4, 5-8, 9-14, 15+ pixels."""
    low = high = 0
    for p in range(4):
        for q in range(4):
            n = sum(bin((rows[r] >> (8 * p)) & 0xFF).count("1") for r in range(8 * q, 8 * q + 8))
            lo, hi = (0, 1) if n <= 4 else (0, 0) if n <= 8 else (1, 0) if n <= 14 else (1, 1)
            low |= lo << (4 * p + q)
            high |= hi << (4 * p + q)
    return low, high


def dilate(rows):
    """3 x 3 dilation into frame rows -1 to 32 (index r + 1)."""
    area = [0] * 34
    for k, v in enumerate(rows):
        if v:
            h = (v | (v >> 1) | (v << 1)) & FULL
            for j in (k, k + 1, k + 2):
                area[j] |= h
    return area


# Position p: the sample displaced by (columns, rows) against the reference.
POSITIONS = [(0, 0), (-1, -1), (1, 1), (1, -1), (-1, 1), (0, -1), (0, 1), (-1, 0), (1, 0)]


def moved(v, columns):
    return (v << 1) & FULL if columns > 0 else v >> 1 if columns < 0 else v


def count(source, target, columns, rows, limit):
    """Source pixels, moved by (columns, rows), with no target pixel within
    one pixel; 254 once the count reaches the limit."""
    n = 0
    for r, v in enumerate(source):
        if v:
            n += bin(moved(v, columns) & ~target[r + rows + 1] & FULL).count("1")
    return n if n < limit or n == 0 else 254


def pair_error(reference, sample, limit):
    """The smallest sum of the two sides at one position; 255 when none is
    below 256."""
    dilated_reference, dilated_sample = dilate(reference), dilate(sample)
    best = 255
    for columns, rows in POSITIONS:
        reference_side = count(reference, dilated_sample, -columns, -rows, limit)
        sample_side = count(sample, dilated_reference, columns, rows, limit)
        if reference_side + sample_side <= 255:
            best = min(best, reference_side + sample_side)
    return best


def records():
    glyphs = sorted((ord(ch), bitmap(drawing)) for ch, drawing in GLYPHS.items())
    out = []
    for code, rows in glyphs:
        columns = 0
        occupied = 0
        for i, v in enumerate(rows):
            columns |= v
            if v:
                occupied |= 1 << i
        left_margin, ink_width = extent(columns)
        first_row, ink_height = extent(occupied)
        ink = sum(bin(v).count("1") for v in rows)
        default_hi = min(30, 15 * ink // 100)
        lowest = min((pair_error(rows, other, 253) for c, other in glyphs if c != code), default=255)
        accept = max(6, min(25, lowest))
        zone_low, zone_high = zone_words(rows)
        b = bytearray(144)
        b[1] = code
        b[2] = ink_height
        b[4] = ink_width
        b[5] = left_margin
        b[6] = max(default_hi, accept + 5)    # hi_error_abort
        b[7] = accept                         # accept_limit
        b[8] = (accept + 1) // 2              # lo_error_abort
        b[11] = 4 * first_row                 # top_offset
        b[12:14] = zone_low.to_bytes(2, "little")
        b[14:16] = zone_high.to_bytes(2, "little")
        for i, v in enumerate(rows):
            b[16 + 4 * i:20 + 4 * i] = v.to_bytes(4, "little")
        out.append(bytes(b))
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "sample.fnt")
    header = bytearray(144)
    title = TITLE.encode("ascii")
    header[1:1 + len(title)] = title
    data = bytes(header) + b"".join(records()) + b"\xff"
    with open(path, "wb") as f:
        f.write(data)
    print("%s: %d references, %d bytes" % (path, len(GLYPHS), len(data)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (corpus/<target>/) from the bundled
samples and a few hand-made inputs, so the seeds stay small and can be made
again. Run from anywhere: python3 tests/fuzz/make_seeds.py"""
import csv
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


# --- fonts -----------------------------------------------------------------
# Header bytes that the font target reads as its choices (see font_target.cpp).
def font_header(threshold=20, evaluation=0, sample=0, shift=0, width=16, rows=31,
                start=0, skip=0, position=4, code=0, all_features=1, all_limits=1):
    h = bytearray(144)
    h[1] = threshold
    h[4] = evaluation
    h[5], h[6], h[7], h[8] = sample, shift, width, rows
    h[9], h[10], h[11] = start, skip, position
    h[12], h[13], h[14] = code, all_features, all_limits
    return h


def record(code, rows, display=0, top=None, height=None, accept=12, hi=20):
    """rows: 32 row values (bit 0 leftmost). Extents derived unless given."""
    inked = [i for i, r in enumerate(rows) if r]
    first = inked[0] if inked else 32
    span = inked[-1] - inked[0] + 1 if inked else 0
    r = bytearray(144)
    r[0] = 0
    r[1] = code
    r[2] = span if height is None else height
    r[6] = hi
    r[7] = accept
    r[8] = (accept + 1) // 2
    r[10] = display
    r[11] = 4 * first if top is None else top
    for i, v in enumerate(rows):
        r[16 + 4 * i:20 + 4 * i] = struct.pack("<I", v)
    return r


def box(x0, y0, x1, y1):
    mask = ((1 << (x1 + 1)) - 1) ^ ((1 << x0) - 1)
    return [mask if y0 <= y <= y1 else 0 for y in range(32)]


sample_font = open(os.path.join(ROOT, "samples", "sample.fnt"), "rb").read()
for evaluation in range(4):
    write("font", "sample_eval%d" % (evaluation + 1),
          font_header(evaluation=evaluation, sample=evaluation * 5, shift=evaluation * 2,
                      width=16 - evaluation, start=0, skip=evaluation & 1, position=evaluation * 2,
                      code=ord("A") + evaluation) + sample_font[144:])
write("font", "empty_font", font_header() + b"\xff")
write("font", "header_only", font_header())
small = [record(ord("L"), box(4, 4, 6, 27)), record(ord("I"), box(14, 4, 17, 27)),
         record(ord("L"), box(2, 2, 9, 9)), record(255, box(0, 0, 31, 31)),
         record(7, box(10, 10, 12, 12), display=ord("I"))]
write("font", "duplicates_and_255", font_header(evaluation=1, code=ord("L"), all_features=0, all_limits=0)
      + b"".join(small) + b"\xff")
odd = [record(ord("T"), box(0, 28, 31, 31), top=124, height=32),
       record(ord("U"), box(0, 0, 31, 0), top=200, height=255),
       record(ord("V"), [0] * 32, top=0, height=32)]
write("font", "bad_extents", font_header(evaluation=3, skip=1, position=8, code=ord("T"), all_features=0,
                                         all_limits=0) + b"".join(odd) + b"\xff")
many = [record(1 + i % 253, box(i % 20, i % 24, i % 20 + 8, i % 24 + 7)) for i in range(113)]
write("font", "records_113", font_header(evaluation=2, code=5, all_features=0, all_limits=0)
      + b"".join(many) + b"\xff")
write("font", "records_114", font_header() + b"".join(many) + record(9, box(1, 1, 3, 3)) + b"\xff")

# --- images ----------------------------------------------------------------
codes = {}
with open(os.path.join(ROOT, "linecodec", "mh-codes.csv")) as f:
    for row in csv.DictReader(f):
        if row["kind"] == "eol":
            continue
        for colour in (["white", "black"] if row["colour"] == "both" else [row["colour"]]):
            codes[(colour, row["kind"], int(row["run"]))] = row["code"]


def mh_line(pixels):
    """pixels: list of 0/1, leftmost first; the line's code, padded."""
    runs, colour, x = [], 0, 0
    while x < len(pixels):
        n = 0
        while x < len(pixels) and pixels[x] == colour:
            n, x = n + 1, x + 1
        runs.append(n)
        colour ^= 1
    if not runs:
        runs = [0]
    bits = ""
    for i, n in enumerate(runs):
        name = "white" if i % 2 == 0 else "black"
        while n >= 64:
            m = min(2560, n // 64 * 64)
            bits += codes[(name, "makeup", m)]
            n -= m
        bits += codes[(name, "terminating", n)]
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def image_header(row_bytes, row_count, script=b""):
    h = struct.pack("<6H", 203, 195, 12, 97, row_bytes, row_count)
    return h + (script + bytes(52))[:52]


def pixels_of(row):  # bit 0 of each byte leftmost
    return [(b >> i) & 1 for b in row for i in range(8)]


def pattern(r, row_bytes):
    return bytes(((r * 7 + j * 13) & 0xFF) if (r + j) % 3 == 0 else 0 for j in range(row_bytes))


# Script: search the top, steps 1 and 4, then moves (see image_target.cpp).
script = bytes([1, 5 + 0 * 8, 6 + 1 * 8, 0, 0, 2, 2, 2, 3, 4, 2, 1, 7, 2, 2, 2, 2, 2, 2, 2, 2])
rows = [bytes(8)] * 3 + [pattern(r, 8) for r in range(3, 60)]
write("image", "raw_small", image_header(8, 60, script) + b"".join(rows))
coded = b"".join(struct.pack("<HH", len(mh_line(pixels_of(r))), r[0]) + mh_line(pixels_of(r)) for r in rows)
write("image", "coded_small", image_header(8, 60, script) + coded)
write("image", "coded_closed", image_header(8, 60, script) + coded + struct.pack("<HH", 0, 0))
# Rows too wide for a window of 25 rows: 10 rows of room.
wide = [pattern(r, 4000) for r in range(12)]
write("image", "raw_wide", image_header(4000, 12, bytes([0, 6 + 8 * 3, 2, 2, 0, 7])) + b"".join(wide))
page = open(os.path.join(ROOT, "samples", "page.img"), "rb").read()
at = 64
for _ in range(40):
    at += 4 + struct.unpack("<H", page[at:at + 2])[0]
write("image", "page_40_records", image_header(200, 1200, script) + page[64:at])
raw = open(os.path.join(ROOT, "samples", "page.raw"), "rb").read()
write("image", "page_raw_30_rows", image_header(200, 1200, script) + raw[64:64 + 30 * 200])
write("image", "header_short", image_header(8, 60)[:9])
write("image", "record_too_long", image_header(8, 60) + struct.pack("<HH", 2011, 0) + bytes(2011))

# --- coded lines -------------------------------------------------------------
def line_seed(room, data):
    return struct.pack("<H", room) + data


write("line", "page_line", line_seed(200, page[68:68 + struct.unpack("<H", page[64:66])[0]]))
write("line", "pattern_row", line_seed(8, mh_line(pixels_of(pattern(3, 8)))))
write("line", "one_bit_short", line_seed(8, mh_line([0] * 63)))
write("line", "one_byte_long", line_seed(8, mh_line([1] * 72)))
write("line", "long_runs", line_seed(400, mh_line([0] * 2600 + [1] * 600)))
eol = "000000000001" + codes[("white", "terminating", 8)] + codes[("black", "terminating", 0)]
eol += "0" * (-len(eol) % 8)
write("line", "eol_first", line_seed(1, bytes(int(eol[i:i + 8], 2) for i in range(0, len(eol), 8))))
write("line", "invalid", line_seed(4, b"\x00\x01\xff\xff"))

# --- terminal bytes ----------------------------------------------------------
write("keys", "arrows_and_home", b"\x01\x1b[A\x1b[B\x1b[C\x1b[D\x1bOH\x1b[1~\x1b[7~\x1b[H")
write("keys", "function_keys", b"\x00\x1bOP\x1bOS\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[[A\x1b[[E")
write("keys", "utf8_and_controls", b"\x01caf\xc3\xa9 \xe2\x99\x80\r\n\x7f\x08\x00\x03")
write("keys", "lone_escape", b"\x03\x1b\x1bx\x1b[\x1bO\x1b")
write("keys", "odd_sequences", b"\x05\x1b[1;5A\x1b[99999999999999999999~\x1b[ q\x1bO5P\x1b[\x01")
write("keys", "plain", b"\x00hello, world [O]")

# --- dialogues ---------------------------------------------------------------
# First byte: bit 0 UTF-8, bit 1 no line codec, bit 2 imageview. Files: f (font),
# i (coded image), r (raw image).
write("dialogue", "fonteval_nearest", b"\x01Yf\r2\r")
write("dialogue", "fonteval_families", b"\x01nf\r110\rf\r3\r")
write("dialogue", "fonteval_matrix_then_break", b"\x00nx\x7ff\r4\r\x03")
write("dialogue", "fonteval_bad_name_and_menu", b"\x01nnone\rf\r9\x1b[A1x1\r\r")
write("dialogue", "imageview_coded_locate", b"\x05i\rY\r\r \x1b[A\x1b[B\x1b[D\x1b[C\x1b[H\x1b[A\x1b\r\r\x1b")
write("dialogue", "imageview_raw_scroll", b"\x07r\rn5\r12 " + b"\x1b[A" * 30 + b"\x1b[D" * 50 + b"\x1b")
write("dialogue", "imageview_bad_then_break", b"\x05none\ri\rq\x03")

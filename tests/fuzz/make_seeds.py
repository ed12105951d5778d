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
# The evaluation target keeps a font's first six records.
for evaluation in range(4):
    write("evaluation", "sample_eval%d" % (evaluation + 1),
          font_header(threshold=10 + 20 * evaluation, evaluation=evaluation) + sample_font[144:144 + 6 * 144])
write("evaluation", "duplicates_and_255", font_header(threshold=30, evaluation=1) + b"".join(small))
write("evaluation", "bad_extents", font_header(threshold=50, evaluation=3) + b"".join(odd))
write("evaluation", "display_codes", font_header(threshold=40, evaluation=0)
      + b"".join([record(7, box(10, 4, 12, 27), display=ord("I")), record(ord("I"), box(10, 4, 13, 27)),
                  record(ord("O"), box(4, 4, 20, 27)), record(ord("0"), box(5, 4, 19, 27))]))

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


# Scripts (see image_target.cpp): byte 12 bit 0 searches the top first, bit 1
# reads line records; bytes 13 and 14 are the moves (3: Down, 6 + 8 k: a y
# step of 1 + 3 k, 7: a search of the top, 1: Right).
def script(coded, locate, moves):
    return bytes([locate | (2 if coded else 0)] + moves)


rows = [bytes(8)] * 3 + [pattern(r, 8) for r in range(3, 60)]
write("image", "raw_small", image_header(8, 60, script(False, 1, [6 + 8 * 6, 3])) + b"".join(rows))
coded = b"".join(struct.pack("<HH", len(mh_line(pixels_of(r))), r[0]) + mh_line(pixels_of(r)) for r in rows)
write("image", "coded_small", image_header(8, 60, script(True, 1, [6 + 8 * 6, 3])) + coded)
write("image", "coded_closed", image_header(8, 60, script(True, 0, [7, 1])) + coded + struct.pack("<HH", 0, 0))
# Rows too wide for a window of 25 rows: 10 rows of room.
wide = [pattern(r, 4000) for r in range(12)]
write("image", "raw_wide", image_header(4000, 12, script(False, 0, [6 + 8 * 3, 3])) + b"".join(wide))
page = open(os.path.join(ROOT, "samples", "page.img"), "rb").read()
at = 64
for _ in range(40):
    at += 4 + struct.unpack("<H", page[at:at + 2])[0]
write("image", "page_40_records", image_header(200, 1200, script(True, 1, [6 + 8 * 3, 3])) + page[64:at])
raw = open(os.path.join(ROOT, "samples", "page.raw"), "rb").read()
write("image", "page_raw_30_rows", image_header(200, 1200, script(False, 1, [3, 0])) + raw[64:64 + 30 * 200])
write("image", "header_short", image_header(8, 60)[:9])
write("image", "record_too_long", image_header(8, 60, script(True, 0, [])) + struct.pack("<HH", 2011, 0)
      + bytes(2011))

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

# --- the tools' inputs ---------------------------------------------------------
# Pages, fonts and texts made by the project's own tools (textpage sets a
# small text in a bitmap font written here; imageconvert writes it in every
# format it writes), so the seeds are real files. The tools come from the
# build folder named by OCRWORK_BUILD (default build/); JPEG and PCF come
# from netpbm's pnmtojpeg and bdftopcf when they are installed.
import shutil
import subprocess
import tempfile
import zlib

BUILD = os.environ.get("OCRWORK_BUILD", os.path.join(ROOT, "build"))


def tool(name):
    return os.path.join(BUILD, "tools", name, name)


def bdf_font(pixel_size=8):
    """A small bitmap font: blocks, bars and crosses for the printable ASCII
    digits and capitals, each glyph drawn from its code."""
    chars = [c for c in range(0x20, 0x5b)]
    out = ["STARTFONT 2.1", "FONT -seed-blocks-medium-r-normal--%d-%d0-75-75-c-60-iso10646-1"
           % (pixel_size, pixel_size), "SIZE %d 75 75" % pixel_size, "FONTBOUNDINGBOX 6 %d 0 -1" % pixel_size,
           "STARTPROPERTIES 4", "PIXEL_SIZE %d" % pixel_size, "FONT_ASCENT %d" % (pixel_size - 1),
           "FONT_DESCENT 1", 'CHARSET_REGISTRY "ISO10646"', "ENDPROPERTIES", "CHARS %d" % len(chars)]
    for c in chars:
        rows = []
        for y in range(pixel_size - 1):
            bits = 0 if c == 0x20 else ((c * 7 + y * 5) ^ (c >> 1)) & 0x1F | 0x20 * (y % 3 == 0)
            rows.append("%02X" % ((bits << 2) & 0xFC))
        out += ["STARTCHAR U%04X" % c, "ENCODING %d" % c, "SWIDTH 600 0", "DWIDTH 6 0",
                "BBX 6 %d 0 0" % (pixel_size - 1), "BITMAP"] + rows + ["ENDCHAR"]
    return ("\n".join(out) + "\nENDFONT\n").encode()


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_image(width, height, colour_type, depth, rows, palette=None):
    """A PNG of the given kind, for the grey and colour paths imageconvert
    reads but does not write."""
    data = b"".join(b"\0" + r for r in rows)
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    if palette:
        out += png_chunk(b"PLTE", palette)
    return out + png_chunk(b"IDAT", zlib.compress(data, 9)) + png_chunk(b"IEND", b"")


def tiff_grey(width, height, pixels):
    """An uncompressed 8-bit grey TIFF, little-endian: the grey path of the
    TIFF reader."""
    entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
               (273, 4, 1, 0), (277, 3, 1, 1), (278, 3, 1, height), (279, 4, 1, len(pixels))]
    ifd_size = 2 + 12 * len(entries) + 4
    data_at = 8 + ifd_size
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = data_at
        ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3
                                                         else struct.pack("<I", value))
    return b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + pixels


def run(*arguments, **kwargs):
    subprocess.run(list(arguments), check=True, stdout=subprocess.DEVNULL, **kwargs)


def tools_seeds():
    if not os.path.exists(tool("textpage")) or not os.path.exists(tool("imageconvert")):
        print("tools not built in %s: the tools' seeds are left as they are" % BUILD)
        return
    work = tempfile.mkdtemp(prefix="ocrwork-seeds-")
    try:
        def at(name):
            return os.path.join(work, name)

        font = bdf_font()
        write("face", "blocks_8.bdf", font)
        write("face", "blocks_12.bdf", bdf_font(12))
        with open(at("blocks.bdf"), "wb") as f:
            f.write(font)
        if shutil.which("bdftopcf"):
            run("bdftopcf", "-o", at("blocks.pcf"), at("blocks.bdf"))
            write("face", "blocks_8.pcf", open(at("blocks.pcf"), "rb").read())
            run("bdftopcf", "-p1", "-u1", "-l", "-o", at("blocks_lsb.pcf"), at("blocks.bdf"))
            write("face", "blocks_8_lsb_pad1.pcf", open(at("blocks_lsb.pcf"), "rb").read())

        with open(at("text.txt"), "w") as f:
            f.write("AB 12\nC-D\n")
        run(tool("textpage"), "-s", "8", "-m", "2", at("blocks.bdf"), at("text.txt"), "-o", at("page.pbm"))
        outputs = {"page.pbm": [], "page_plain.pbm": ["--plain"], "page.pgm": [], "page.ppm": [],
                   "page.png": [], "page.tif": [], "page_none.tif": ["--tiff-compression", "none"],
                   "page_coded.img": [], "page_raw.raw": [], "page_16.img": ["--width", "16"]}
        for name, options in outputs.items():
            run(tool("imageconvert"), *options, at("page.pbm"), at(name))
        made = {name: open(at(name), "rb").read() for name in outputs}
        if shutil.which("pnmtojpeg"):
            for name, options in {"page_grey.jpg": [at("page.pgm")],
                                  "page_colour.jpg": [at("page.ppm")],
                                  "page_progressive.jpg": ["--progressive", "--quality=30", at("page.ppm")]}.items():
                with open(at(name), "wb") as f:
                    subprocess.run(["pnmtojpeg"] + options, check=True, stdout=f, stderr=subprocess.DEVNULL)
                made[name] = open(at(name), "rb").read()

        pbm = open(at("page.pbm"), "rb").read()
        header_end = pbm.index(b"\n", pbm.index(b"\n") + 1) + 1
        width, height = map(int, pbm[3:header_end].split())
        stride = (width + 7) // 8
        bits = pbm[header_end:]
        grey_rows = [bytes(0 if (bits[y * stride + x // 8] >> (7 - x % 8)) & 1 else 255 - (x * 3 + y) % 64
                           for x in range(width)) for y in range(height)]
        made["page_grey8.png"] = png_image(width, height, 0, 8, grey_rows)
        made["page_rgba.png"] = png_image(width, height, 6, 8,
                                          [bytes(v for g in r for v in (g, g // 2, 255 - g, 200)) for r in grey_rows])
        made["page_palette4.png"] = png_image(width, height, 3, 4,
                                              [bytes((r[x] >> 6) << 4 | (r[x + 1] >> 6) if x + 1 < width else
                                                     (r[x] >> 6) << 4 for x in range(0, width, 2))
                                               for r in grey_rows], palette=bytes(range(0, 12)))
        made["page_grey8.tif"] = tiff_grey(width, height, b"".join(grey_rows))

        # The viewer's own input as imageconvert writes it, coded and raw, at
        # a few widths, with a viewing script in the header's spare bytes.
        with open(at("wide.txt"), "w") as f:
            f.write("ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789\n" * 3)
        run(tool("textpage"), "-s", "8", "-m", "1", at("blocks.bdf"), at("wide.txt"), "-o", at("wide.pbm"))
        viewed = {"page_coded.img": made["page_coded.img"], "page_raw.raw": made["page_raw.raw"],
                  "page_16.img": made["page_16.img"]}
        for name, options in {"wide_coded.img": [], "wide_raw.raw": [], "wide_64.raw": ["--width", "64"]}.items():
            run(tool("imageconvert"), *options, at("wide.pbm"), at(name))
            viewed[name] = open(at(name), "rb").read()
        for n, (name, data) in enumerate(sorted(viewed.items())):
            coded_file = name.endswith(".img")
            moves = [[3, 3], [7, 0], [6 + 8 * 2, 3], [1, 2], [4, 3], [3, 0]][n % 6]
            write("image", "tool_" + name.replace(".", "_"), data[:12] + script(coded_file, n & 1, moves) + data[15:])

        kinds = {"pbm": "pnm", "pgm": "pnm", "ppm": "pnm", "png": "png", "tif": "tiff", "jpg": "jpeg",
                 "img": "image_file", "raw": "image_file"}
        for name, data in made.items():
            base, extension = name.rsplit(".", 1)
            write("page", base + "_" + extension, data)
            write(kinds[extension], base + "_" + extension, data)
        # Claims past the limits, refused before any room is taken.
        write("page", "pbm_over_byte_limit", b"P4 1048576 8192\n" + bytes(16))
        write("pnm", "pbm_over_byte_limit", b"P4 1048576 8192\n" + bytes(16))
        write("png", "png_huge_claim", made["page.png"][:16] + struct.pack(">II", 1 << 20, 1 << 20)
              + made["page.png"][24:])

        # The page's bits as the ocrpage target takes them: a width byte, then
        # rows; and a page of OCR-B text set by textpage.
        if width <= 39:
            write("ocrpage", "blocks_page", bytes([width - 8]) + bits)
            write("ocrpage", "blocks_page_layout", bytes([0x80 | (width - 8)]) + bits)
        with open(at("ocr.txt"), "w") as f:
            f.write("A1\nX7\n")
        faces = [f for f in ("/usr/share/fonts/truetype/ocr-a/OCRA.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf") if os.path.exists(f)]
        for n, face in enumerate(faces):
            run(tool("textpage"), "-s", "16", "-m", "1", face, at("ocr.txt"), "-o", at("ocr.pbm"))
            p = open(at("ocr.pbm"), "rb").read()
            end = p.index(b"\n", p.index(b"\n") + 1) + 1
            w, h = map(int, p[3:end].split())
            if w <= 39:
                write("ocrpage", "text_%d" % n, bytes([w - 8]) + p[end:end + ((w + 7) // 8) * min(h, 48)])
    finally:
        shutil.rmtree(work)


tools_seeds()

# --- character sets, texts, zones ------------------------------------------------
for name, text in {"printable": "33-126", "digits_hex": "0x30-0x39,65", "display": "30:=,31:~,32,1-3",
                   "spaces": " 48 - 57 , 65 ", "backwards": "57-48", "twice": "65,60-70",
                   "display_too_high": "65:A", "empty_item": "1,,2", "too_high": "254"}.items():
    write("charset", name, text.encode())
for name, text in {"ascii": b"Hello, world\n", "two_three_four": "caf\u00e9 \u20ac \U0001F600".encode(),
                   "overlong": b"\xc0\xaf", "surrogate": b"\xed\xa0\x80", "past_max": b"\xf4\x90\x80\x80",
                   "cut": b"ab\xe2\x82", "lone_continuation": b"\x80x"}.items():
    write("utf8", name, text)
for name, (keep, read, truth) in {"same": (0, "THE QUICK\nFOX", "THE QUICK\nFOX"),
                                  "slips": (1, "TH3 QU1CK  \nF0X\n\nJUMPS", "THE QUICK\nFOX\nJUMPS"),
                                  "utf8": (0, "caf\u00e9 na\u00efve", "cafe naive"),
                                  "empty_truth": (0, "ABC", "")}.items():
    write("score", name, bytes([keep]) + read.encode() + b"\0" + truth.encode())
# The published Doc 9303 specimens, and a reading's slips in them.
td3 = ["P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", "L898902C36UTO7408122F1204159ZE184226B<<<<<10"]
td1 = ["I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6", "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"]
write("mrz", "td3", ("invoice 12\n" + "\n".join(td3) + "\n").encode())
write("mrz", "td1", "\n".join(td1).encode())
write("mrz", "td3_slips", ("\n".join([td3[0].replace("<", "K", 2), td3[1].replace("0", "O", 1)[:-1]])).encode())
write("mrz", "td2_lower", "I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<\nd231458907UTO7408122F1204159<<<<<<<6".encode())

#!/usr/bin/python3
"""Checks the parts of the page kit that a wrong page or a wrong score would hide:
the zone check digits (against ICAO Doc 9303's examples and by reading every
field of random zones back), and the bit-parallel edit distance (against the
plain table). Exit status 0 when all hold."""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import mrz_lines  # noqa: E402
import page_texts  # noqa: E402
from text_distance import cer, levenshtein, levenshtein_table, normalise  # noqa: E402

FAILURES = []


def expect(ok, what):
    if not ok:
        FAILURES.append(what)


def examples():
    given = ["ANNA", "MARIA"]
    expect(mrz_lines.td3("P", "UTO", "ERIKSSON", given, "L898902C3", "UTO", "740812", "F", "120415", "ZE184226B")
           == ["P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", "L898902C36UTO7408122F1204159ZE184226B<<<<<10"],
           "TD3 example")
    expect(mrz_lines.td2("I", "UTO", "ERIKSSON", given, "D23145890", "UTO", "740812", "F", "120415", "")
           == ["I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<", "D231458907UTO7408122F1204159<<<<<<<6"], "TD2 example")
    expect(mrz_lines.td1("I", "UTO", "ERIKSSON", given, "D23145890", "UTO", "740812", "F", "120415", "", "")
           == ["I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6",
               "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"], "TD1 example")


def digit_ok(text, field, at):
    return mrz_lines.check_digit(text[field[0]:field[1]]) == text[at]


# (line, field start, field end, check digit) of every check of each layout,
# and the composite as the fields it covers.
CHECKS = {
    "TD3": ([(1, 0, 9, 9), (1, 13, 19, 19), (1, 21, 27, 27), (1, 28, 42, 42)],
            (1, [(1, 0, 10), (1, 13, 20), (1, 21, 43)], 43)),
    "TD2": ([(1, 0, 9, 9), (1, 13, 19, 19), (1, 21, 27, 27)], (1, [(1, 0, 10), (1, 13, 20), (1, 21, 35)], 35)),
    "TD1": ([(0, 5, 14, 14), (1, 0, 6, 6), (1, 8, 14, 14)], (1, [(0, 5, 30), (1, 0, 7), (1, 8, 15), (1, 18, 29)], 29)),
}


def random_zones():
    rng = random.Random(7)
    for _ in range(300):
        person = page_texts.person(rng)
        for layout, (rows, width) in mrz_lines.LAYOUTS.items():
            lines = page_texts.zone(person, layout)
            expect(len(lines) == rows and all(len(l) == width for l in lines), f"{layout} shape {lines}")
            expect(all(c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<" for l in lines for c in l), f"{layout} set {lines}")
            fields, (cline, spans, cat) = CHECKS[layout]
            for line, start, end, at in fields:
                expect(digit_ok(lines[line], (start, end), at), f"{layout} check at {at}: {lines}")
            composite = "".join(lines[l][s:e] for l, s, e in spans)
            expect(mrz_lines.check_digit(composite) == lines[cline][cat], f"{layout} composite: {lines}")


def distances():
    rng = random.Random(3)
    for _ in range(2000):
        a = "".join(rng.choice("ab<\n ") for _ in range(rng.randint(0, 40)))
        b = "".join(rng.choice("ab<\n ") for _ in range(rng.randint(0, 40)))
        expect(levenshtein(a, b) == levenshtein_table(a, b), f"distance {a!r} {b!r}")
    expect(normalise("A B\n\n  C  \n", False) == "AB\nC", "blanks dropped")
    expect(normalise("A B  \n\n  C\n", True) == "A B\n  C", "blanks kept, trailing ones dropped")
    expect(cer("AB\nCD\n", "A B\n\nCX\n", False)[:2] == (20.0, 1), "rate: one error in five characters, the line break counted")
    expect(cer("", "X", False)[1] == 1, "empty truth")


def main():
    examples()
    random_zones()
    distances()
    for f in FAILURES[:20]:
        print("FAIL", f)
    print(f"{len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())

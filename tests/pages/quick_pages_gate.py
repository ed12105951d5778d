#!/usr/bin/python3
"""Makes the quick set of hard pages and requires each gated kind to read within its bound.

    quick_pages_gate.py make OUT_DIR --build BUILD [--seed S --every] KIND=P [KIND=P ...]
    quick_pages_gate.py score OUT_DIR --ocrpage BIN KIND=P [KIND=P ...]

`make` makes one small page of each named kind into OUT_DIR (emptied first)
with the textpage and fontbuild of BUILD (with --every, every page of the
kinds; --seed, the generator's seed, default 1); `score` reads them with BIN and
requires every page of KIND to read within P per cent (score_pages.py
--only KIND --require-within P). Exit status 0 when all hold, 1 when a page
is above its bound or cannot be made, 77 (a skip to CTest) when python3
lacks numpy, PIL or fontTools, or a face the pages are set in is missing.
"""
import argparse
import importlib.util
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77
MODULES = ("numpy", "PIL", "fontTools")
FACES = ("/usr/share/fonts/opentype/ocr-b/OCRB.otf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
         "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf")


def missing():
    """What the kit needs and this machine lacks, or None."""
    lacking = [m for m in MODULES if importlib.util.find_spec(m) is None]
    lacking += [f for f in FACES if not os.path.exists(f)]
    return ", ".join(lacking) or None


def bound(text):
    kind, sep, value = text.partition("=")
    try:
        percent = float(value)
    except ValueError:
        percent = -1
    if not sep or not kind or percent < 0:
        raise argparse.ArgumentTypeError(f"{text}: expected KIND=PERCENT")
    return kind, percent


def make(args, kinds):
    tools = [os.path.join(args.build, "tools", t, t) for t in ("textpage", "fontbuild")]
    absent = [t for t in tools if not os.access(t, os.X_OK)]
    if absent:
        print(f"not built: {', '.join(absent)}", file=sys.stderr)
        return 1
    shutil.rmtree(args.out_dir, ignore_errors=True)
    r = subprocess.run([sys.executable, os.path.join(HERE, "make_hard_pages.py"), args.out_dir, "--build",
                        args.build, "--seed", str(args.seed), "--kinds", ",".join(kinds)]
                       + ([] if args.every else ["--quick"]))
    return 0 if r.returncode == 0 else 1


def score(args, bounds):
    if not os.access(args.ocrpage, os.X_OK):
        print(f"not built: {args.ocrpage}", file=sys.stderr)
        return 1
    # A kind that made no page would pass its bound unread.
    with open(os.path.join(args.out_dir, "pages.json"), encoding="utf-8") as f:
        made = {page["kind"] for page in json.load(f)["pages"]}
    unmade = [kind for kind, _ in bounds if kind not in made]
    if unmade:
        print(f"no page of: {', '.join(unmade)}", file=sys.stderr)
        return 1
    above = []
    for kind, percent in bounds:
        r = subprocess.run([sys.executable, os.path.join(HERE, "score_pages.py"), args.out_dir, "--ocrpage",
                            args.ocrpage, "--only", kind, "--require-within", str(percent), "--jobs", "2"])
        if r.returncode != 0:
            above.append(f"{kind} (bound {percent} %)")
    if above:
        print(f"above their bounds: {', '.join(above)}", file=sys.stderr)
        return 1
    return 0


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    ap.add_argument("step", choices=("make", "score"))
    ap.add_argument("out_dir")
    ap.add_argument("--build", help="build folder holding tools/textpage/textpage and tools/fontbuild/fontbuild")
    ap.add_argument("--ocrpage", help="the ocrpage program to score")
    ap.add_argument("--seed", type=int, default=1, help="the generator's seed")
    ap.add_argument("--every", action="store_true", help="every page of the kinds, not one small one")
    ap.add_argument("bounds", nargs="+", type=bound, metavar="KIND=P")
    args = ap.parse_args(argv)
    lacking = missing()
    if lacking:
        print(f"skipped: the page kit needs {lacking}", file=sys.stderr)
        return SKIP
    if args.step == "make":
        if not args.build:
            ap.error("make needs --build")
        return make(args, [kind for kind, _ in args.bounds])
    if not args.ocrpage:
        ap.error("score needs --ocrpage")
    return score(args, args.bounds)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Wall time of the built ocrpage against tesseract 5 on the same page files.

    compare_tesseract.py OCRPAGE FONT PAGE... [--runs N]

Each page is read by `OCRPAGE FONT PAGE` and by `tesseract PAGE stdout -l eng
--psm 6`, both with OMP_THREAD_LIMIT=1, N times each (default 3); the best
run of each is reported, with tesseract's time over ocrpage's ("ratio"). The
goal is a ratio of 30 or more on every page. Exit 1 when a program fails.
"""
import os, subprocess, sys, time


def best_seconds(args, runs):
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        r = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        took = time.perf_counter() - start
        if r.returncode != 0:
            raise RuntimeError(f"{' '.join(args)}: exit {r.returncode}")
        best = took if best is None else min(best, took)
    return best


def main():
    argv = sys.argv[1:]
    runs = 3
    if "--runs" in argv:
        i = argv.index("--runs")
        runs = int(argv[i + 1])
        del argv[i:i + 2]
    if len(argv) < 3:
        print(__doc__)
        sys.exit(2)
    ocrpage, font, pages = argv[0], argv[1], argv[2:]
    print(f"{'page':<40} {'ocrpage ms':>10} {'tesseract ms':>12} {'ratio':>6}")
    for page in pages:
        try:
            ours = best_seconds([ocrpage, font, page], runs)
            theirs = best_seconds(["tesseract", page, "stdout", "-l", "eng", "--psm", "6"], runs)
        except RuntimeError as e:
            print(f"FAIL {e}")
            sys.exit(1)
        print(f"{os.path.basename(page):<40} {ours * 1e3:>10.1f} {theirs * 1e3:>12.1f} {theirs / ours:>6.1f}")


main()

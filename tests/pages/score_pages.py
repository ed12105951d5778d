#!/usr/bin/python3
"""Reads the pages of make_hard_pages.py with ocrpage (and tesseract) and scores them.

    score_pages.py PAGES_DIR [--ocrpage BIN] [--tesseract] [--only PATTERN] [--jobs N]
                   [--require-within P] [--json FILE]

Each page of PAGES_DIR/pages.json is read with its font, --keep-spaces where
blanks count and --also for its other fonts. The character error rate is
the edit distance over the truth's length, blank lines dropped and, unless
blanks count, blanks inside lines too. tesseract (psm 6, one thread) is
scored the same way. MRZ pages are also read with --mrz when ocrpage offers
it: the table counts the documents it calls valid and those whose lines
equal the truth's. One row a page, then the totals. Exit status 0, or 1
with --require-within P when a page's rate is above P per cent.
"""
import argparse
import concurrent.futures
import fnmatch
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

from text_distance import cer  # noqa: E402

WITHIN = 0.5  # per cent: the rate a page must reach to count as read


def font_path(pages_dir, font):
    """A font named in the manifest: made beside the pages, else bundled in the repository."""
    if os.path.isabs(font):
        return font
    local = os.path.join(pages_dir, font)
    return local if os.path.exists(local) else os.path.join(ROOT, font)


def timed(args, env=None):
    started = time.time()
    try:
        r = subprocess.run(args, capture_output=True, timeout=600, env=env)
    except subprocess.TimeoutExpired:
        return None, "timed out", time.time() - started
    return r, None, time.time() - started


def read_ocrpage(bin_path, pages_dir, page, work):
    out = os.path.join(work, page["name"] + ".ocrpage.txt")
    args = [bin_path] + (["--keep-spaces"] if page["keep_spaces"] else [])
    for extra in page["also"]:
        args += ["--also", font_path(pages_dir, extra)]
    args += ["-o", out, font_path(pages_dir, page["font"]), os.path.join(pages_dir, page["file"])]
    r, err, seconds = timed(args)
    if err or r.returncode != 0 or not os.path.exists(out):
        message = err or r.stderr.decode(errors="replace").strip().splitlines()[-1:] or [f"exit {r.returncode}"]
        return None, seconds, message if isinstance(message, str) else message[0]
    with open(out, encoding="utf-8", errors="replace") as f:
        return f.read(), seconds, None


def read_tesseract(pages_dir, page):
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    r, err, seconds = timed(["tesseract", os.path.join(pages_dir, page["file"]), "-", "--psm", "6"], env)
    if err or r.returncode != 0:
        return None, seconds, err or f"exit {r.returncode}"
    return r.stdout.decode(errors="replace"), seconds, None


def document_lines(document):
    """A reported document's lines, whichever way the JSON gives them."""
    for key in ("lines", "mrz", "zone"):
        value = document.get(key)
        if isinstance(value, list):
            return [v if isinstance(v, str) else v.get("text", "") for v in value]
        if isinstance(value, str):
            return value.splitlines()
    text = document.get("text")
    return text.splitlines() if isinstance(text, str) else []


def read_mrz(bin_path, pages_dir, page, work):
    """(documents reported valid, truth documents found among the valid ones' lines), or None."""
    js = os.path.join(work, page["name"] + ".mrz.json")
    r, err, _ = timed([bin_path, "--mrz", "--json", js, "-o", os.devnull,
                       font_path(pages_dir, page["font"]), os.path.join(pages_dir, page["file"])])
    if err or r.returncode != 0 or not os.path.exists(js):
        return None
    with open(js, encoding="utf-8") as f:
        documents = json.load(f).get("documents", [])
    valid = [d for d in documents if isinstance(d, dict) and d.get("valid") is True]
    read = [document_lines(d) for d in valid]
    matched = sum(1 for truth in page["mrz"] if truth in read)
    return len(valid), matched


def score_page(page, pages_dir, ocrpage, tesseract, mrz, work):
    with open(os.path.join(pages_dir, page["truth"]), encoding="utf-8") as f:
        truth = f.read()
    row = {"name": page["name"], "kind": page["kind"], "keep_spaces": page["keep_spaces"]}
    text, row["ocrpage_s"], row["ocrpage_error"] = read_ocrpage(ocrpage, pages_dir, page, work)
    row["ocrpage_cer"] = cer(truth, text, page["keep_spaces"])[0] if text is not None else None
    if tesseract:
        text, row["tesseract_s"], row["tesseract_error"] = read_tesseract(pages_dir, page)
        row["tesseract_cer"] = cer(truth, text, page["keep_spaces"])[0] if text is not None else None
    if mrz and page.get("mrz"):
        row["mrz"] = read_mrz(ocrpage, pages_dir, page, work)
        row["mrz_documents"] = len(page["mrz"])
    return row


def selected(page, pattern, kinds):
    """A kind's name picks that kind; else a glob, or a part of the page's name."""
    if not pattern:
        return True
    if pattern in kinds:
        return page["kind"] == pattern
    if any(c in pattern for c in "*?["):
        return fnmatch.fnmatch(page["name"], pattern)
    return pattern in page["name"]


def rate(value):
    return "  fail" if value is None else f"{value:6.2f}"


def print_table(rows, tesseract, mrz):
    head = f"{'page':<28} {'kind':<10} {'ocrpage%':>8} {'s':>5}"
    if tesseract:
        head += f" {'tess%':>7} {'s':>5}"
    if mrz:
        head += "  mrz valid/match"
    print(head)
    for r in rows:
        line = f"{r['name']:<28} {r['kind']:<10} {rate(r['ocrpage_cer']):>8} {r['ocrpage_s']:5.2f}"
        if tesseract:
            line += f" {rate(r['tesseract_cer']):>7} {r['tesseract_s']:5.2f}"
        if mrz and "mrz" in r:
            m, total = r["mrz"], r["mrz_documents"]
            line += "  fail" if m is None else f"  {m[0]}/{m[1]} of {total}"
        if r["ocrpage_error"]:
            line += f"  ocrpage: {r['ocrpage_error'][:60]}"
        print(line)


def print_totals(rows, tesseract, mrz):
    n = len(rows)
    within = sum(1 for r in rows if r["ocrpage_cer"] is not None and r["ocrpage_cer"] <= WITHIN)
    print(f"ocrpage: {within} of {n} pages within {WITHIN} %; "
          f"{sum(r['ocrpage_s'] for r in rows):.1f} s in all")
    if tesseract:
        t_within = sum(1 for r in rows if r["tesseract_cer"] is not None and r["tesseract_cer"] <= WITHIN)
        def value(v):
            return 1e9 if v is None else v
        beats = sum(1 for r in rows if value(r["ocrpage_cer"]) < value(r["tesseract_cer"]))
        ties = sum(1 for r in rows if value(r["ocrpage_cer"]) == value(r["tesseract_cer"]))
        print(f"tesseract: {t_within} of {n} pages within {WITHIN} %; "
              f"{sum(r['tesseract_s'] for r in rows):.1f} s in all")
        print(f"ocrpage beats tesseract on {beats} of {n} pages ({ties} equal)")
    if mrz:
        counted = [r for r in rows if "mrz" in r]
        documents = sum(r["mrz_documents"] for r in counted)
        valid = sum(r["mrz"][0] for r in counted if r["mrz"])
        matched = sum(r["mrz"][1] for r in counted if r["mrz"])
        print(f"--mrz: {valid} documents valid, {matched} of {documents} equal to the truth")


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    ap.add_argument("pages_dir")
    ap.add_argument("--ocrpage", default=os.path.join(ROOT, "build", "tools", "ocrpage", "ocrpage"))
    ap.add_argument("--tesseract", action="store_true", help="also read every page with tesseract")
    ap.add_argument("--only", help="pages of this kind, or whose name matches (a glob, or a part of the name)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--require-within", type=float, metavar="P",
                    help="exit 1 when a page's ocrpage rate is above P per cent")
    ap.add_argument("--json", help="also write the rows to this file")
    args = ap.parse_args(argv)

    with open(os.path.join(args.pages_dir, "pages.json"), encoding="utf-8") as f:
        pages = json.load(f)["pages"]
    kinds = {p["kind"] for p in pages}
    pages = [p for p in pages if selected(p, args.only, kinds)]
    help_text = subprocess.run([args.ocrpage, "--help"], capture_output=True, text=True).stdout
    mrz = "--mrz" in help_text
    with tempfile.TemporaryDirectory(prefix="score-pages-") as work:
        with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
            rows = list(pool.map(lambda p: score_page(p, args.pages_dir, args.ocrpage, args.tesseract, mrz, work),
                                 pages))
    print_table(rows, args.tesseract, mrz)
    print_totals(rows, args.tesseract, mrz)
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(rows, f, indent=1)
    if args.require_within is not None:
        worse = [r for r in rows if r["ocrpage_cer"] is None or r["ocrpage_cer"] > args.require_within]
        return 1 if worse else 0
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/python3
"""Makes hard test pages for ocrpage: scans, copies and photographs, each with its truth.

    make_hard_pages.py OUT_DIR [--build BUILD] [--seed N] [--kinds k1,k2,...] [--quick]

Text is set by the project's textpage at four times the page's resolution,
reduced by area averaging to anti-aliased grey, then worn: turned, blurred,
greyed, speckled, copied, photographed. Each page NAME.png (or .jpg) has
its true text in NAME.txt, exactly the lines set; pages.json lists every
page with the font to read it with, fonts for --also, whether blanks count,
the documents' zone lines on MRZ pages, its kind and its parameters.
The same seed gives the same pages. --quick makes one small page a kind.

Kinds: clean skew grey blur saltpepper photocopy mono twoface invoice cuts
mrz photo (default: all).
"""
import argparse
import json
import os
import random
import subprocess
import sys
import time
import zlib

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import document_cards  # noqa: E402
import ocrb_cuts  # noqa: E402
import page_render as pr  # noqa: E402
import page_texts as tx  # noqa: E402
import phone_photo  # noqa: E402

FACES = {
    "ocrb": "/usr/share/fonts/opentype/ocr-b/OCRB.otf",
    "dejavu": "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "nimbus": "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf",
}
# The fonts pages are read with: bundled ones by their path in the
# repository, the one built here by its name in OUT_DIR.
FONTS = {"ocrb": "samples/ocr-b.fnt", "dejavu": "samples/dejavu-sans-mono.fnt", "nimbus": "nimbus-mono-ps.fnt"}

A4_WIDTH, A4_HEIGHT = 8.27, 11.69
KINDS = ["clean", "skew", "grey", "blur", "saltpepper", "photocopy", "mono", "twoface", "invoice",
         "cuts", "mrz", "photo"]


class PageSet:
    def __init__(self, out, build, seed, quick):
        self.out, self.seed, self.quick = out, seed, quick
        self.render = pr.Renderer(os.path.join(build, "tools", "textpage", "textpage"))
        self.fontbuild = os.path.join(build, "tools", "fontbuild", "fontbuild")
        self.pages = []

    def rngs(self, name):
        """A Python and a numpy generator of their own for each page, so pages do not
        change when other kinds are made or left out."""
        key = zlib.crc32(name.encode())
        return random.Random(f"{self.seed}:{name}"), np.random.default_rng([self.seed, key])

    def add(self, name, image, truth, font, kind, params, also=(), keep_spaces=False, mrz=None,
            ext="png", quality=None):
        path = os.path.join(self.out, f"{name}.{ext}")
        if ext == "jpg":
            image.save(path, quality=quality)
        else:
            image.save(path)
        with open(os.path.join(self.out, f"{name}.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(truth) + "\n")
        self.pages.append({"name": name, "file": f"{name}.{ext}", "truth": f"{name}.txt", "font": FONTS[font],
                           "also": [FONTS[a] for a in also], "keep_spaces": keep_spaces, "mrz": mrz,
                           "kind": kind, "params": params})

    def text_page(self, face, lines, dpi, points=10.0, page=(A4_WIDTH, A4_HEIGHT / 2), margin=0.8,
                  line_spacing=1.25):
        """Grey page of the given size (inches) with the lines set at the top-left margin."""
        block = self.render.grey(FACES[face], "\n".join(lines), dpi=dpi, points=points,
                                 line_spacing=line_spacing)
        return self.lay_out(block, dpi, page, margin)

    @staticmethod
    def lay_out(block, dpi, page, margin):
        w, h = int(round(page[0] * dpi)), int(round(page[1] * dpi))
        m = int(round(margin * dpi))
        if block.shape[0] > h - m or block.shape[1] > w - m:
            raise ValueError(f"text of {block.shape[1]} x {block.shape[0]} does not fit a {w} x {h} page")
        return pr.place(pr.canvas(w, h), block, m, m)

    def build_font(self, face):
        target = os.path.join(self.out, FONTS[face])
        if not os.path.exists(target):
            subprocess.run([self.fontbuild, "--title", f"{os.path.basename(FACES[face])} for test pages, codes 33-126",
                            FACES[face], target], check=True, capture_output=True)


def kind_clean(ps):
    for dpi in ([200] if ps.quick else [150, 200, 300, 400]):
        name = f"clean_ocrb_{dpi}dpi"
        rng, _ = ps.rngs(name)
        full_page = dpi <= 200 and not ps.quick
        lines = tx.travel_lines(rng, 6 if ps.quick else (26 if full_page else 12))
        size = (A4_WIDTH, A4_HEIGHT if full_page else A4_HEIGHT / 2)
        grey = ps.text_page("ocrb", lines, dpi, page=size)
        ps.add(name, pr.to_image(grey), lines, "ocrb", "clean", {"dpi": dpi})


def kind_skew(ps):
    cases = [(2.0, "ocrb", "travel")] if ps.quick else [
        (0.5, "ocrb", "travel"), (-1.25, "ocrb", "travel"), (1.25, "dejavu", "listing"),
        (-2.0, "ocrb", "travel"), (3.0, "ocrb", "travel"), (-4.0, "ocrb", "td3")]
    for angle, face, text in cases:
        tag = f"{abs(angle):g}".replace(".", "_")
        name = {"travel": f"skew_{tag}", "listing": f"skew_{tag}_listing_80col", "td3": f"skew_{tag}_44col"}[text]
        rng, _ = ps.rngs(name)
        if text == "listing":
            lines, points, keep = tx.listing(rng, 8 if ps.quick else 30), 9.0, True
        elif text == "td3":
            lines, points, keep = [l for _ in range(7) for l in tx.zone(tx.person(rng), "TD3")], 10.0, False
        else:
            lines, points, keep = tx.travel_lines(rng, 6 if ps.quick else 14), 10.0, False
        page = (A4_WIDTH, A4_HEIGHT) if text == "listing" and not ps.quick else (A4_WIDTH, A4_HEIGHT / 2)
        grey = ps.text_page(face, lines, 300, points=points, page=page, margin=0.7)
        grey = pr.rotate(grey, angle)
        ps.add(name, pr.to_image(grey), lines, face, "skew", {"degrees": angle, "dpi": 300, "points": points},
               keep_spaces=keep)


def kind_grey(ps):
    for ink in ([200] if ps.quick else [150, 180, 200, 220]):
        name = f"grey_ink_{ink}"
        rng, _ = ps.rngs(name)
        lines = tx.travel_lines(rng, 6 if ps.quick else 12)
        grey = pr.ink_grey(ps.text_page("ocrb", lines, 300), ink)
        ps.add(name, pr.to_image(grey), lines, "ocrb", "grey", {"ink": ink, "dpi": 300})


def kind_blur(ps):
    for sigma in ([2.0] if ps.quick else [1.5, 2.0, 2.5]):
        name = f"blur_{sigma:g}".replace(".", "_")
        rng, _ = ps.rngs(name)
        lines = tx.travel_lines(rng, 6 if ps.quick else 12)
        grey = pr.blur(ps.text_page("ocrb", lines, 300), sigma)
        ps.add(name, pr.to_image(grey), lines, "ocrb", "blur", {"sigma": sigma, "dpi": 300})


def kind_saltpepper(ps):
    for percent in ([2] if ps.quick else [1, 2, 4]):
        name = f"saltpepper_{percent}pc"
        rng, nrng = ps.rngs(name)
        lines = tx.travel_lines(rng, 6 if ps.quick else 12)
        bw = pr.salt_and_pepper(pr.threshold(ps.text_page("ocrb", lines, 300)), percent / 100.0, nrng)
        ps.add(name, pr.to_image(bw).convert("1"), lines, "ocrb", "saltpepper", {"percent": percent, "dpi": 300})


def kind_photocopy(ps):
    for gens in ([2] if ps.quick else [1, 2, 3]):
        name = f"photocopy_gen{gens}"
        rng, nrng = ps.rngs(name)
        face = "dejavu" if gens == 2 else "ocrb"
        lines = (tx.prose(rng, 6 if ps.quick else 16, 60) if face == "dejavu"
                 else tx.travel_lines(rng, 6 if ps.quick else 14))
        grey = ps.text_page(face, lines, 300)
        steps = []
        for _ in range(gens):
            step = {"blur": round(nrng.uniform(0.6, 0.9), 2), "scale": round(nrng.uniform(0.99, 1.01), 4),
                    "skew": round(nrng.uniform(-0.35, 0.35), 2), "threshold": round(nrng.uniform(120, 150)),
                    "threshold_drift": 18, "specks_per_mpx": 60, "dropouts_per_mpx": 2500}
            grey = pr.photocopy(grey, nrng, step)
            steps.append(step)
        ps.add(name, pr.to_image(grey).convert("1"), lines, face, "photocopy",
               {"generations": gens, "dpi": 300, "steps": steps})


def kind_mono(ps):
    ps.build_font("nimbus")
    cases = [("nimbus", 300, 10.0)] if ps.quick else [
        ("nimbus", 300, 10.0), ("nimbus", 200, 12.0), ("dejavu", 300, 10.0), ("dejavu", 200, 9.0)]
    for face, dpi, points in cases:
        name = f"{face}_{dpi}dpi_{points:g}pt"
        rng, _ = ps.rngs(name)
        lines = tx.prose(rng, 6 if ps.quick else 18, 64)
        grey = ps.text_page(face, lines, dpi, points=points)
        ps.add(name, pr.to_image(grey), lines, face, "mono", {"face": face, "dpi": dpi, "points": points})


def kind_twoface(ps):
    cases = [(300, 0.0)] if ps.quick else [(300, 0.0), (200, 0.8)]
    for dpi, sigma in cases:
        name = f"twoface_{dpi}dpi"
        rng, _ = ps.rngs(name)
        upper = tx.travel_lines(rng, 3 if ps.quick else 6)
        lower = tx.prose(rng, 3 if ps.quick else 8, 60)
        ink = ps.render.ink(FACES["ocrb"], "\n".join(upper), dpi=dpi)
        block_a = pr.area_reduce(ink)
        block_b = ps.render.grey(FACES["dejavu"], "\n".join(lower), dpi=dpi)
        gap = int(0.2 * dpi)
        block = np.full((block_a.shape[0] + gap + block_b.shape[0], max(block_a.shape[1], block_b.shape[1])),
                        255, dtype=np.uint8)
        pr.place(block, block_a, 0, 0)
        pr.place(block, block_b, block_a.shape[0] + gap, 0)
        grey = ps.lay_out(block, dpi, (A4_WIDTH, A4_HEIGHT / 2), 0.8)
        if sigma:
            grey = pr.blur(grey, sigma)
        ps.add(name, pr.to_image(grey), upper + lower, "ocrb", "twoface", {"dpi": dpi, "blur": sigma},
               also=["dejavu"])


def kind_invoice(ps):
    cases = [("invoice", 300, 0.0)] if ps.quick else [
        ("invoice", 300, 0.0), ("invoice", 200, 0.4), ("remittance", 300, 0.0), ("remittance", 200, -0.3)]
    for what, dpi, angle in cases:
        name = f"{what}_{dpi}dpi"
        rng, nrng = ps.rngs(name)
        if what == "invoice":
            lines, _ = tx.invoice(rng)
            grey = ps.text_page("dejavu", lines, dpi, page=(A4_WIDTH, A4_HEIGHT if not ps.quick else A4_HEIGHT / 2))
            truth, font, also = lines, "dejavu", []
        else:
            text, code = tx.remittance(rng)
            upper = ps.render.grey(FACES["dejavu"], "\n".join(text), dpi=dpi)
            lower = ps.render.grey(FACES["ocrb"], "\n".join(code), dpi=dpi)
            gap = int(0.45 * dpi)
            block = np.full((upper.shape[0] + gap + lower.shape[0], max(upper.shape[1], lower.shape[1])),
                            255, dtype=np.uint8)
            pr.place(block, upper, 0, 0)
            pr.place(block, lower, upper.shape[0] + gap, 0)
            grey = ps.lay_out(block, dpi, (A4_WIDTH, A4_HEIGHT / 3), 0.5)
            truth, font, also = text + code, "dejavu", ["ocrb"]
        if angle:
            grey = pr.rotate(grey, angle)
        if dpi == 200:
            grey = pr.blur(grey, 0.7)
        ps.add(name, pr.to_image(grey), truth, font, "invoice", {"dpi": dpi, "degrees": angle, "layout": what},
               also=also, keep_spaces=True)


CUTS = [  # name, "<" height, width, ink grown (+) or thinned (-) at 4x, in 4x pixels, and
    # optionally other proportions (ocrb_cuts.make_cut's chevron_width, digit_height,
    # capital_height)
    ("flat_chevron", 0.65, 1.0, 0),
    ("bold_flat_chevron", 0.7, 1.0, 3),
    ("light", 1.0, 1.0, -3),
    ("narrow_light_flat", 0.62, 0.94, -2),
    ("wide_bold", 1.0, 1.05, 2),
    # condensed, the figures a little lower (their "0" still taller than the "O"), a lower "<"
    ("condensed_low_figures", 0.8, 0.92, 0, {"digit_height": 0.97}),
    # expanded and light, a flat and wide "<"
    ("expanded_light_wide_chevron", 0.72, 1.06, -2, {"chevron_width": 1.15}),
    # bold, the capitals a little taller than the font's
    ("bold_tall_capitals", 1.0, 1.0, 2, {"capital_height": 1.02}),
]


def kind_cuts(ps):
    for cut, chevron, width, grow, *more in (CUTS[:1] if ps.quick else CUTS):
        extra = more[0] if more else {}
        name = f"cut_{cut}"
        rng, _ = ps.rngs(name)
        face = os.path.join(ps.out, f"ocrb-{cut.replace('_', '-')}.otf")
        if chevron != 1.0 or width != 1.0 or extra:
            ocrb_cuts.make_cut(FACES["ocrb"], face, chevron_height=chevron, width=width, **extra)
        else:
            face = FACES["ocrb"]
        lines = tx.travel_lines(rng, 6 if ps.quick else 12)
        ink = pr.morph(ps.render.ink(face, "\n".join(lines), dpi=300), grow)
        grey = ps.lay_out(pr.area_reduce(ink), 300, (A4_WIDTH, A4_HEIGHT / 2), 0.8)
        ps.add(name, pr.to_image(grey), lines, "ocrb", "cuts",
               {"chevron_height": chevron, "width": width, "stroke_4x": grow, "dpi": 300, **extra})


MRZ_SCANS = [  # name, resolution, layouts of the documents from the top
    ("mrz_td3_scan", 300, ["TD3", "TD3"]),
    ("mrz_td1_scan", 300, ["TD1", "TD1", "TD1"]),
    ("mrz_td2_scan", 300, ["TD2", "TD2"]),
    ("mrz_mixed_scan_200dpi", 200, ["TD3", "TD1", "TD2"]),
]


def kind_mrz(ps):
    for name, dpi, layouts in (MRZ_SCANS[:1] if ps.quick else MRZ_SCANS):
        if ps.quick:
            layouts = layouts[:1]
        rng, nrng = ps.rngs(name)
        w, h = int(A4_WIDTH * dpi), int(A4_HEIGHT * dpi)
        text = np.full((h, w), 255.0)
        picture = np.full((h, w), 255.0)
        top, left = int(0.7 * dpi), int(0.8 * dpi)
        truth, documents = [], []
        for layout in layouts:
            card = document_cards.make_card(ps.render, FACES, tx.person(rng), layout, dpi)
            cw, ch = card.size
            if top + ch > h:
                raise ValueError("documents do not fit the page")
            text[top:top + ch, left:left + cw] = card.text
            picture[top:top + ch, left:left + cw] = document_cards.portrait_layer(card, nrng) * 0.985
            outline = picture[top:top + ch, left:left + cw]
            outline[[0, -1], :] = 160
            outline[:, [0, -1]] = 160
            truth += card.truth
            documents.append(card.zone)
            top += ch + int(0.35 * dpi)
        paper = pr.scan_background((h, w), nrng) * picture / 255.0
        ink = float(nrng.uniform(35, 60))
        grey = pr.blur(np.clip(pr.on_paper(text, paper, ink), 0, 255), 0.6)
        ps.add(name, pr.to_image(grey), truth, "ocrb", "mrz", {"dpi": dpi, "layouts": layouts, "ink": round(ink)},
               also=["dejavu"], mrz=documents)


PHOTOS = [  # name, layout, zone cap height in px, turn, perspective, file, JPEG quality, reduction for the web
    ("photo_td3_jpeg", "TD3", 13, 2.5, 0.02, "jpg", 72, 1.0),
    ("photo_td1_jpeg", "TD1", 18, -1.5, 0.035, "jpg", 88, 1.0),
    ("photo_td2_web", "TD2", 22, 1.0, 0.025, "png", 80, 0.55),
    ("photo_td3_web", "TD3", 26, -3.0, 0.03, "png", 85, 0.6),
]
OCRB_CAP = 0.707  # OCR-B's capital height in ems


def kind_photo(ps):
    for name, layout, cap, turn, persp, ext, quality, reduce in (PHOTOS[:1] if ps.quick else PHOTOS):
        rng, nrng = ps.rngs(name)
        dpi = cap / (OCRB_CAP * document_cards.ZONE_POINTS / 72.0)
        card = document_cards.make_card(ps.render, FACES, tx.person(rng), layout, dpi)
        rgb = phone_photo.card_colour(card, nrng)
        params = {"rotate": turn, "perspective": persp, "light_low": round(float(nrng.uniform(0.55, 0.75)), 2),
                  "focus": round(float(nrng.uniform(0.5, 0.9)), 2), "noise": 3.0,
                  "tint": [round(float(nrng.uniform(0.95, 1.05)), 3) for _ in range(3)]}
        img = Image.fromarray(phone_photo.photograph(rgb, nrng, params), "RGB")
        if reduce != 1.0:
            # A web picture: the phone's JPEG, reduced and saved again as PNG.
            import io
            buf = io.BytesIO()
            img.save(buf, "JPEG", quality=quality)
            img = Image.open(io.BytesIO(buf.getvalue())).convert("RGB")
            img = img.resize((round(img.size[0] * reduce), round(img.size[1] * reduce)), Image.LANCZOS)
        params.update({"layout": layout, "zone_cap_px": round(cap * reduce, 1), "jpeg_quality": quality,
                       "reduced": reduce})
        ps.add(name, img, card.truth, "ocrb", "photo", params, also=["dejavu"], mrz=[card.zone], ext=ext,
               quality=quality)


MAKERS = {k: globals()[f"kind_{k}"] for k in KINDS}


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    ap.add_argument("out")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"),
                    help="build folder holding tools/textpage/textpage and tools/fontbuild/fontbuild")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--kinds", default=",".join(KINDS))
    ap.add_argument("--quick", action="store_true", help="one small page a kind")
    args = ap.parse_args(argv)
    kinds = [k for k in args.kinds.split(",") if k]
    unknown = [k for k in kinds if k not in MAKERS]
    if unknown:
        ap.error(f"unknown kinds: {', '.join(unknown)} (known: {' '.join(KINDS)})")
    os.makedirs(args.out, exist_ok=True)
    ps = PageSet(args.out, args.build, args.seed, args.quick)
    started = time.time()
    for kind in kinds:
        t = time.time()
        MAKERS[kind](ps)
        print(f"{kind:<11} {sum(p['kind'] == kind for p in ps.pages):2d} pages {time.time() - t:6.1f} s", flush=True)
    manifest = {"seed": args.seed, "quick": args.quick, "pages": ps.pages}
    with open(os.path.join(args.out, "pages.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1)
    print(f"{len(ps.pages)} pages in {time.time() - started:.1f} s -> {os.path.join(args.out, 'pages.json')}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

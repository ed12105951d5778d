#!/usr/bin/env python3
"""Photographs of travel documents over wide ranges, read with ocrpage --mrz.

    photo_stress.py OUT [--count N] [--seed S] [--build BUILD] [--jobs J]

Each photograph draws its layout (TD1, TD2, TD3), the zone's capital height
(10-20 pixels once reduced), turn (-6 to 6 degrees), perspective, light,
focus, JPEG quality and reduction at random, then ocrpage reads it with
--mrz --json. Reports per photograph whether every check digit was valid
and whether the zone read equals the truth (written beside each picture as
NAME.txt), and the counts of both: the measure of how --mrz meets the
pictures users have.
"""
import argparse, io, json, os, random, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import document_cards  # noqa: E402
import make_hard_pages as mh  # noqa: E402
import page_texts as tx  # noqa: E402
import phone_photo  # noqa: E402


def make(ps, out, i, seed):
    rng = random.Random(f"{seed}:stress:{i}")
    nrng = np.random.default_rng([seed, 7919, i])
    layout = rng.choice(["TD1", "TD2", "TD3"])
    cap = rng.uniform(10, 20)
    reduce = rng.choice([1.0, 1.0, 0.8, 0.6])
    dpi = cap / reduce / (mh.OCRB_CAP * document_cards.ZONE_POINTS / 72.0)
    card = document_cards.make_card(ps.render, mh.FACES, tx.person(rng), layout, dpi)
    rgb = phone_photo.card_colour(card, nrng)
    params = {"rotate": rng.uniform(-6, 6), "perspective": rng.uniform(0.0, 0.05),
              "light_low": rng.uniform(0.45, 0.8), "focus": rng.uniform(0.4, 1.2), "noise": rng.uniform(2, 5),
              "tint": [rng.uniform(0.93, 1.07) for _ in range(3)]}
    img = Image.fromarray(phone_photo.photograph(rgb, nrng, params), "RGB")
    quality = rng.randint(55, 92)
    buf = io.BytesIO()
    img.save(buf, "JPEG", quality=quality)
    if reduce != 1.0:
        img = Image.open(io.BytesIO(buf.getvalue())).convert("RGB")
        img = img.resize((round(img.size[0] * reduce), round(img.size[1] * reduce)), Image.LANCZOS)
        buf = io.BytesIO()
        img.save(buf, "JPEG", quality=quality)
    path = os.path.join(out, f"stress_{i:03d}.jpg")
    with open(path, "wb") as f:
        f.write(buf.getvalue())
    with open(path[:-len(".jpg")] + ".txt", "w") as f:
        f.write("\n".join(card.zone) + "\n")
    params.update({"layout": layout, "cap_px": round(cap, 1), "quality": quality, "reduced": reduce})
    return path, card.zone, params


def read(ocrpage, path):
    js = path + ".json"
    r = subprocess.run([ocrpage, "--mrz", "-j", js, os.path.join(ROOT, "samples", "ocr-b.fnt"), path],
                       capture_output=True, text=True)
    try:
        with open(js) as f:
            return r.returncode, json.load(f)
    except (OSError, ValueError):
        return r.returncode, {}


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out")
    ap.add_argument("--count", type=int, default=30)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    ps = mh.PageSet(args.out, args.build, args.seed, False)
    made = [make(ps, args.out, i, args.seed) for i in range(args.count)]
    ocrpage = os.path.join(args.build, "tools", "ocrpage", "ocrpage")
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda m: read(ocrpage, m[0]), made))
    valid = equal = 0
    for (path, zone, params), (status, js) in zip(made, results):
        docs = js.get("documents", [])
        ok = any(d.get("valid") for d in docs)
        same = any(d.get("lines") == zone for d in docs)
        valid += ok
        equal += same
        print(f"{os.path.basename(path)} {params['layout']} cap {params['cap_px']:4.1f} turn {params['rotate']:5.1f} "
              f"persp {params['perspective']:.3f} focus {params['focus']:.2f} q {params['quality']} "
              f"reduced {params['reduced']}: {'valid' if ok else 'INVALID'}{'' if same else ' DIFFERS'}")
    print(f"{valid} of {len(made)} valid, {equal} equal to the truth")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

"""Pages set by textpage and worn the ways scanners, copiers and phones wear them.

Text is set bi-level at four times the page's resolution and reduced by
area averaging: that is the anti-aliased grey a scanner delivers, with the
glyph shapes of the project's own renderer. Every wear below works on grey
arrays (uint8 or float, 255 paper, 0 ink) with numpy and PIL and draws its
randomness from the generator it is given, so a seed gives the same page.
"""
import io
import os
import subprocess
import tempfile

import numpy as np
from PIL import Image, ImageFilter

OVERSAMPLE = 4


class Renderer:
    def __init__(self, textpage):
        self.textpage = textpage

    def ink(self, face, text, dpi=None, points=10.0, em_pixels=None, line_spacing=1.25):
        """Bi-level ink (True) of the text at OVERSAMPLE times dpi, or at an em of em_pixels."""
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as f:
            f.write(text if text.endswith("\n") else text + "\n")
            name = f.name
        try:
            size = (["--size", str(int(round(em_pixels * OVERSAMPLE)))] if em_pixels
                    else ["--dpi", str(int(round(dpi * OVERSAMPLE))), "--points", f"{points:g}"])
            args = [self.textpage] + size + ["--margin", str(2 * OVERSAMPLE),
                                             "--line-spacing", f"{line_spacing:g}", face, name, "-o", "-"]
            pbm = subprocess.run(args, capture_output=True, check=True).stdout
        finally:
            os.unlink(name)
        return ~np.array(Image.open(io.BytesIO(pbm)).convert("1"), dtype=bool)

    def grey(self, face, text, **kw):
        return area_reduce(self.ink(face, text, **kw))


def area_reduce(ink, factor=OVERSAMPLE):
    """Grey (uint8) of bi-level ink, each pixel the mean of a factor x factor block."""
    h, w = ink.shape
    hp, wp = -h % factor, -w % factor
    padded = np.pad(ink, ((0, hp), (0, wp)))
    blocks = padded.reshape(padded.shape[0] // factor, factor, padded.shape[1] // factor, factor)
    cover = blocks.sum(axis=(1, 3), dtype=np.uint16).astype(np.float32) / (factor * factor)
    return np.round(255.0 * (1.0 - cover)).astype(np.uint8)


def morph(ink, radius):
    """Ink grown (radius > 0) or thinned (radius < 0) by a square of that many pixels."""
    r = abs(radius)
    if r == 0:
        return ink
    grow = radius > 0
    src = ink if grow else ~ink
    out = src.copy()
    h, w = src.shape
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            if dy * dy + dx * dx > r * r + r:
                continue
            shifted = np.zeros_like(src)
            ys, yd = (slice(0, h - dy), slice(dy, h)) if dy >= 0 else (slice(-dy, h), slice(0, h + dy))
            xs, xd = (slice(0, w - dx), slice(dx, w)) if dx >= 0 else (slice(-dx, w), slice(0, w + dx))
            shifted[yd, xd] = src[ys, xs]
            out |= shifted
    return out if grow else ~out


def canvas(width, height, value=255):
    return np.full((height, width), value, dtype=np.uint8)


def place(page, block, top, left):
    """Block pasted as ink over the page (the darker of the two wins); clipped to the page."""
    h = min(block.shape[0], page.shape[0] - top)
    w = min(block.shape[1], page.shape[1] - left)
    if h <= 0 or w <= 0:
        raise ValueError("block outside the page")
    region = page[top:top + h, left:left + w]
    np.minimum(region, block[:h, :w], out=region)
    return page


def to_image(grey):
    return Image.fromarray(np.clip(np.round(grey), 0, 255).astype(np.uint8), "L")


def rotate(grey, degrees, fill=255):
    """Rotated about the page centre, bicubic, the corners filled with paper; the page grows to hold it."""
    img = to_image(grey).rotate(degrees, resample=Image.BICUBIC, expand=True, fillcolor=fill)
    return np.array(img)


def rotate_colour(rgb, degrees, fill):
    img = Image.fromarray(rgb, "RGB").rotate(degrees, resample=Image.BICUBIC, expand=True, fillcolor=fill)
    return np.array(img)


def scale(grey, factor):
    img = to_image(grey)
    w, h = img.size
    return np.array(img.resize((max(1, round(w * factor)), max(1, round(h * factor))), Image.BICUBIC))


def blur(grey, sigma):
    """Gaussian blur; PIL's radius is the kernel's standard deviation."""
    return np.array(to_image(grey).filter(ImageFilter.GaussianBlur(sigma)))


def ink_grey(grey, ink_level):
    """Paper stays 255, full ink becomes ink_level, the anti-aliased edges between."""
    g = grey.astype(np.float64)
    return ink_level + (255.0 - ink_level) * g / 255.0


def threshold(grey, level=128):
    return np.where(np.asarray(grey) < level, 0, 255).astype(np.uint8)


def salt_and_pepper(grey, fraction, rng):
    out = np.array(grey, dtype=np.uint8, copy=True)
    hit = rng.random(out.shape) < fraction
    black = rng.random(out.shape) < 0.5
    out[hit & black] = 0
    out[hit & ~black] = 255
    return out


def smooth_field(shape, rng, cells=6):
    """A smooth random field in [0, 1]: a coarse grid of random values, resized bicubic."""
    h, w = shape
    coarse = rng.random((cells, cells))
    img = Image.fromarray((coarse * 255).astype(np.uint8), "L").resize((w, h), Image.BICUBIC)
    return np.array(img, dtype=np.float64) / 255.0


def discs(shape, count, radius_range, rng):
    """A mask of count small discs, radii drawn from radius_range, anywhere on the page."""
    h, w = shape
    mask = np.zeros(shape, dtype=bool)
    for _ in range(count):
        r = rng.uniform(*radius_range)
        cy, cx = rng.uniform(0, h), rng.uniform(0, w)
        y0, y1 = max(0, int(cy - r - 1)), min(h, int(cy + r + 2))
        x0, x1 = max(0, int(cx - r - 1)), min(w, int(cx + r + 2))
        if y0 >= y1 or x0 >= x1:
            continue
        yy, xx = np.mgrid[y0:y1, x0:x1]
        mask[y0:y1, x0:x1] |= (yy + 0.5 - cy) ** 2 + (xx + 0.5 - cx) ** 2 <= r * r
    return mask


def photocopy(grey, rng, params):
    """One generation of a copier: toner spread, a slight scale and skew, a hard threshold
    that drifts across the platen, then toner specks and dropouts."""
    g = blur(grey, params["blur"])
    g = scale(g, params["scale"])
    g = rotate(g, params["skew"])
    drift = (smooth_field(g.shape, rng, 4) - 0.5) * 2.0 * params["threshold_drift"]
    bw = np.where(g.astype(np.float64) < params["threshold"] + drift, 0, 255).astype(np.uint8)
    area = bw.shape[0] * bw.shape[1] / 1e6
    bw[discs(bw.shape, int(params["specks_per_mpx"] * area), (0.6, 1.8), rng)] = 0
    bw[discs(bw.shape, int(params["dropouts_per_mpx"] * area), (0.5, 1.4), rng)] = 255
    return bw


def scan_background(shape, rng, base=246, texture=6.0, grain=3.0):
    """Paper as a grey scan sees it: a slow shading, a little fibre texture and sensor grain."""
    slow = smooth_field(shape, rng, 5) - 0.5
    fibre = blur(rng.normal(128, 40, shape), 1.2).astype(np.float64) - 128.0
    return base + 2.0 * texture * slow + 0.35 * fibre * texture / 10.0 + rng.normal(0, grain, shape)


def on_paper(grey, paper, ink_level):
    """Ink of a text page laid on a paper background: the darker grey of the text multiplies the paper."""
    cover = 1.0 - grey.astype(np.float64) / 255.0
    return paper * (1.0 - cover) + ink_level * cover


def save_grey(grey, path):
    to_image(grey).save(path)


def save_bilevel(grey, path):
    to_image(threshold(grey)).convert("1").save(path)

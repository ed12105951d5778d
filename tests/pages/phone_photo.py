"""A document card as a phone photographs it: colour print over a security
pattern, on a desk, a little turned and in perspective, lit unevenly.

The pattern is what makes such photographs hard: fine coloured sinusoidal
lines (guilloche) and gradients run behind and around the type, some as
dark as faint ink once the picture is grey.
"""
import numpy as np
from PIL import Image, ImageFilter

import document_cards
import page_render


def guilloche(shape, rng):
    """Coverage in [0, 1] of two crossing families of fine wavy lines and a rosette."""
    h, w = shape
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    period = rng.uniform(5.0, 8.0)
    wave = rng.uniform(0.1, 0.25) * h
    first = np.cos(2 * np.pi * (yy + wave * np.sin(2 * np.pi * xx / (0.6 * w) + rng.uniform(0, 6.3))) / period)
    second = np.cos(2 * np.pi * (xx + 0.15 * w * np.sin(2 * np.pi * yy / (0.9 * h) + rng.uniform(0, 6.3))
                                 + 0.1 * yy) / (period * 1.3))
    cy, cx = rng.uniform(0.3, 0.7) * h, rng.uniform(0.55, 0.85) * w
    r = np.hypot(yy - cy, xx - cx)
    theta = np.arctan2(yy - cy, xx - cx)
    rosette = np.cos(2 * np.pi * (r + 0.06 * h * np.sin(12 * theta)) / period) * (r < 0.45 * h)
    def lines(f, sharp):
        return np.clip((f - sharp) / (1 - sharp), 0, 1)
    return lines(first, 0.75), lines(second, 0.8), lines(rosette, 0.7)


def card_colour(card, rng, ink=(22, 24, 38), field_ink=(28, 40, 92)):
    """The printed card in RGB: tinted gradient stock, the pattern, a portrait, then the type."""
    w, h = card.size
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    t = (xx / w * 0.7 + yy / h * 0.3)[..., None]
    stock_a = np.array([rng.uniform(225, 245), rng.uniform(228, 244), rng.uniform(210, 232)])
    stock_b = np.array([rng.uniform(232, 250), rng.uniform(212, 232), rng.uniform(222, 242)])
    rgb = stock_a * (1 - t) + stock_b * t
    first, second, rosette = guilloche((h, w), rng)
    for cover, colour, alpha in ((first, (196, 96, 140), 0.55), (second, (70, 150, 160), 0.5),
                                 (rosette, (150, 120, 60), 0.45)):
        a = (cover * alpha)[..., None]
        rgb = rgb * (1 - a) + np.array(colour, dtype=np.float64) * a
    portrait = document_cards.portrait_layer(card, rng)
    rgb = rgb * (portrait[..., None] / 255.0)
    cover = (1.0 - card.text.astype(np.float64) / 255.0)[..., None]
    zone_rows = np.zeros((h, 1, 1))
    zone_rows[max(0, card.zone_top - 2):] = 1.0
    colour = np.array(ink, dtype=np.float64) * zone_rows + np.array(field_ink, dtype=np.float64) * (1 - zone_rows)
    rgb = rgb * (1 - cover) + colour * cover
    return rgb


def perspective_coefficients(source, target):
    """PIL's PERSPECTIVE data: maps each output corner (target) back to its source corner."""
    rows, rhs = [], []
    for (x, y), (u, v) in zip(target, source):
        rows.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        rows.append([0, 0, 0, x, y, 1, -v * x, -v * y])
        rhs += [u, v]
    return np.linalg.solve(np.array(rows, dtype=np.float64), np.array(rhs, dtype=np.float64))


def photograph(card_rgb, rng, params):
    """The card on a desk, turned by params["rotate"] degrees, its corners pulled by
    params["perspective"] (a fraction of the card), lit unevenly, a little out of focus."""
    h, w = card_rgb.shape[:2]
    margin = int(0.12 * max(w, h))
    W, H = w + 2 * margin, h + 2 * margin
    desk = np.array([rng.uniform(90, 140), rng.uniform(75, 110), rng.uniform(55, 85)])
    desk_img = desk * (0.8 + 0.4 * page_render.smooth_field((H, W), rng, 4))[..., None] \
        + rng.normal(0, 6, (H, W, 1))
    angle = np.deg2rad(params["rotate"])
    c, s = np.cos(angle), np.sin(angle)
    cx, cy = W / 2, H / 2
    corners = [(0, 0), (w, 0), (w, h), (0, h)]
    target = []
    for x, y in corners:
        dx, dy = x - w / 2, y - h / 2
        jx, jy = rng.uniform(-1, 1) * params["perspective"] * w, rng.uniform(-1, 1) * params["perspective"] * h
        target.append((cx + c * dx - s * dy + jx, cy + s * dx + c * dy + jy))
    coeffs = perspective_coefficients(corners, target)
    card_img = Image.fromarray(np.clip(card_rgb, 0, 255).astype(np.uint8), "RGB")
    warped = card_img.transform((W, H), Image.PERSPECTIVE, tuple(coeffs), Image.BICUBIC)
    mask = Image.new("L", (w, h), 255).transform((W, H), Image.PERSPECTIVE, tuple(coeffs), Image.BILINEAR)
    m = (np.array(mask, dtype=np.float64) / 255.0)[..., None]
    img = np.array(warped, dtype=np.float64) * m + desk_img * (1 - m)
    light = params["light_low"] + (1.05 - params["light_low"]) * page_render.smooth_field((H, W), rng, 3)
    yy, xx = np.mgrid[0:H, 0:W]
    vignette = 1.0 - 0.25 * (((xx - W / 2) / W) ** 2 + ((yy - H / 2) / H) ** 2)
    img = img * (light * vignette)[..., None] * np.array(params["tint"])
    img = np.clip(img, 0, 255).astype(np.uint8)
    out = Image.fromarray(img, "RGB").filter(ImageFilter.GaussianBlur(params["focus"]))
    arr = np.array(out, dtype=np.float64) + rng.normal(0, params["noise"], (H, W, 3))
    return np.clip(arr, 0, 255).astype(np.uint8)

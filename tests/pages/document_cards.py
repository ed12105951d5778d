"""Travel documents laid out as cards: printed fields beside a portrait, the zone at the foot.

A card is drawn at a given resolution as grey layers (the text, the
portrait, the card's size), so a scan can lay it on paper and a photograph
can print it over a security pattern. The text is the truth in reading
order: the printed fields from the top, then the zone lines.
"""
import numpy as np

import page_texts

# Card sizes in millimetres, the zone's type size in points (OCR-B at 10
# points has the zone's pitch of 2.54 mm), the fields' type size.
CARDS = {"TD1": (85.6, 54.0, 6.5), "TD2": (105.0, 74.0, 7.5), "TD3": (125.0, 88.0, 8.0)}
ZONE_POINTS = 10.0
MONO_ADVANCE = 0.602  # DejaVu Sans Mono's advance in ems


class Card:
    def __init__(self, size, text, portrait, fields, zone, zone_top):
        self.zone_top = zone_top  # first pixel row of the zone
        self.size = size          # (width, height) in pixels
        self.text = text          # grey layer of all the type
        self.portrait = portrait  # (top, left, height, width) of the portrait
        self.fields = fields      # the printed lines
        self.zone = zone          # the zone lines

    @property
    def truth(self):
        return self.fields + self.zone


def make_card(renderer, faces, person, layout, dpi):
    """The card of a person's document of the given layout at dpi."""
    width_mm, height_mm, field_points = CARDS[layout]
    px = dpi / 25.4
    w, h = int(round(width_mm * px)), int(round(height_mm * px))
    text = np.full((h, w), 255, dtype=np.uint8)

    zone = page_texts.zone(person, layout)
    zone_grey = renderer.grey(faces["ocrb"], "\n".join(zone), dpi=dpi, points=ZONE_POINTS, line_spacing=1.45)
    zone_top = h - int(round(3.0 * px)) - zone_grey.shape[0]
    zone_left = max(0, (w - zone_grey.shape[1]) // 2)

    portrait_w = int(round(width_mm * 0.26 * px))
    portrait_h = int(round(portrait_w * 1.28))
    portrait = (int(round(7.0 * px)), int(round(4.0 * px)), portrait_h, portrait_w)

    field_left = portrait[1] + portrait_w + int(round(3.0 * px))
    advance_mm = MONO_ADVANCE * field_points / 72.0 * 25.4
    chars = int((w - field_left - 3.0 * px) / px / advance_mm) - 1
    fields = page_texts.visual_zone(person, layout, chars)
    while True:
        fields_grey = renderer.grey(faces["dejavu"], "\n".join(fields), dpi=dpi, points=field_points)
        if int(round(3.0 * px)) + fields_grey.shape[0] < zone_top or len(fields) <= 3:
            break
        fields = fields[:-1]
    _paste(text, fields_grey, int(round(3.0 * px)), field_left)
    _paste(text, zone_grey, zone_top, zone_left)
    return Card((w, h), text, portrait, fields, zone, zone_top)


def portrait_layer(card, rng, background=214.0, figure=168.0):
    """A light portrait: a head and shoulders, lighter than any ink so it stays picture."""
    w, h = card.size
    layer = np.full((h, w), 255.0)
    top, left, ph, pw = card.portrait
    layer[top:top + ph, left:left + pw] = background + rng.normal(0, 4, (ph, pw))
    yy, xx = np.mgrid[0:ph, 0:pw]
    head = ((xx - pw / 2) / (pw * 0.24)) ** 2 + ((yy - ph * 0.38) / (ph * 0.22)) ** 2 <= 1.0
    body = ((xx - pw / 2) / (pw * 0.46)) ** 2 + ((yy - ph * 1.02) / (ph * 0.38)) ** 2 <= 1.0
    region = layer[top:top + ph, left:left + pw]
    region[head | body] = figure + rng.normal(0, 5, (ph, pw))[head | body]
    return layer


def _paste(page, block, top, left):
    h = min(block.shape[0], page.shape[0] - top)
    w = min(block.shape[1], page.shape[1] - left)
    region = page[top:top + h, left:left + w]
    np.minimum(region, block[:h, :w], out=region)

"""Other foundries' cuts of OCR-B, made from Debian's face by editing its outlines.

Readers meet OCR-B from many sources; the cuts differ most in the filler
"<", which some draw flatter or wider, in the overall width, in the stroke
weight, and in how tall the figures and the capitals stand. Outlines are
redrawn through fontTools pens, so the result is a plain OpenType file
that textpage sets like any other face.
"""
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont


def _redraw(font, glyph_name, transform, advance):
    top = font["CFF "].cff.topDictIndex[0]
    charstrings = top.CharStrings
    old = charstrings[glyph_name]
    nominal = getattr(old.private, "nominalWidthX", 0)
    pen = T2CharStringPen(advance - nominal, font.getGlyphSet())
    font.getGlyphSet()[glyph_name].draw(TransformPen(pen, transform))
    new = pen.getCharString(private=old.private, globalSubrs=old.globalSubrs)
    charstrings[glyph_name] = new


def _centre(glyphs, name):
    bounds = BoundsPen(glyphs)
    glyphs[name].draw(bounds)
    if not bounds.bounds:
        return None
    x0, y0, x1, y1 = bounds.bounds
    return (x0 + x1) / 2.0, (y0 + y1) / 2.0


def make_cut(source, target, chevron_height=1.0, width=1.0, chevron_width=1.0, digit_height=1.0,
             capital_height=1.0):
    """Writes an OpenType cut of source: the "<" scaled about its centre by chevron_height
    (vertically) and chevron_width (across, within its advance), the digits and the capitals
    scaled vertically about the baseline by digit_height and capital_height (another
    x-height to cap-height to figure-height ratio), every glyph and advance scaled
    horizontally by width."""
    font = TTFont(source, recalcTimestamp=False)
    hmtx = font["hmtx"]
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    less = cmap[ord("<")]
    heights = {}
    for code in range(ord("0"), ord("9") + 1):
        if code in cmap and digit_height != 1.0:
            heights[cmap[code]] = digit_height
    for code in range(ord("A"), ord("Z") + 1):
        if code in cmap and capital_height != 1.0:
            heights[cmap[code]] = capital_height
    names = font.getGlyphOrder() if width != 1.0 else sorted({less, *heights})
    for name in names:
        advance, lsb = hmtx[name]
        sx, sy, dx, dy = width, heights.get(name, 1.0), 0.0, 0.0
        if name == less and (chevron_height != 1.0 or chevron_width != 1.0):
            centre = _centre(glyphs, name)
            if centre:
                sx, sy = width * chevron_width, chevron_height
                dx, dy = centre[0] * (width - sx), centre[1] * (1.0 - chevron_height)
        if sx == 1.0 and sy == 1.0 and dx == 0.0 and dy == 0.0:
            continue
        new_advance = round(advance * width)
        _redraw(font, name, (sx, 0, 0, sy, dx, dy), new_advance)
        hmtx[name] = (new_advance, round(lsb * sx + dx))
    if width != 1.0:
        font["hhea"].advanceWidthMax = max(a for a, _ in hmtx.metrics.values())
        font["OS/2"].xAvgCharWidth = round(font["OS/2"].xAvgCharWidth * width)
    font.save(target)

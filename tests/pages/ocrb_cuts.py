"""Other foundries' cuts of OCR-B, made from Debian's face by editing its outlines.

Readers meet OCR-B from many sources; the cuts differ most in the filler
"<", which some draw flatter, and in the overall width. Outlines are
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


def make_cut(source, target, chevron_height=1.0, width=1.0):
    """Writes an OpenType cut of source: the "<" scaled vertically about its centre by
    chevron_height, every glyph and advance scaled horizontally by width."""
    font = TTFont(source, recalcTimestamp=False)
    hmtx = font["hmtx"]
    glyphs = font.getGlyphSet()
    less = font.getBestCmap()[ord("<")]
    names = font.getGlyphOrder() if width != 1.0 else [less]
    for name in names:
        advance, lsb = hmtx[name]
        sy, dy = 1.0, 0.0
        if name == less and chevron_height != 1.0:
            bounds = BoundsPen(glyphs)
            glyphs[name].draw(bounds)
            if bounds.bounds:
                centre = (bounds.bounds[1] + bounds.bounds[3]) / 2.0
                sy, dy = chevron_height, centre * (1.0 - chevron_height)
        new_advance = round(advance * width)
        _redraw(font, name, (width, 0, 0, sy, 0, dy), new_advance)
        hmtx[name] = (new_advance, round(lsb * width))
    if width != 1.0:
        font["hhea"].advanceWidthMax = max(a for a, _ in hmtx.metrics.values())
        font["OS/2"].xAvgCharWidth = round(font["OS/2"].xAvgCharWidth * width)
    font.save(target)

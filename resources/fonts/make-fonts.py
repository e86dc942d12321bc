#!/usr/bin/python3
"""Builds the three font files that the program compiles in.

  fn.ttf  family "kvfont", regular (400): Noto Sans Arabic Regular with the
          Latin letters of Noto Sans Regular merged in.
  fb.ttf  family "kvfont", bold (700): the same from the Bold faces, plus five
          icon glyphs in the private-use area (see ICONS below).
  ft.ttf  family "Roboto", thin (usWeightClass 250): Roboto Thin.

Sources are the Debian packages fonts-noto-core (OFL-1.1) and
fonts-roboto-unhinted (Apache-2.0); needs python3-fonttools. Run from any
folder: the files are written next to this script. The committed .ttf files
are what the build uses; run this only to change them.
"""
import math
import os
import sys
import tempfile

from fontTools import subset
from fontTools.merge import Merger
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

NOTO = "/usr/share/fonts/truetype/noto"
ROBOTO = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Thin.ttf"
OUT = os.path.dirname(os.path.abspath(__file__))

# Latin taken from Noto Sans: ASCII, Latin-1, general punctuation, euro, trademark.
LATIN = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + list(range(0x2010, 0x2028)) + \
    list(range(0x2030, 0x203B)) + [0x20AC, 0x2122, 0x2212]


def strip(path, unicodes, keep_all):
    """Subsets a font without hinting so that two sources merge cleanly."""
    opts = subset.Options()
    opts.hinting = False
    opts.layout_features = ["*"]
    opts.name_IDs = ["*"]
    opts.name_languages = ["*"]
    opts.notdef_outline = True
    opts.glyph_names = True
    opts.drop_tables += ["DSIG"]
    font = subset.load_font(path, opts)
    sub = subset.Subsetter(opts)
    if keep_all:
        sub.populate(glyphs=font.getGlyphOrder())
    else:
        sub.populate(unicodes=unicodes)
    sub.subset(font)
    tmp = tempfile.NamedTemporaryFile(suffix=".ttf", delete=False)
    tmp.close()
    font.save(tmp.name)
    return tmp.name


def rename(font, family, style, full, postscript, typo=None):
    name = font["name"]
    for rec in list(name.names):
        if rec.nameID in (1, 2, 3, 4, 6, 16, 17, 21, 22, 25):
            name.removeNames(nameID=rec.nameID)
    version = font["head"].fontRevision
    values = {1: family, 2: style, 3: "%.3f;QRVL;%s" % (version, postscript), 4: full, 6: postscript}
    if typo:
        values[16], values[17] = typo
    for nid, text in values.items():
        name.setName(text, nid, 3, 1, 0x409)
        name.setName(text, nid, 1, 0, 0)


# ---- icon glyphs -----------------------------------------------------------
# Font units: em 1000, icons drawn in the box x 80..920, y -60..780.

def area(pts):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1])) / 2


def contour(pen, pts, outer=True):
    """Adds a closed polygon; outer contours run clockwise, holes anticlockwise."""
    pts = [(round(x), round(y)) for x, y in pts]
    if (area(pts) < 0) != outer:
        pts.reverse()
    pen.moveTo(pts[0])
    for p in pts[1:]:
        pen.lineTo(p)
    pen.closePath()


def circle(cx, cy, r, n=64, a0=0.0, a1=360.0):
    steps = max(2, int(n * abs(a1 - a0) / 360))
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def ring(pen, cx, cy, r, w):
    contour(pen, circle(cx, cy, r)[:-1], True)
    contour(pen, circle(cx, cy, r - w)[:-1], False)


def arc(pen, cx, cy, r, w, a0, a1):
    """A thick arc between the angles a0 and a1 (degrees, anticlockwise)."""
    outer = circle(cx, cy, r, a0=a0, a1=a1)
    inner = circle(cx, cy, r - w, a0=a0, a1=a1)
    contour(pen, outer + inner[::-1], True)


def bar(pen, x0, y0, x1, y1, w):
    """A straight stroke of width w with square ends from (x0,y0) to (x1,y1)."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * w / 2, dx / length * w / 2
    ex, ey = dx / length * w / 2, dy / length * w / 2
    contour(pen, [(x0 - ex + nx, y0 - ey + ny), (x1 + ex + nx, y1 + ey + ny),
                  (x1 + ex - nx, y1 + ey - ny), (x0 - ex - nx, y0 - ey - ny)], True)


def rect(pen, x0, y0, x1, y1, outer=True):
    contour(pen, [(x0, y0), (x0, y1), (x1, y1), (x1, y0)], outer)


def icon_clock(pen):
    ring(pen, 500, 360, 400, 90)
    bar(pen, 500, 360, 500, 610, 80)
    bar(pen, 500, 360, 660, 260, 80)


def icon_lock(pen):
    arc(pen, 500, 420, 250, 90, 0, 180)
    rect(pen, 250, 300, 340, 420)
    rect(pen, 660, 300, 750, 420)
    rect(pen, 150, -60, 850, 330)
    # keyhole: one hole made of a round head and a slot below it
    contour(pen, circle(500, 170, 70, a0=-65, a1=245) + [(470, 20), (530, 20)], False)


def icon_target(pen):
    ring(pen, 500, 360, 420, 80)
    ring(pen, 500, 360, 260, 80)
    contour(pen, circle(500, 360, 100)[:-1], True)


def icon_retake(pen):
    arc(pen, 500, 360, 400, 95, 60, 340)
    # arrow head at the open end of the arc (60 degrees), pointing into the gap
    a = math.radians(60)
    mx, my = 500 + 352 * math.cos(a), 360 + 352 * math.sin(a)
    tx, ty = math.sin(a), -math.cos(a)       # tangent, clockwise: into the gap
    nx, ny = math.cos(a), math.sin(a)        # outward normal
    contour(pen, [(mx + nx * 170 - tx * 40, my + ny * 170 - ty * 40),
                  (mx - nx * 170 - tx * 40, my - ny * 170 - ty * 40),
                  (mx + tx * 190, my + ty * 190)], True)


def icon_check(pen):
    ring(pen, 500, 360, 420, 80)
    bar(pen, 290, 370, 440, 220, 95)
    bar(pen, 440, 220, 720, 520, 95)


ICONS = [(0xE000, "icon.time", icon_clock), (0xE001, "icon.lock", icon_lock),
         (0xE002, "icon.target", icon_target), (0xE003, "icon.retake", icon_retake),
         (0xE004, "icon.passed", icon_check)]


def add_icons(font):
    order = font.getGlyphOrder()
    glyf, hmtx = font["glyf"], font["hmtx"]
    for code, name, draw in ICONS:
        pen = TTGlyphPen(None)
        draw(pen)
        glyph = pen.glyph()
        glyph.recalcBounds(glyf)
        order.append(name)
        glyf.glyphs[name] = glyph
        hmtx.metrics[name] = (1000, glyph.xMin)
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap[code] = name
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    if "post" in font and font["post"].formatType == 2.0:
        font["post"].extraNames = []
        font["post"].mapping = {}
    os2 = font["OS/2"]
    os2.usFirstCharIndex = min(font.getBestCmap())
    os2.usLastCharIndex = min(0xFFFF, max(font.getBestCmap()))


def kvfont(weight, style, out, icons):
    arabic = strip(os.path.join(NOTO, "NotoSansArabic-%s.ttf" % style), None, True)
    latin = strip(os.path.join(NOTO, "NotoSans-%s.ttf" % style), LATIN, False)
    font = Merger().merge([arabic, latin])
    os.unlink(arabic)
    os.unlink(latin)
    for tag in ("hdmx", "LTSH", "VDMX"):
        if tag in font:
            del font[tag]
    rename(font, "kvfont", style, "kvfont" + ("" if style == "Regular" else " " + style), "kvfont-" + style)
    font["OS/2"].usWeightClass = weight
    if icons:
        add_icons(font)
    font["OS/2"].recalcUnicodeRanges(font)
    font.save(os.path.join(OUT, out))


def roboto_thin(out):
    font = TTFont(ROBOTO)
    rename(font, "Roboto", "Thin", "Roboto Thin", "Roboto-Thin", typo=("Roboto", "Thin"))
    assert font["OS/2"].usWeightClass == 250
    font.save(os.path.join(OUT, out))


def main():
    kvfont(400, "Regular", "fn.ttf", False)
    kvfont(700, "Bold", "fb.ttf", True)
    roboto_thin("ft.ttf")
    return 0


if __name__ == "__main__":
    sys.exit(main())

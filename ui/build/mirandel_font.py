#!/usr/bin/env python3
"""Makes the icon font "Mirandel" of vantrel-client's pages from the Codicon font, with fontTools.

    mirandel_font.py CODICON_TTF CODICON_CSV OUT_DIR

Writes Mirandel.ttf (TrueType outlines), Mirandel.otf (CFF outlines), Mirandel.woff and
Mirandel.woff2 (the TrueType font, wrapped), and glyphs.json, the glyph classes in code point
order: [{"name": "account", "code": "e900"}, ...].

- Every Codicon glyph moves to the private-use block from U+E900 on, in the order of its old code
  point; each of its names is a class of it.
- The logo glyph "vantrel" (the product mark, an outline drawn in the text colour) is U+EFCE.
- Nine product-mark glyphs for the splash carousel, "mark-<name>", are U+F001 to U+F009: colour
  glyphs (COLR version 0) whose one layer is the Codicon outline in white (CPAL); the eighth,
  "mark-terminal-linux", is drawn one and a half times as wide as the others. A renderer without
  colour fonts draws the same outline in the text colour.
"""

import csv
import json
import logging
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.colorLib.builder import buildCOLR, buildCPAL

FAMILY = "Mirandel"
FIRST_CLASS = 0xE900
LOGO = ("vantrel", 0xEFCE)
MARKS_FROM = 0xF001
MARKS_TO = 0xF019
# The carousel's glyphs, in the splash page's order; the eighth is the wide one.
MARKS = ["github", "azure", "azure-devops", "python", "ruby", "terminal-debian", "terminal-ubuntu",
         "terminal-linux", "vscode"]
WIDE_MARK = 7
WIDE_FACTOR = 1.5
WHITE = (1.0, 1.0, 1.0, 1.0)
# The product mark of src/main/ProductMark.tsx on its 24-unit grid (y downwards).
PRODUCT_MARK = [(2, 4), (7.2, 4), (12, 15.4), (16.8, 4), (22, 4), (14.4, 20), (9.6, 20)]


def read_classes(csv_path):
    """name -> old code point, from the Codicon table ("short_name,character,unicode")."""
    names = {}
    with open(csv_path, encoding="utf-8") as table:
        for row in csv.reader(table):
            if len(row) < 2 or row[0] == "short_name":
                continue
            code = row[-1].strip()
            if row[0] and 4 <= len(code) <= 5 and all(c in "0123456789abcdefABCDEF" for c in code):
                names[row[0].strip()] = int(code, 16)
    return names


def draw_logo(pen, em, descent):
    """The product mark, filling the em square from the descender up."""
    scale = em / 24.0
    points = [(x * scale, (24 - y) * scale + descent) for x, y in PRODUCT_MARK]
    pen.moveTo(points[0])
    for point in points[1:]:
        pen.lineTo(point)
    pen.closePath()


def main(ttf_path, csv_path, out_dir):
    # The Codicon font's post table carries a few bytes more than fontTools expects: not ours.
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    source = TTFont(ttf_path)
    em = source["head"].unitsPerEm
    descent = source["hhea"].descent
    ascent = source["hhea"].ascent
    source_cmap = source.getBestCmap()
    source_glyphs = source.getGlyphSet()
    names = read_classes(csv_path)

    # Each Codicon glyph once, in the order of its old code point.
    old_codes = sorted({code for code in names.values() if code in source_cmap})
    if len(old_codes) < 100:
        sys.exit("the Codicon table lists too few glyphs; has its format changed?")
    new_code = {old: FIRST_CLASS + i for i, old in enumerate(old_codes)}
    if FIRST_CLASS + len(old_codes) > LOGO[1]:
        sys.exit("too many Codicon glyphs for the block below the logo glyph")

    # (glyph name, draw(pen), advance width, code point)
    glyphs = [(".notdef", lambda pen: None, em, None)]
    for old in old_codes:
        source_name = source_cmap[old]
        glyphs.append(("uni%04X" % new_code[old], lambda pen, n=source_name: source_glyphs[n].draw(pen),
                       source_glyphs[source_name].width, new_code[old]))
    glyphs.append((LOGO[0], lambda pen: draw_logo(pen, em, descent), em, LOGO[1]))
    colour_layers = {}
    for i, mark in enumerate(MARKS):
        source_name = source_cmap[names[mark]]
        factor = WIDE_FACTOR if i == WIDE_MARK else 1.0
        width = round(source_glyphs[source_name].width * factor)
        draw = (lambda pen, n=source_name, f=factor:
                source_glyphs[n].draw(TransformPen(pen, (f, 0, 0, 1, 0, 0))))
        base, layer = "mark-" + mark, "mark-" + mark + ".white"
        code = MARKS_FROM + i
        assert code <= MARKS_TO
        glyphs.append((base, draw, width, code))
        glyphs.append((layer, draw, width, None))
        colour_layers[base] = [(layer, 0)]

    order = [name for name, _, _, _ in glyphs]
    cmap = {code: name for name, _, _, code in glyphs if code is not None}
    metrics = {}
    for name, draw, width, _ in glyphs:
        metrics[name] = (width, 0)

    def build(flavour):
        builder = FontBuilder(em, isTTF=flavour == "ttf")
        builder.setupGlyphOrder(order)
        builder.setupCharacterMap(cmap)
        if flavour == "ttf":
            outlines = {}
            for name, draw, width, _ in glyphs:
                pen = TTGlyphPen(None)
                draw(pen)
                outlines[name] = pen.glyph()
            builder.setupGlyf(outlines)
        else:
            charstrings = {}
            for name, draw, width, _ in glyphs:
                pen = T2CharStringPen(width, None)
                draw(pen)
                charstrings[name] = pen.getCharString()
            builder.setupCFF(FAMILY + "-Regular", {"FullName": FAMILY}, charstrings, {})
        lsb = {}
        for name, (width, _) in metrics.items():
            if flavour == "ttf":
                table = builder.font["glyf"]
                glyph = table[name]
                glyph.recalcBounds(table)
                lsb[name] = (width, getattr(glyph, "xMin", 0))
            else:
                bounds = builder.font["CFF "].cff.topDictIndex[0].CharStrings[name].calcBounds(None)
                lsb[name] = (width, round(bounds[0]) if bounds else 0)
        builder.setupHorizontalMetrics(lsb)
        builder.setupHorizontalHeader(ascent=ascent, descent=descent)
        builder.setupNameTable({"familyName": FAMILY, "styleName": "Regular",
                                "uniqueFontIdentifier": FAMILY + "-Regular", "fullName": FAMILY,
                                "psName": FAMILY + "-Regular", "version": "Version 1.0"})
        builder.setupOS2(sTypoAscender=ascent, sTypoDescender=descent, usWinAscent=ascent,
                         usWinDescent=-descent)
        builder.setupPost()
        builder.font["COLR"] = buildCOLR(colour_layers)
        builder.font["CPAL"] = buildCPAL([[WHITE]])
        return builder.font

    os.makedirs(out_dir, exist_ok=True)
    ttf = build("ttf")
    ttf.save(os.path.join(out_dir, FAMILY + ".ttf"))
    build("otf").save(os.path.join(out_dir, FAMILY + ".otf"))
    for flavour in ("woff", "woff2"):
        wrapped = TTFont(os.path.join(out_dir, FAMILY + ".ttf"))
        wrapped.flavor = flavour
        wrapped.save(os.path.join(out_dir, FAMILY + "." + flavour))

    classes = [{"name": name, "code": "%04x" % new_code[old]} for name, old in names.items() if old in new_code]
    classes.append({"name": LOGO[0], "code": "%04x" % LOGO[1]})
    classes += [{"name": "mark-" + mark, "code": "%04x" % (MARKS_FROM + i)} for i, mark in enumerate(MARKS)]
    classes.sort(key=lambda c: (c["code"], c["name"]))
    with open(os.path.join(out_dir, "glyphs.json"), "w", encoding="utf-8") as out:
        json.dump(classes, out)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])

#!/usr/bin/env python3
"""Builds the program's symbol font and the special-character file from one glyph list.

    make_axis_font.py GLYPHS SPECIAL DEJAVU OUT_FONT OUT_TXT

GLYPHS is data/fonts/axis-glyphs.txt (see its header), SPECIAL the general categories of the
special-character file (data/fonts/symbol-characters.txt), DEJAVU the DejaVu Sans font whose
digits and letters are drawn inside the frames. OUT_FONT gets the TrueType font "Lumora Axis";
OUT_TXT the special-character file (UTF-8): the general categories, then one category per table
of the list, named by its name followed by ";; " and its four header characters. Both are
written under a new name and replace the old file only when complete. A fault in the list stops
the build with "file:line: message".
"""

import math
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

EM = 1000
ASCENT = 880
DESCENT = 120
ADVANCE = 1000
CENTER = (500, 380)
OUTER = 450      # circle radius, outside of the line
STROKE = 48
BOX_HALF = 440   # half the side of the box, outside of the line


def fail(path, line, message):
    sys.stderr.write("%s:%d: %s\n" % (path, line, message))
    sys.exit(1)


def read_list(path):
    tables = []  # (name, title, headers [(cp, frame, inner)], entries [(cp, frame, inner)])
    seen = {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("table "):
                parts = line.split(" ", 2)
                if len(parts) != 3:
                    fail(path, number, "a table line needs a name and a title")
                tables.append((parts[1], parts[2], [], []))
                continue
            fields = line.split("\t")
            if len(fields) != 4 or not tables:
                fail(path, number, "expected: code point, header|entry, frame, inner text")
            code, kind, frame, inner = fields
            if not code.startswith("U+"):
                fail(path, number, "a code point is written U+XXXX")
            try:
                cp = int(code[2:], 16)
            except ValueError:
                fail(path, number, "bad code point " + code)
            if not 0x20 <= cp <= 0xFFFF or 0xD800 <= cp <= 0xDFFF:
                fail(path, number, "code points must be single UTF-16 units")
            if frame not in ("unicode", "circle", "box") or kind not in ("header", "entry"):
                fail(path, number, "unknown kind or frame")
            if frame != "unicode" and not (0xE000 <= cp <= 0xF8FF):
                fail(path, number, "glyphs of our font must be private-use code points")
            if frame != "unicode":
                if cp in seen and seen[cp] != (frame, inner):
                    fail(path, number, "%s is listed twice with different glyphs" % code)
                seen[cp] = (frame, inner)
            (tables[-1][2] if kind == "header" else tables[-1][3]).append((cp, frame, inner))
    for name, _title, headers, entries in tables:
        if len(headers) != 4 or not entries:
            fail(path, 0, "table %s needs four header characters and entries" % name)
    return tables, seen


def circle(pen, cx, cy, r, clockwise):
    # Eight quadratic arcs; the off-curve point of a 45 degree arc lies at r / cos(22.5).
    steps = 8
    sign = -1 if clockwise else 1
    far = r / math.cos(math.pi / steps)
    pen.moveTo((round(cx + r), cy))
    for i in range(steps):
        a_mid = sign * (i + 0.5) * 2 * math.pi / steps
        a_end = sign * (i + 1) * 2 * math.pi / steps
        pen.qCurveTo((round(cx + far * math.cos(a_mid)), round(cy + far * math.sin(a_mid))),
                     (round(cx + r * math.cos(a_end)), round(cy + r * math.sin(a_end))))
    pen.closePath()


def square(pen, cx, cy, half, clockwise):
    pts = [(cx - half, cy - half), (cx - half, cy + half), (cx + half, cy + half), (cx + half, cy - half)]
    if not clockwise:
        pts.reverse()
    pen.moveTo(pts[0])
    for p in pts[1:]:
        pen.lineTo(p)
    pen.closePath()


def draw_glyph(frame, inner, source):
    pen = TTGlyphPen(None)
    cx, cy = CENTER
    if frame == "circle":
        circle(pen, cx, cy, OUTER, True)
        circle(pen, cx, cy, OUTER - STROKE, False)
        room_w, room_h = 2 * (OUTER - STROKE) * 0.80, (OUTER - STROKE) * 1.05
    else:
        square(pen, cx, cy, BOX_HALF, True)
        square(pen, cx, cy, BOX_HALF - STROKE, False)
        room_w, room_h = 2 * (BOX_HALF - STROKE) * 0.80, (BOX_HALF - STROKE) * 1.15
    glyph_set, cmap, units, cap = source
    names = []
    for ch in inner:
        name = cmap.get(ord(ch))
        if name is None:
            raise ValueError("DejaVu Sans has no glyph for %r" % ch)
        names.append(name)
    width = sum(glyph_set[n].width for n in names)
    scale = min(room_w / width, room_h / cap)
    # Narrow the characters of long texts rather than shrinking them below legibility.
    x_scale = scale
    y_scale = min(scale * 1.35, room_h / cap) if len(inner) >= 3 else scale
    x = cx - width * x_scale / 2
    y = cy - cap * y_scale / 2
    for n in names:
        glyph_set[n].draw(TransformPen(pen, (x_scale, 0, 0, y_scale, x, y)))
        x += glyph_set[n].width * x_scale
    return pen.glyph()


def build_font(glyphs, dejavu, out_font):
    source_font = TTFont(dejavu)
    units = source_font["head"].unitsPerEm
    glyph_set = source_font.getGlyphSet()
    cmap = source_font.getBestCmap()
    cap = getattr(source_font["OS/2"], "sCapHeight", 0) or units * 0.73
    source = (glyph_set, cmap, units, cap)

    order = [".notdef"]
    char_map = {}
    table = {".notdef": TTGlyphPen(None).glyph()}
    for cp in sorted(glyphs):
        frame, inner = glyphs[cp]
        name = "uni%04X" % cp
        order.append(name)
        char_map[cp] = name
        table[name] = draw_glyph(frame, inner, source)

    fb = FontBuilder(EM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(char_map)
    fb.setupGlyf(table)
    glyf = fb.font["glyf"]
    metrics = {}
    for name in order:
        g = glyf[name]
        g.recalcBounds(glyf)
        metrics[name] = (ADVANCE if name != ".notdef" else 500, getattr(g, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    fb.setupNameTable({"familyName": "Lumora Axis", "styleName": "Regular",
                       "uniqueFontIdentifier": "Lumora Axis Regular",
                       "fullName": "Lumora Axis", "psName": "LumoraAxis-Regular",
                       "version": "Version 1.000"})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, usWinAscent=ASCENT,
                usWinDescent=DESCENT, fsType=0, achVendID="LMRA")
    fb.setupPost()
    tmp = out_font + ".new"
    fb.save(tmp)
    os.replace(tmp, out_font)


def write_special(tables, special, out_txt):
    with open(special, encoding="utf-8") as f:
        text = f.read()
    if not text.endswith("\n"):
        text += "\n"
    lines = [text.rstrip("\n")]
    for _name, title, headers, entries in tables:
        lines.append("%s;; %s" % (title, "".join(chr(cp) for cp, _f, _i in headers)))
        chars = [chr(cp) for cp, _f, _i in entries]
        for i in range(0, len(chars), 26):
            lines.append("".join(chars[i:i + 26]))
    tmp = out_txt + ".new"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, out_txt)


def main():
    if len(sys.argv) != 6:
        sys.stderr.write(__doc__)
        return 2
    glyph_list, special, dejavu, out_font, out_txt = sys.argv[1:]
    tables, glyphs = read_list(glyph_list)
    build_font(glyphs, dejavu, out_font)
    write_special(tables, special, out_txt)
    return 0


if __name__ == "__main__":
    sys.exit(main())

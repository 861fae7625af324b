#!/usr/bin/env python3
"""Draws every picture of the transmitter as SVG.

    draw_media.py OUTDIR

writes OUTDIR/<name>.svg for each picture and OUTDIR/pictures.txt, one line
per picture: svg name, pixel width, pixel height, target path under the
file-system root (or "-" for the USB logo, which is compiled in), layout
(rgb565, argb1555 or rle), the matte colour that half-transparent edges
are blended into (the colour the picture will stand on) and "dither" for
large pictures with smooth gradients ("-" otherwise).  regenerate.sh
renders them with rsvg-convert and converts them with png2bmp.

Sheets that stack a normal and a pressed picture are drawn twice, the
pressed one a picture height lower.
"""

import math
import os
import sys

# ---- Palette: one place for the theme's colours -------------------------------
HEADER_TOP = "#28425f"
HEADER_BOTTOM = "#1b2e45"
BODY_TOP = "#182a40"
BODY_BOTTOM = "#0c1624"
BODY_MATTE = "14233a"    # the body colour icons and buttons stand on
HEADER_MATTE = "1f334b"  # the header colour header icons stand on
ACCENT = "#3ea6f0"
ACCENT_DARK = "#1f6fb0"
INK = "#eef4fa"
INK_DIM = "#8fa6bf"
GOOD = "#52d273"
WARN = "#ffb340"
BAD = "#ff5a4e"
BTN_TOP = "#5c82ab"
BTN_BOTTOM = "#33547b"
BTN_EDGE = "#86acd4"
BTN_DOWN_TOP = "#1e3754"
BTN_DOWN_BOTTOM = "#2f5580"
FIELD_TOP = "#0a121d"
FIELD_BOTTOM = "#13223a"
FIELD_EDGE = "#4a6a90"
TILE_TOP = "#34618f"
TILE_BOTTOM = "#1f3b5c"
TILE_EDGE = "#5587bb"
FONT = "DejaVu Sans"

pictures = []  # (svg name, width, height, target, layout, matte, dither)
defs_counter = [0]


def uid(prefix):
    defs_counter[0] += 1
    return "%s%d" % (prefix, defs_counter[0])


def gradient(top, bottom):
    """A vertical linear gradient; returns (defs, url)."""
    gid = uid("g")
    d = ('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1">'
         '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>'
         % (gid, top, bottom))
    return d, "url(#%s)" % gid


def svg(width, height, body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<defs>%s</defs>%s</svg>\n' % (width, height, width, height, defs, body))


def add(name, width, height, content, target, layout="argb1555", matte=BODY_MATTE, dither=False):
    pictures.append((name, width, height, target, layout, matte, "dither" if dither else "-"))
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(content)


def text(x, y, s, size, fill=INK, weight="bold", anchor="middle", extra=""):
    return ('<text x="%g" y="%g" font-family="%s" font-size="%g" font-weight="%s" fill="%s" '
            'text-anchor="%s" %s>%s</text>' % (x, y, FONT, size, weight, fill, anchor, extra, s))


# ---- Buttons and spin boxes ------------------------------------------------------

def button_face(w, h, pressed, y0):
    r = 4 if h > 16 else 3
    top, bottom = (BTN_DOWN_TOP, BTN_DOWN_BOTTOM) if pressed else (BTN_TOP, BTN_BOTTOM)
    d, fill = gradient(top, bottom)
    edge = ACCENT if pressed else BTN_EDGE
    body = ('<rect x="0.5" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" stroke-width="1"/>'
            % (y0 + 0.5, w - 1, h - 1, r, fill, edge))
    if not pressed:  # a soft highlight along the top edge
        body += ('<rect x="2" y="%g" width="%g" height="1" fill="#ffffff" fill-opacity="0.25"/>'
                 % (y0 + 1.5, w - 4))
    return d, body


def draw_buttons():
    for w, h in ((96, 24), (48, 24), (96, 16), (64, 16), (48, 16), (32, 16)):
        d1, b1 = button_face(w, h, False, 0)
        d2, b2 = button_face(w, h, True, h)
        add("btn%d_%d" % (w, h), w, 2 * h, svg(w, 2 * h, b1 + b2, d1 + d2), "media/btn%d_%d.bmp" % (w, h))


def spin_face(w, pressable):
    d, fill = gradient(FIELD_TOP, FIELD_BOTTOM)
    body = '<rect x="0.5" y="0.5" width="%g" height="15" rx="3" fill="%s" stroke="%s"/>' % (w - 1, fill, FIELD_EDGE)
    if pressable:  # a pressable value shows a raised lower edge in the accent colour
        body += '<rect x="3" y="13" width="%g" height="1.5" rx="0.75" fill="%s"/>' % (w - 6, ACCENT)
    return svg(w, 16, body, d)


def draw_spins():
    for w in (192, 96, 64, 32):
        add("spin%d" % w, w, 16, spin_face(w, False), "media/spin%d.bmp" % w)
    for w in (96, 64, 32):
        add("spinp%d" % w, w, 16, spin_face(w, True), "media/spinp%d.bmp" % w)


def draw_arrows():
    """Up, down, right, left; pressed row below."""
    shapes = {
        "up": "M8,4.5 L12.5,10.5 L3.5,10.5 Z",
        "down": "M8,11.5 L12.5,5.5 L3.5,5.5 Z",
        "right": "M11.5,8 L5.5,3.5 L5.5,12.5 Z",
        "left": "M4.5,8 L10.5,3.5 L10.5,12.5 Z",
    }
    body, defs = "", ""
    for row, pressed in enumerate((False, True)):
        for i, k in enumerate(("up", "down", "right", "left")):
            top, bottom = (BTN_DOWN_TOP, BTN_DOWN_BOTTOM) if pressed else (BTN_TOP, BTN_BOTTOM)
            d, fill = gradient(top, bottom)
            defs += d
            body += '<g transform="translate(%d,%d)">' % (16 * i, 16 * row)
            body += ('<rect x="0.5" y="0.5" width="15" height="15" rx="3" fill="%s" stroke="%s"/>'
                     % (fill, ACCENT if pressed else BTN_EDGE))
            body += '<path d="%s" fill="%s"/></g>' % (shapes[k], ACCENT if pressed else INK)
    add("arrows16", 64, 32, svg(64, 32, body, defs), "media/arrows16.bmp")


# ---- Header icons (32 x 31, pressed below) ------------------------------------------

STROKE = 'fill="none" stroke="%s" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"' % INK


def gear(cx, cy, r_out, r_in, teeth, hole, fill=INK):
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        r = r_out if (i % 4) in (0, 1) else r_in
        pts.append("%.2f,%.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return ('<path d="M%s Z M%g,%g m-%g,0 a%g,%g 0 1,0 %g,0 a%g,%g 0 1,0 -%g,0" fill="%s" fill-rule="evenodd"/>'
            % (" L".join(pts), cx, cy, hole, hole, hole, 2 * hole, hole, hole, 2 * hole, fill))


def plane_shape(cx, cy, s, fill=INK):
    """A top view of a model aeroplane, nose up, s = span / 2."""
    k = s / 10.0
    p = [(0, -10), (1.2, -8), (1.2, -3), (10, 0), (10, 1.6), (1.2, 0.6), (0.9, 6), (4, 8), (4, 9.3), (0, 8.6)]
    pts = [(cx + x * k, cy + y * k) for x, y in p]
    pts += [(cx - x * k, cy + y * k) for x, y in reversed(p[1:-1])]
    return '<path d="M%s Z" fill="%s"/>' % (" L".join("%.2f,%.2f" % q for q in pts), fill)


def header_icons():
    g = {}
    g["exit"] = ('<path d="M22,23 L22,15 Q22,10 17,10 L9,10" %s/><path d="M13,5.5 L8.5,10 L13,14.5" %s/>'
                 % (STROKE, STROKE))
    g["options"] = gear(16, 15.5, 10.5, 8, 8, 3.6)
    g["prevpage"] = ('<circle cx="16" cy="15.5" r="11" fill="none" stroke="%s" stroke-width="2"/>'
                     '<path d="M18.5,9.5 L12.5,15.5 L18.5,21.5" %s/>' % (INK_DIM, STROKE))
    g["nextpage"] = ('<circle cx="16" cy="15.5" r="11" fill="none" stroke="%s" stroke-width="2"/>'
                     '<path d="M13.5,9.5 L19.5,15.5 L13.5,21.5" %s/>' % (INK_DIM, STROKE))
    bars = ""
    for i, h in enumerate((14, 8, 18, 11)):
        bars += '<rect x="%g" y="%g" width="4.5" height="%g" rx="1" fill="%s"/>' % (5.5 + 5.8 * i, 25 - h, h,
                                                                                 ACCENT if i == 2 else INK)
    g["chansico"] = bars + '<rect x="4" y="25.5" width="24" height="1.6" fill="%s"/>' % INK_DIM
    g["modelico"] = plane_shape(16, 15.5, 12)
    g["orderico"] = ''.join('<rect x="4" y="%g" width="14" height="2.6" rx="1.3" fill="%s"/>' % (y, INK)
                            for y in (7, 14, 21)) + \
        '<path d="M24,5 L28.5,10 L19.5,10 Z M24,26 L28.5,21 L19.5,21 Z" fill="%s"/>' % ACCENT + \
        '<rect x="23" y="9" width="2" height="13" fill="%s"/>' % ACCENT
    grid = ''.join('<rect x="%g" y="%g" width="9" height="8" rx="1.5" fill="none" stroke="%s" stroke-width="1.6"/>'
                   % (x, y, INK) for x, y in ((4, 5), (15, 5), (4, 15)))
    g["lay_add"] = grid + '<path d="M20,15 L20,27 M14,21 L26,21" %s/>' % STROKE.replace(INK, ACCENT)
    g["lay_cfg"] = grid + ('<path d="M17,27 L18,23 L26,15 L29,18 L21,26 Z" fill="%s"/>'
                           '<path d="M17,27 L18,23 L21,26 Z" fill="%s"/>' % (ACCENT, INK))
    for name, glyph in g.items():
        body = glyph
        pressed = ('<rect x="1" y="1" width="30" height="29" rx="6" fill="%s" fill-opacity="0.85"/>' % ACCENT_DARK
                   + glyph)
        content = svg(32, 62, body + '<g transform="translate(0,31)">%s</g>' % pressed)
        add(name, 32, 62, content, "media/%s.bmp" % name, matte=HEADER_MATTE)


# ---- Model menu icons (48 x 47, pressed below) ----------------------------------------

def curve_path(f, x0=10, y0=36, w=28, h=26, steps=24):
    pts = []
    for i in range(steps + 1):
        t = i / steps
        pts.append("%.2f,%.2f" % (x0 + w * t, y0 - h * f(t)))
    return "M" + " L".join(pts)


def axes():
    return ('<path d="M9,10 L9,37 L39,37" fill="none" stroke="%s" stroke-width="1.6"/>' % INK_DIM)


def menu_icons():
    s = 'fill="none" stroke="%s" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"' % INK
    sa = s.replace(INK, ACCENT)
    heli = ('<path d="M7,13 L41,13" %s/><path d="M24,13 L24,18" %s/>'
            '<path d="M14,26 Q14,18 24,18 Q33,18 33,25 Q33,31 25,31 L17,31 Q14,31 14,26 Z" fill="%s"/>'
            '<path d="M30,24 L44,22" %s/><path d="M43,18 L43,26" %s/>'
            '<path d="M15,36 L31,36 M18,31 L17,36 M28,31 L29,36" fill="none" stroke="%s" stroke-width="2"/>'
            % (s, s, INK, s, sa, INK))
    g = {}
    g["mnumodel"] = heli
    g["mnurvrse"] = ('<path d="M10,17 L36,17" %s/><path d="M30,11 L37,17 L30,23" %s/>'
                     '<path d="M38,31 L12,31" %s/><path d="M18,25 L11,31 L18,37" %s/>' % (s, s, sa, sa))
    ticks = ''.join('<rect x="%g" y="%g" width="1.6" height="%g" fill="%s"/>' % (x, 30 - hh / 2, hh, INK_DIM)
                    for x, hh in ((9, 6), (16, 6), (23.2, 12), (31, 6), (38, 6)))
    g["mnusubtr"] = (ticks + '<rect x="7" y="29.2" width="34" height="1.6" fill="%s"/>' % INK_DIM +
                     '<path d="M27,22 L32,14 L22,14 Z" fill="%s"/><rect x="26.2" y="22" width="1.6" height="14" fill="%s"/>'
                     % (ACCENT, ACCENT))
    g["mnutradj"] = ('<path d="M8,12 L8,36 M40,12 L40,36" %s/><path d="M13,24 L35,24" %s/>'
                     '<path d="M18,18 L12,24 L18,30 M30,18 L36,24 L30,30" %s/>' % (s, sa, sa))
    g["mnuswash"] = ('<ellipse cx="24" cy="21" rx="16" ry="6" fill="none" stroke="%s" stroke-width="3"/>'
                     '<path d="M10,23 L10,37 M38,23 L38,37 M24,27 L24,40" %s/>'
                     '<circle cx="10" cy="21" r="2.6" fill="%s"/><circle cx="38" cy="21" r="2.6" fill="%s"/>'
                     '<circle cx="24" cy="27" r="2.6" fill="%s"/><path d="M24,15 L24,6" %s/>'
                     % (INK, sa, ACCENT, ACCENT, ACCENT, s))
    g["mnuexpdr"] = axes() + '<path d="%s" %s/>' % (curve_path(lambda t: t ** 2.6), sa) + \
        '<path d="%s" fill="none" stroke="%s" stroke-width="1.6" stroke-dasharray="2.5,2.5"/>' % (
            curve_path(lambda t: t), INK_DIM)
    g["mnuthrcv"] = axes() + '<path d="%s" %s/>' % (curve_path(lambda t: math.sin(t * math.pi / 2) ** 0.8), sa) + \
        text(30, 27, "T", 15)
    g["mnupitcv"] = axes() + '<path d="%s" %s/>' % (curve_path(lambda t: 0.15 + 0.7 * t), sa) + \
        text(19, 22, "P", 15)
    g["mnugyro"] = ('<circle cx="24" cy="24" r="13" fill="none" stroke="%s" stroke-width="3"/>'
                    '<path d="M24,11 A13,13 0 0,1 37,24" fill="none" stroke="%s" stroke-width="3"/>'
                    '<path d="M33,22 L37.5,27 L41.5,21.5 Z" fill="%s"/><circle cx="24" cy="24" r="4" fill="%s"/>'
                    '<path d="M24,5 L24,43 M5,24 L11,24" fill="none" stroke="%s" stroke-width="1.6"/>'
                    % (INK, ACCENT, ACCENT, INK, INK_DIM))
    g["mnutrim"] = ('<rect x="8" y="21" width="32" height="6" rx="3" fill="none" stroke="%s" stroke-width="2"/>'
                    '<rect x="26" y="15" width="6" height="18" rx="2" fill="%s"/>'
                    '<path d="M10,10 L16,10 M33,10 L39,10 M36,7 L36,13" %s/>'
                    '<path d="M24,19 L24,29" fill="none" stroke="%s" stroke-width="1.6"/>' % (INK, ACCENT, s, INK_DIM))
    g["mnuswtch"] = ('<rect x="13" y="26" width="22" height="12" rx="3" fill="%s"/>'
                     '<path d="M24,30 L32,10" %s/><circle cx="32.5" cy="9" r="4" fill="%s"/>'
                     '<circle cx="24" cy="32" r="2.5" fill="%s"/>' % (INK_DIM, s, ACCENT, TILE_BOTTOM))
    g["mnuthrhd"] = ('<path d="M16,22 L16,16 Q16,8 24,8 Q32,8 32,16 L32,22" %s/>'
                     '<rect x="11" y="21" width="26" height="19" rx="3" fill="%s"/>' % (s, INK) +
                     text(24, 36, "T", 14, fill=TILE_BOTTOM))
    g["mnufail"] = ('<path d="M24,6 L38,11 L38,22 Q38,35 24,42 Q10,35 10,22 L10,11 Z" fill="%s"/>' % INK +
                    '<rect x="22" y="13" width="4" height="15" rx="2" fill="%s"/><circle cx="24" cy="33.5" r="2.4" fill="%s"/>'
                    % (BAD, BAD))
    g["mnutimer"] = ('<circle cx="24" cy="26" r="14" fill="none" stroke="%s" stroke-width="3"/>'
                     '<path d="M21,7 L27,7 M24,7 L24,12 M35,13 L37.5,10.5" %s/>'
                     '<path d="M24,26 L24,17" %s/><path d="M24,26 L30,30" %s/><circle cx="24" cy="26" r="2" fill="%s"/>'
                     % (INK, s, sa, sa, ACCENT))
    g["mnutelem"] = ('<path d="M24,22 L17,41 M24,22 L31,41 M19.5,34 L28.5,34" %s/><circle cx="24" cy="19" r="3.4" fill="%s"/>'
                     '<path d="M16,11 A11,11 0 0,0 16,27 M32,11 A11,11 0 0,1 32,27 M11,6 A17,17 0 0,0 11,32 '
                     'M37,6 A17,17 0 0,1 37,32" %s/>' % (s, INK, sa))
    g["mnulog"] = ('<rect x="8" y="8" width="32" height="30" rx="3" fill="none" stroke="%s" stroke-width="2.4"/>'
                   '<path d="M12,31 L18,23 L23,27 L29,15 L36,20" %s/>' % (INK, sa) +
                   ''.join('<rect x="12" y="%g" width="24" height="1" fill="%s" fill-opacity="0.6"/>' % (y, INK_DIM)
                           for y in (16, 24)))
    g["mnucfg"] = (''.join('<rect x="%g" y="%g" width="%g" height="%g" rx="2" fill="%s"/>' % (x, y, w, h, c)
                           for x, y, w, h, c in ((8, 8, 14, 12, INK), (25, 8, 15, 12, INK_DIM),
                                                 (8, 23, 14, 16, INK_DIM), (25, 23, 15, 7, INK)))
                   + '<path d="M26,41 L27.5,35 L38,24.5 L42,28.5 L31.5,39 Z" fill="%s" stroke="%s" stroke-width="1"/>'
                   % (ACCENT, TILE_BOTTOM))
    for name, glyph in g.items():
        faces, defs = "", ""
        for row, (top, bottom, edge) in enumerate(((TILE_TOP, TILE_BOTTOM, TILE_EDGE),
                                                   (ACCENT_DARK, "#174a78", ACCENT))):
            d, fill = gradient(top, bottom)
            defs += d
            faces += ('<g transform="translate(0,%d)"><rect x="1" y="0.5" width="46" height="46" rx="7" fill="%s" '
                      'stroke="%s" stroke-width="1"/>%s</g>' % (47 * row, fill, edge, glyph))
        add(name, 48, 94, svg(48, 94, faces, defs), "media/%s.bmp" % name)


# ---- Main page pictures ---------------------------------------------------------------------

def battery_icon():
    body = ('<rect x="2" y="3.5" width="39" height="15" rx="3" fill="none" stroke="%s" stroke-width="2"/>'
            '<rect x="41" y="7.5" width="4" height="7" rx="1.2" fill="%s"/>' % (INK, INK))
    body += ''.join('<rect x="%g" y="6" width="7.2" height="10" rx="1" fill="%s"/>' % (4.5 + 9 * i, GOOD)
                    for i in range(4))
    add("bat", 48, 22, svg(48, 22, body), "media/bat.bmp", matte=HEADER_MATTE)


def txpower_sheet():
    """Eight 48 x 24 pictures, one per power level, side by side.  The last
    columns stay empty: the battery picture's box starts there."""
    body = ""
    for level in range(8):
        g = '<g transform="translate(%d,0)">' % (48 * level)
        g += ('<path d="M7,9 L7,21 M3,4 L7,9 L11,4" fill="none" stroke="%s" stroke-width="2" '
              'stroke-linecap="round" stroke-linejoin="round"/>' % INK)
        for b in range(8):
            h = 3 + 2.2 * b
            lit = b <= level
            color = (GOOD if level < 5 else WARN if level < 7 else BAD) if lit else "#3b4f66"
            g += '<rect x="%g" y="%g" width="2.8" height="%g" fill="%s"/>' % (14 + 3.8 * b, 21 - h, h, color)
        g += '</g>'
        body += g
    add("txpower", 384, 24, svg(384, 24, body), "media/txpower.bmp", matte=HEADER_MATTE)


def pill(label, fill, fg=INK, size=9.5, w=28):
    x = (32 - w) / 2
    return ('<rect x="%g" y="7.5" width="%g" height="16" rx="5" fill="%s"/>' % (x, w, fill) +
            text(16, 19.3, label, size, fill=fg))


def lever(pos):
    """A toggle switch seen from the side: pos -1 up, 0 centre, 1 down."""
    tip = {-1: (22, 5), 0: (16, 3.5), 1: (22, 26)}[pos]
    base = ('<rect x="6" y="11" width="20" height="10" rx="3" fill="%s"/>'
            '<circle cx="16" cy="16" r="3" fill="%s"/>' % (INK_DIM, "#2b3e55"))
    stem = ('<path d="M16,16 L%g,%g" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>'
            '<circle cx="%g" cy="%g" r="3.4" fill="%s"/>' % (tip[0], tip[1], INK, tip[0], tip[1], ACCENT))
    return base + stem


def lamp(color, on=True):
    glow = '<circle cx="16" cy="15.5" r="12" fill="%s" fill-opacity="0.25"/>' % color if on else ""
    return glow + '<circle cx="16" cy="15.5" r="8" fill="%s" stroke="%s" stroke-width="1.5"/>' % (
        color if on else "#33475e", INK)


def number_box(n):
    return ('<rect x="6" y="5.5" width="20" height="20" rx="4" fill="none" stroke="%s" stroke-width="2"/>' % INK +
            text(16, 21, n, 14))


def wheel(up):
    if up:
        return ('<path d="M5,9 L27,9" fill="none" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>'
                '<rect x="10" y="11" width="12" height="6" rx="3" fill="%s"/>'
                '<path d="M16,28 L16,19 M11,23 L16,18 L21,23" fill="none" stroke="%s" stroke-width="2.2" '
                'stroke-linecap="round" stroke-linejoin="round"/>' % (INK, INK_DIM, ACCENT))
    return ('<path d="M5,4 L27,4 M16,4 L16,15" fill="none" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>'
            '<circle cx="16" cy="21" r="6.5" fill="%s"/><circle cx="16" cy="21" r="2.2" fill="%s"/>'
            % (INK, INK, ACCENT))


def flap(angle):
    a = math.radians(angle)
    x2, y2 = 14 + 13 * math.cos(a), 13 + 13 * math.sin(a)
    return ('<path d="M2,13 Q8,8 15,10 L15,16 Q8,17 2,13 Z" fill="%s"/>'
            '<path d="M16,13 L%.2f,%.2f" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>'
            % (INK, x2 + 2, y2, ACCENT))


def bulb(on):
    c = WARN if on else "#3b4f66"
    rays = ''.join('<path d="M%.2f,%.2f L%.2f,%.2f" stroke="%s" stroke-width="1.6" stroke-linecap="round"/>'
                   % (16 + 10 * math.cos(t), 12 + 10 * math.sin(t), 16 + 13 * math.cos(t), 12 + 13 * math.sin(t), WARN)
                   for t in (math.pi * k / 4 for k in (4, 5, 6, 7, 8))) if on else ""
    return rays + ('<circle cx="16" cy="12" r="7" fill="%s" stroke="%s" stroke-width="1.4"/>'
                   '<rect x="12.5" y="19" width="7" height="6" rx="1.5" fill="%s"/>' % (c, INK, INK_DIM))


def prop(on):
    blades = ''.join('<ellipse cx="16" cy="8.5" rx="3" ry="7" fill="%s" transform="rotate(%d 16 15.5)"/>'
                     % (INK, a) for a in (0, 120, 240))
    ring = ('<circle cx="16" cy="15.5" r="13" fill="none" stroke="%s" stroke-width="1.6" stroke-dasharray="3,2.5"/>'
            % GOOD) if on else ('<path d="M5,26 L27,5" stroke="%s" stroke-width="3" stroke-linecap="round"/>' % BAD)
    return blades + '<circle cx="16" cy="15.5" r="3" fill="%s"/>' % ACCENT + ring


def toggle_sheets():
    sheets = [
        # Sheet 0: icon 0 is "no icon" and stays empty.
        ["", lever(-1), lever(0), lever(1), pill("ON", "#2f8f4e"), pill("OFF", "#7a2a2a"), lamp(GOOD), lamp(BAD),
         lamp(WARN), number_box("0"), number_box("1"), number_box("2")],
        [wheel(False), wheel(True), flap(0), flap(25), flap(50), pill("HOLD", "#9a3b22", size=8),
         pill("CUT", "#7a2a2a"), pill("IDL1", "#315f8c", size=8), pill("IDL2", "#315f8c", size=8),
         pill("NORM", "#3b5a46", size=8)],
        [pill("HI", "#315f8c"), pill("MID", "#315f8c", size=8.5), pill("LO", "#315f8c"), pill("D/R", "#4b3f7a", size=8.5),
         pill("EXP", "#4b3f7a", size=8.5), pill("MIX", "#4b3f7a", size=8.5), pill("FM0", "#2d6b6b", size=8.5),
         pill("FM1", "#2d6b6b", size=8.5), pill("FM2", "#2d6b6b", size=8.5), pill("3D", "#8c5a1e"),
         pill("ACRO", "#8c5a1e", size=8), pill("STAB", "#3b5a46", size=8)],
        [bulb(True), bulb(False), prop(True), prop(False),
         '<rect x="4" y="9" width="24" height="16" rx="3" fill="%s"/><circle cx="16" cy="17" r="5" fill="%s" '
         'stroke="%s" stroke-width="2"/><rect x="9" y="6" width="7" height="4" rx="1" fill="%s"/>'
         % (INK, ACCENT, "#2b3e55", INK),
         '<path d="M5,12 L11,12 L19,6 L19,25 L11,19 L5,19 Z" fill="%s"/><path d="M22,10 Q26,15.5 22,21 M25,7 '
         'Q31,15.5 25,24" fill="none" stroke="%s" stroke-width="2" stroke-linecap="round"/>' % (INK, ACCENT),
         '<circle cx="16" cy="17" r="10" fill="none" stroke="%s" stroke-width="2.4"/><path d="M16,17 L16,10 M16,17 '
         'L21,20" stroke="%s" stroke-width="2.2" stroke-linecap="round"/><path d="M13,4 L19,4" stroke="%s" '
         'stroke-width="2.4" stroke-linecap="round"/>' % (INK, ACCENT, INK),
         '<path d="M4,14 Q16,0 28,14 Z" fill="%s"/><path d="M4,14 L16,27 L28,14 M10,14 L16,27 L22,14" fill="none" '
         'stroke="%s" stroke-width="1.4"/><rect x="13.5" y="24" width="5" height="5" rx="1" fill="%s"/>'
         % (ACCENT, INK, INK),
         '<path d="M16,3 L27,13 L24,13 L24,27 L8,27 L8,13 L5,13 Z" fill="%s"/><rect x="13" y="18" width="6" '
         'height="9" fill="%s"/>' % (INK, ACCENT),
         '<path d="M11,14 L11,10 Q11,4 16,4 Q21,4 21,10 L21,14" fill="none" stroke="%s" stroke-width="2.6"/>'
         '<rect x="7" y="13" width="18" height="14" rx="2.5" fill="%s"/><circle cx="16" cy="19.5" r="2.2" fill="%s"/>'
         % (INK, WARN, "#2b3e55"),
         '<path d="M11,14 L11,10 Q11,4 16,4 Q21,4 21,8" fill="none" stroke="%s" stroke-width="2.6"/>'
         '<rect x="7" y="13" width="18" height="14" rx="2.5" fill="%s"/><circle cx="16" cy="19.5" r="2.2" fill="%s"/>'
         % (INK, GOOD, "#2b3e55"),
         pill("GPS", "#2d6b6b", size=8.5)],
    ]
    for n, icons in enumerate(sheets):
        w = 32 * len(icons)
        body = ''.join('<g transform="translate(%d,0)">%s</g>' % (32 * i, ic) for i, ic in enumerate(icons))
        add("toggle%d" % n, w, 31, svg(w, 31, body), "media/toggle%d.bmp" % n)


# ---- Model icons (96 x 96) -------------------------------------------------------------------

def model_tile(inner, defs=""):
    d, fill = gradient("#2a4a6e", "#12233a")
    return svg(96, 96, '<rect x="1" y="1" width="94" height="94" rx="12" fill="%s" stroke="%s" stroke-width="2"/>%s'
               % (fill, TILE_EDGE, inner), d + defs)


def model_icons():
    heli = ('<path d="M8,22 L88,22" stroke="%s" stroke-width="4" stroke-linecap="round"/>'
            '<rect x="45" y="22" width="6" height="10" fill="%s"/>'
            '<path d="M22,50 Q22,32 46,32 Q66,32 68,48 Q69,60 52,62 L34,62 Q22,62 22,50 Z" fill="%s"/>'
            '<path d="M30,44 Q32,36 44,36 L44,48 L28,48 Z" fill="%s"/>'
            '<path d="M62,46 L88,42 L88,48 L64,54 Z" fill="%s"/><path d="M86,32 L86,56" stroke="%s" stroke-width="4" '
            'stroke-linecap="round"/><path d="M26,74 L66,74 M34,62 L31,74 M56,62 L59,74" fill="none" stroke="%s" '
            'stroke-width="4" stroke-linecap="round"/>' % (INK, INK, INK, ACCENT, INK, ACCENT, INK))
    add("heli", 96, 96, model_tile(heli), "modelico/heli.bmp", dither=True)
    add("plane", 96, 96, model_tile(plane_shape(48, 50, 40) +
                                    '<circle cx="48" cy="18" r="3" fill="%s"/>' % ACCENT), "modelico/plane.bmp", dither=True)
    multi = ""
    for dx, dy in ((-24, -24), (24, -24), (-24, 24), (24, 24)):
        multi += ('<path d="M48,48 L%d,%d" stroke="%s" stroke-width="6" stroke-linecap="round"/>'
                  % (48 + dx, 48 + dy, INK))
    for dx, dy in ((-24, -24), (24, -24), (-24, 24), (24, 24)):
        multi += ('<circle cx="%d" cy="%d" r="15" fill="%s" fill-opacity="0.35" stroke="%s" stroke-width="2"/>'
                  '<circle cx="%d" cy="%d" r="4" fill="%s"/>' % (48 + dx, 48 + dy, ACCENT, ACCENT, 48 + dx, 48 + dy,
                                                                  INK))
    multi += '<rect x="38" y="38" width="20" height="20" rx="5" fill="%s"/>' % INK
    multi += '<path d="M48,41 L53,48 L43,48 Z" fill="%s"/>' % BAD
    add("multi", 96, 96, model_tile(multi), "modelico/multi.bmp", dither=True)
    glider = ('<path d="M6,44 Q48,34 90,44 L90,48 Q48,42 6,48 Z" fill="%s"/>'
              '<path d="M46,16 Q50,16 50,24 L50,78 L57,82 L57,86 L39,86 L39,82 L46,78 L46,24 Q46,16 46,16 Z" fill="%s"/>'
              '<path d="M46,22 Q48,14 50,22 Z" fill="%s"/>' % (INK, INK, ACCENT))
    add("glider", 96, 96, model_tile(glider), "modelico/glider.bmp", dither=True)
    car = ('<path d="M12,60 L14,48 L30,46 L40,34 L64,34 L74,46 L86,50 L86,62 Z" fill="%s"/>'
           '<path d="M43,38 L61,38 L68,46 L36,46 Z" fill="%s"/>'
           '<circle cx="30" cy="62" r="10" fill="#0f1a28" stroke="%s" stroke-width="3"/>'
           '<circle cx="70" cy="62" r="10" fill="#0f1a28" stroke="%s" stroke-width="3"/>'
           % (INK, ACCENT, INK, INK))
    add("car", 96, 96, model_tile(car), "modelico/car.bmp", dither=True)
    noicon = ('<rect x="14" y="14" width="68" height="68" rx="8" fill="none" stroke="%s" stroke-width="3" '
              'stroke-dasharray="8,6"/>' % INK_DIM) + text(48, 64, "?", 44, fill=INK_DIM)
    add("noicon", 96, 96, model_tile(noicon), "media/noicon.bmp", dither=True)


# ---- Splash, background and USB logo ---------------------------------------------------------

def quill(x, y, scale, fill, opacity, notch="#16283e"):
    """A quill feather standing at (x, y), its tip leaning right."""
    out = ('<g transform="translate(%g,%g) rotate(32) scale(%g)" fill-opacity="%g" stroke-opacity="%g">'
           % (x, y, scale, opacity, opacity))
    out += '<path d="M0,-8 C17,-30 19,-78 2,-112 C-15,-80 -17,-32 0,-8 Z" fill="%s"/>' % fill
    for k, t in enumerate((0.25, 0.42, 0.58, 0.74)):
        yy = -8 - 104 * t
        side = 1 if k % 2 else -1
        out += ('<path d="M0,%.1f L%.1f,%.1f" stroke="%s" stroke-width="2.2"/>'
                % (yy, side * 16, yy - 9, notch))
    out += '<path d="M0,18 L0,-100" stroke="%s" stroke-width="2.6" stroke-linecap="round"/>' % INK
    return out + '</g>'


def splash():
    w, h = 300, 150
    d, fill = gradient("#20395a", "#0e1a2a")
    d2, shine = gradient("#ffffff", "#9fd3ff")
    body = ('<rect x="1" y="1" width="%d" height="%d" rx="14" fill="%s" stroke="%s" stroke-width="2"/>'
            % (w - 2, h - 2, fill, TILE_EDGE))
    body += quill(28, 128, 0.95, ACCENT, 1.0, notch="#1a3150")
    body += text(184, 80, "QOVI-06", 40, fill=shine, extra='letter-spacing="-1"')
    body += '<rect x="98" y="92" width="172" height="2" fill="%s"/>' % ACCENT
    body += text(184, 118, "radio transmitter", 16, fill=INK_DIM, weight="normal")
    add("splash", w, h, svg(w, h, body, d + d2), "media/splash.bmp", dither=True)


def background():
    d1, head = gradient(HEADER_TOP, HEADER_BOTTOM)
    d2, main = gradient(BODY_TOP, BODY_BOTTOM)
    body = ('<rect x="0" y="0" width="320" height="32" fill="%s"/>'
            '<rect x="0" y="32" width="320" height="208" fill="%s"/>' % (head, main))
    body += '<rect x="0" y="31" width="320" height="1" fill="%s"/>' % ACCENT
    body += '<rect x="0" y="32" width="320" height="1" fill="#000000" fill-opacity="0.35"/>'
    body += quill(262, 250, 1.6, "#5b8fc7", 0.08, notch="#0f1b2b")
    add("qovi8", 320, 240, svg(320, 240, body, d1 + d2), "media/qovi8.bmp", layout="rgb565", matte="000000", dither=True)


def usb_logo():
    """The USB trident and its name, white on black, 300 x 135."""
    s = 'fill="none" stroke="#ffffff" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"'
    body = '<rect width="300" height="135" fill="#000000"/>'
    body += '<g transform="translate(14,2)">'
    body += '<path d="M12,66 L108,66" %s/>' % s
    body += '<circle cx="14" cy="66" r="11" fill="#ffffff"/>'
    body += '<path d="M112,66 L96,56 L96,76 Z" fill="#ffffff" stroke="#ffffff" stroke-width="4" stroke-linejoin="round"/>'
    body += '<path d="M34,66 L52,36 L76,36" %s/><circle cx="80" cy="36" r="7.5" fill="#ffffff"/>' % s
    body += '<path d="M44,66 L60,94 L80,94" %s/><rect x="78" y="86" width="15" height="15" fill="#ffffff"/>' % s
    body += '</g>'
    body += text(214, 88, "USB", 62, fill="#ffffff")
    add("usb_logo", 300, 135, svg(300, 135, body), "-", layout="rle", matte="000000")


def main():
    global OUT
    if len(sys.argv) != 2:
        sys.exit("usage: draw_media.py OUTDIR")
    OUT = sys.argv[1]
    os.makedirs(OUT, exist_ok=True)
    draw_buttons()
    draw_spins()
    draw_arrows()
    header_icons()
    menu_icons()
    battery_icon()
    txpower_sheet()
    toggle_sheets()
    model_icons()
    splash()
    background()
    usb_logo()
    with open(os.path.join(OUT, "pictures.txt"), "w") as f:
        for p in pictures:
            f.write("%s %d %d %s %s %s %s\n" % p)


OUT = "."
if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws Nuv's tray and window icons and writes them as XPM files, and the program's
icon as PNG files for the desktop's icon theme.

Each picture exists at 32 x 32 and 16 x 16 in the classic 16-colour palette with a
transparent background; the program's icon also at 48, 64 and 128 px and as an SVG drawing
for the icon theme's scalable size. Every size is drawn with its own coordinates and sprites,
because a scaled drawing turns to mush or to blocks.

Usage: tools/draw-icons.py [output directory]   (default: resources/icons in this tree)
"""

import math
import pathlib
import struct
import sys
import zlib

# One letter per colour in the pixel rows; '.' is transparent.
PALETTE = {
    "k": "#000000",  # black
    "r": "#800000",  # dark red
    "g": "#008000",  # dark green
    "o": "#808000",  # dark yellow
    "b": "#000080",  # dark blue
    "m": "#800080",  # dark magenta
    "c": "#008080",  # dark cyan
    "l": "#C0C0C0",  # light grey
    "d": "#808080",  # dark grey
    "R": "#FF0000",  # red
    "G": "#00FF00",  # green
    "Y": "#FFFF00",  # yellow
    "B": "#0000FF",  # blue
    "M": "#FF00FF",  # magenta
    "C": "#00FFFF",  # cyan
    "w": "#FFFFFF",  # white
}
TRANSPARENT = "."


class Canvas:
    def __init__(self, size):
        self.size = size
        self.pixels = [[TRANSPARENT] * size for _ in range(size)]

    def put(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.pixels[y][x] = colour

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        self.fill(x0, y0, x1, y0, colour)
        self.fill(x0, y1, x1, y1, colour)
        self.fill(x0, y0, x0, y1, colour)
        self.fill(x1, y0, x1, y1, colour)

    def pattern(self, x0, y0, x1, y1, colours, cell=1):
        """A chequer of the given colours in square cells, fixed to the image grid."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colours[(x // cell + y // cell) % len(colours)])

    def dotted_frame(self, x0, y0, x1, y1, colours, thickness=1):
        for inset in range(thickness):
            a, b, c, d = x0 + inset, y0 + inset, x1 - inset, y1 - inset
            for x in range(a, c + 1):
                self.put(x, b, colours[(x + b) % 2])
                self.put(x, d, colours[(x + d) % 2])
            for y in range(b, d + 1):
                self.put(a, y, colours[(a + y) % 2])
                self.put(c, y, colours[(c + y) % 2])

    def line(self, x0, y0, x1, y1, colour):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.put(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def sprite(self, x0, y0, rows):
        """Lays hand-drawn pixel rows over the canvas; '.' leaves what is under it."""
        for dy, row in enumerate(rows):
            for dx, colour in enumerate(row):
                if colour != TRANSPARENT:
                    self.put(x0 + dx, y0 + dy, colour)

    def shape(self, inside, solid, edge, samples=4):
        """Paints a shape given by inside(x, y) on pixel coordinates, sampled within each
        pixel: mostly covered pixels take the solid colour, partly covered ones the edge
        colour, which stands in for anti-aliasing in a 16-colour palette."""
        total = samples * samples
        for py in range(self.size):
            for px in range(self.size):
                hits = sum(
                    inside(px + (i + 0.5) / samples, py + (j + 0.5) / samples)
                    for i in range(samples)
                    for j in range(samples)
                )
                if hits >= total * 0.55:
                    self.put(px, py, solid)
                elif hits >= total * 0.2:
                    self.put(px, py, edge)


# The letter slot: a grey box in a black outline, bevelled light on the top and left and
# shaded on the bottom and right, with a dotted brass rim round a dark chequered opening.

def letter_slot_32():
    c = Canvas(32)
    c.fill(0, 8, 31, 28, "l")
    c.fill(1, 9, 30, 9, "w")
    c.fill(1, 9, 1, 27, "w")
    c.fill(2, 27, 30, 27, "d")
    c.fill(30, 10, 30, 27, "d")
    c.frame(0, 8, 31, 28, "k")
    c.frame(3, 13, 28, 22, "k")
    c.dotted_frame(4, 14, 27, 21, ["Y", "d"], thickness=2)
    c.pattern(6, 16, 25, 19, ["o", "k"], cell=2)
    return c


def letter_slot_16():
    c = Canvas(16)
    c.fill(0, 3, 15, 14, "l")
    c.fill(1, 4, 14, 4, "w")
    c.fill(1, 4, 1, 13, "w")
    c.fill(2, 13, 14, 13, "d")
    c.fill(14, 5, 14, 13, "d")
    c.frame(0, 3, 15, 14, "k")
    c.dotted_frame(1, 7, 14, 11, ["Y", "d"])
    c.pattern(2, 8, 13, 10, ["o", "k"])
    return c


def letter_slot_48():
    c = Canvas(48)
    c.fill(0, 13, 47, 41, "l")
    c.fill(1, 14, 46, 14, "w")
    c.fill(1, 14, 1, 40, "w")
    c.fill(2, 40, 46, 40, "d")
    c.fill(46, 15, 46, 40, "d")
    c.frame(0, 13, 47, 41, "k")
    c.frame(5, 20, 42, 33, "k")
    c.dotted_frame(6, 21, 41, 32, ["Y", "d"], thickness=3)
    c.pattern(9, 24, 38, 29, ["o", "k"], cell=3)
    return c


def letter_slot_large(size):
    """The letter slot at a whole multiple of 32 px: outlines, bevels and the rim's chequer
    grow by whole pixels, so the picture stays crisp."""
    k = size // 32
    line = k // 2 + k // 4  # 2 px at 64, 3 px at 128
    c = Canvas(size)
    top, bottom, right = 8 * k, 29 * k - 1, size - 1
    c.fill(0, top, right, bottom, "l")
    for i in range(line):
        c.frame(i, top + i, right - i, bottom - i, "k")
    a, b, r, d = line, top + line, right - line, bottom - line
    c.fill(a, b, r, b + k - 1, "w")
    c.fill(a, b, a + k - 1, d, "w")
    c.fill(a + k, d - k + 1, r, d, "d")
    c.fill(r - k + 1, b + k, r, d, "d")
    x0, y0, x1, y1 = 3 * k, 13 * k, 29 * k - 1, 23 * k - 1
    for i in range(line):
        c.frame(x0 + i, y0 + i, x1 - i, y1 - i, "k")
    c.pattern(x0 + line, y0 + line, x1 - line, y1 - line, ["Y", "d"], cell=k)
    rim = 2 * k
    c.pattern(x0 + line + rim, y0 + line + rim, x1 - line - rim, y1 - line - rim,
              ["o", "k"], cell=2 * k)
    return c


def letter_slot_svg():
    """The letter slot as a drawing on the 32-unit grid of its 32 px picture, for the icon
    theme's scalable size."""
    p = PALETTE

    def chequer(name, a, b, cell):
        return (f'<pattern id="{name}" width="{2 * cell}" height="{2 * cell}" '
                f'patternUnits="userSpaceOnUse">'
                f'<rect width="{2 * cell}" height="{2 * cell}" fill="{p[a]}"/>'
                f'<rect width="{cell}" height="{cell}" fill="{p[b]}"/>'
                f'<rect x="{cell}" y="{cell}" width="{cell}" height="{cell}" fill="{p[b]}"/>'
                f'</pattern>')

    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">',
        f'<defs>{chequer("rim", "Y", "d", 0.5)}{chequer("opening", "o", "k", 1)}</defs>',
        f'<rect x="0.5" y="8.5" width="31" height="20" fill="{p["l"]}" stroke="{p["k"]}"/>',
        f'<path d="M1.5 27V9.5H31" fill="none" stroke="{p["w"]}"/>',
        f'<path d="M2 27.5H30.5V10" fill="none" stroke="{p["d"]}"/>',
        f'<rect x="3.5" y="13.5" width="25" height="9" fill="url(#rim)" stroke="{p["k"]}"/>',
        '<rect x="6" y="16" width="20" height="4" fill="url(#opening)"/>',
        "</svg>",
    ]
    return "\n".join(parts) + "\n"


# Envelopes, seen from the flap side: a white sheet in a black outline with the flap's
# V in grey and a red stamp in the top right corner.

def envelope_32(c, x0, y0, x1, y1, depth):
    c.fill(x0, y0, x1, y1, "w")
    c.frame(x0, y0, x1, y1, "k")
    middle = (x0 + x1) // 2
    c.line(x0 + 1, y0 + 1, middle, y0 + depth, "d")
    c.line(x1 - 1, y0 + 1, middle + 1, y0 + depth, "d")
    c.fill(x1 - 5, y0 + 2, x1 - 2, y0 + 5, "R")
    c.fill(x1 - 5, y0 + 5, x1 - 2, y0 + 5, "r")
    c.fill(x1 - 2, y0 + 2, x1 - 2, y0 + 5, "r")


ENVELOPE_16 = [
    "kkkkkkkkkkk",
    "kdwwwwwwRRk",
    "kwdwwwwwRRk",
    "kwwdwwwdwwk",
    "kwwwdddwwwk",
    "kwwwwwwwwwk",
    "kwwwwwwwwwk",
    "kkkkkkkkkkk",
]


def new_mail_32():
    c = letter_slot_32()
    envelope_32(c, 8, 3, 23, 21, depth=7)
    # The part already inside the slot lies in the box's shadow.
    c.fill(9, 16, 22, 19, "l")
    # The envelope passes behind the slot's lower lip.
    lip = letter_slot_32()
    for y in (20, 21, 22):
        c.pixels[y][3:29] = lip.pixels[y][3:29]
    return c


# Its lower rows are already inside the slot, in the box's shadow.
ENVELOPE_IN_SLOT_16 = [
    "kkkkkkkkkk",
    "kdwwwwwRRk",
    "kwdwwwwRRk",
    "kwwdwwdwwk",
    "kwwwddwwwk",
    "kwwwwwwwwk",
    "kwwwwwwwwk",
    "kwwwwwwwwk",
    "kllllllllk",
    "kllllllllk",
    "kllllllllk",
]


def new_mail_16():
    c = letter_slot_16()
    c.sprite(3, 0, ENVELOPE_IN_SLOT_16)
    # The slot's lower lip stays in front of the envelope.
    for x in range(1, 15):
        c.put(x, 11, ["Y", "d"][(x + 11) % 2])
    return c


def prohibition_32(c):
    centre = 16
    outer = 15.5
    inner = 11.9
    half_bar = 1.8

    def inside(x, y):
        dx, dy = x - centre, y - centre
        r = math.hypot(dx, dy)
        if inner <= r <= outer:
            return True
        # The bar runs from top left to bottom right inside the ring.
        return r < inner + 0.5 and abs(dx - dy) / math.sqrt(2) <= half_bar

    c.shape(inside, "R", "r")


def disabled_32():
    c = letter_slot_32()
    prohibition_32(c)
    return c


# At 16 px a sampled circle leaves stray edge pixels; this one is drawn crisp.
PROHIBITION_16 = [
    ".....RRRRRR.....",
    "...RRRRRRRRRR...",
    "..RRRR....RRRR..",
    ".RRRR.......RRR.",
    ".RRRRR.......RR.",
    "RRR.RRR......RRR",
    "RR...RRR......RR",
    "RR....RRR.....RR",
    "RR.....RRR....RR",
    "RR......RRR...RR",
    "RRR......RRR.RRR",
    ".RR.......RRRRR.",
    ".RRR.......RRRR.",
    "..RRRR....RRRR..",
    "...RRRRRRRRRR...",
    ".....RRRRRR.....",
]


def disabled_16():
    c = letter_slot_16()
    c.sprite(0, 0, PROHIBITION_16)
    return c


def checking_32():
    c = Canvas(32)
    for y, x0, x1 in ((10, 2, 9), (13, 0, 9), (16, 4, 9), (19, 1, 9), (22, 5, 9)):
        c.fill(x0, y, x1, y, "k")
    envelope_32(c, 12, 8, 30, 23, depth=9)
    return c


def checking_16():
    c = Canvas(16)
    for y, x0, x1 in ((5, 1, 3), (7, 0, 3), (9, 2, 3), (11, 0, 3)):
        c.fill(x0, y, x1, y, "k")
    c.sprite(5, 4, ENVELOPE_16)
    return c


# A check that failed: the letter slot with a small warning mark in its lower right corner.
WARNING_32 = [
    ".......k.......",
    "......kYk......",
    "......kYk......",
    ".....kYYYk.....",
    ".....kYkYk.....",
    "....kYYkYYk....",
    "....kYYkYYk....",
    "...kYYYkYYYk...",
    "...kYYYkYYYk...",
    "..kYYYYYYYYYk..",
    "..kYYYYkYYYYk..",
    ".kYYYYYkYYYYYk.",
    ".kYYYYYYYYYYYk.",
    "kkkkkkkkkkkkkkk",
]

WARNING_16 = [
    ".....k.....",
    "....kYk....",
    "....kYk....",
    "...kYkYk...",
    "...kYkYk...",
    "..kYYkYYk..",
    "..kYYYYYk..",
    ".kYYYkYYYk.",
    ".kYYYYYYYk.",
    "kkkkkkkkkkk",
]


def failed_32():
    c = letter_slot_32()
    c.sprite(17, 18, WARNING_32)
    return c


def failed_16():
    c = letter_slot_16()
    c.sprite(5, 6, WARNING_16)
    return c


ICONS = {
    "ICON1": (letter_slot_32, letter_slot_16),
    "ICON2": (new_mail_32, new_mail_16),
    "ICON3": (disabled_32, disabled_16),
    "ICON4": (checking_32, checking_16),
    "MAINICON": (letter_slot_32, letter_slot_16),
    "ICONERROR": (failed_32, failed_16),
}


# The program's icon in the desktop's icon theme, at the sizes the theme asks for.
THEME_ICON = ("MAINICON", (letter_slot_16, letter_slot_32, letter_slot_48,
                           lambda: letter_slot_large(64), lambda: letter_slot_large(128)))
# The failed check's icon in the theme too, for a tray that draws the theme's icons.
FAILED_THEME_ICON = ("ICONERROR", (failed_16, failed_32))


def to_xpm(name, canvas):
    used = sorted({p for row in canvas.pixels for p in row})
    lines = ["/* XPM */", f"static const char *const {name}[] = {{"]
    body = [f"{canvas.size} {canvas.size} {len(used)} 1"]
    for key in used:
        body.append(f"{key} c {'None' if key == TRANSPARENT else PALETTE[key]}")
    body.extend("".join(row) for row in canvas.pixels)
    lines.extend(f'"{text}",' for text in body[:-1])
    lines.append(f'"{body[-1]}"')
    lines.append("};")
    return "\n".join(lines) + "\n"


def to_png(canvas):
    """An 8-bit RGBA PNG; transparent pixels are fully transparent black."""

    def rgba(key):
        if key == TRANSPARENT:
            return b"\0\0\0\0"
        return bytes.fromhex(PALETTE[key][1:]) + b"\xff"

    rows = b"".join(b"\0" + b"".join(rgba(p) for p in row) for row in canvas.pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", canvas.size, canvas.size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "resources" / "icons"
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    out.mkdir(parents=True, exist_ok=True)
    for name, painters in ICONS.items():
        for size, paint in zip((32, 16), painters):
            canvas = paint()
            assert canvas.size == size
            file_name = f"{name}-{size}.xpm"
            (out / file_name).write_text(to_xpm(f"{name}_{size}", canvas))
            print(out / file_name)
    for name, painters in (THEME_ICON, FAILED_THEME_ICON):
        for paint in painters:
            canvas = paint()
            file_name = f"{name}-{canvas.size}.png"
            (out / file_name).write_bytes(to_png(canvas))
            print(out / file_name)
    name = THEME_ICON[0]
    (out / f"{name}.svg").write_text(letter_slot_svg())
    print(out / f"{name}.svg")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the program's images (title bar, status bar, window buttons, tool-bar
and action icons) and the window icon Default.ico, using only the standard
library.

The generated files are committed; the build does not run this script.
Run it from anywhere:  python3 scripts/gen-images.py
"""

import math
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
RES = os.path.join(ROOT, "resources")

SS = 4  # supersampling grid per pixel edge, for anti-aliased edges


# --------------------------------------------------------------------------
# Canvas: straight-alpha RGBA floats in 0..1


def hexcolor(text, alpha=1.0):
    text = text.lstrip("#")
    return (int(text[0:2], 16) / 255.0, int(text[2:4], 16) / 255.0,
            int(text[4:6], 16) / 255.0, alpha)


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


class Canvas:
    def __init__(self, width, height):
        self.w = width
        self.h = height
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, color, coverage=1.0):
        r, g, b, a = color
        a *= coverage
        if a <= 0.0:
            return
        dr, dg, db, da = self.px[y][x]
        oa = a + da * (1.0 - a)
        if oa <= 0.0:
            return
        k = da * (1.0 - a)
        self.px[y][x] = ((r * a + dr * k) / oa, (g * a + dg * k) / oa,
                         (b * a + db * k) / oa, oa)

    def fill(self, inside, paint, bbox=None):
        """Covers every pixel by the share of its sub-samples for which
        inside(x, y) holds; paint is a colour or a function of (x, y)."""
        x0, y0, x1, y1 = bbox if bbox else (0, 0, self.w, self.h)
        x0 = max(0, int(math.floor(x0)))
        y0 = max(0, int(math.floor(y0)))
        x1 = min(self.w, int(math.ceil(x1)))
        y1 = min(self.h, int(math.ceil(y1)))
        step = 1.0 / SS
        offsets = [(i + 0.5) * step for i in range(SS)]
        total = float(SS * SS)
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for oy in offsets:
                    for ox in offsets:
                        if inside(x + ox, y + oy):
                            hits += 1
                if hits:
                    color = paint(x + 0.5, y + 0.5) if callable(paint) else paint
                    self.blend(x, y, color, hits / total)

    def png_bytes(self):
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for r, g, b, a in row:
                raw.extend((to8(r), to8(g), to8(b), to8(a)))
        return encode_png(self.w, self.h, bytes(raw))

    def save_png(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(self.png_bytes())


def to8(v):
    return max(0, min(255, int(round(v * 255.0))))


def encode_png(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# --------------------------------------------------------------------------
# Shapes: predicates over a point


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    """Non-zero winding rule."""
    n = len(points)

    def inside(x, y):
        winding = 0
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            if ay <= y:
                if by > y and (bx - ax) * (y - ay) - (x - ax) * (by - ay) > 0:
                    winding += 1
            elif by <= y and (bx - ax) * (y - ay) - (x - ax) * (by - ay) < 0:
                winding -= 1
        return winding != 0
    return inside


def segment(ax, ay, bx, by, half_width):
    """A stroke with round caps."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= half_width * half_width
    return inside


def ring_sector(cx, cy, r_in, r_out, start_deg, span_deg):
    """Angles in degrees, counter-clockwise from +x with y pointing down
    turned upright (so 90 is straight up)."""
    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if not (r_in * r_in <= d2 <= r_out * r_out):
            return False
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360.0
        return (angle - start_deg) % 360.0 <= span_deg
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def vgrad(y0, y1, top, bottom):
    return lambda x, y: mix(top, bottom, (y - y0) / float(y1 - y0))


# --------------------------------------------------------------------------
# Pictures

WHITE = (1.0, 1.0, 1.0, 1.0)


def title_bar():
    """A blue band; the wave period divides the width so that the picture
    tiles without a seam when the window is wider than the design size."""
    w, h = 1059, 95
    top, bottom = hexcolor("1E6FD0"), hexcolor("2C83EF")
    c = Canvas(w, h)
    for y in range(h):
        color = mix(top, bottom, y / float(h - 1))
        row = c.px[y]
        for x in range(w):
            row[x] = color
    period = w / 3.0
    waves = [
        (52.0, 9.0, 0.0, 1.6, 0.10),
        (62.0, 7.0, 1.9, 1.1, 0.07),
        (40.0, 6.0, 3.7, 0.9, 0.05),
    ]
    for base, amp, phase, half, alpha in waves:
        for x in range(w):
            for y in range(h):
                # vertical distance to the curve, good enough for a gentle wave
                curve = base + amp * math.sin(2.0 * math.pi * x / period + phase)
                d = abs(y + 0.5 - curve)
                cov = max(0.0, min(1.0, half + 0.5 - d))
                if cov > 0.0:
                    c.blend(x, y, (1.0, 1.0, 1.0, alpha), cov)
        # a soft lighter area below each main wave
        if alpha >= 0.10:
            for x in range(w):
                curve = base + amp * math.sin(2.0 * math.pi * x / period + phase)
                for y in range(int(curve) + 1, h):
                    fade = 1.0 - (y - curve) / (h - curve)
                    c.blend(x, y, (1.0, 1.0, 1.0, 0.035 * fade))
    return c


def status_bar():
    """A light band behind the status bar. Qt tiles it afresh from the
    corner of every label in the bar, a few pixels lower: the gradient is
    gentle enough that the step does not show."""
    w, h = 8, 64
    top, bottom = hexcolor("F3F7FC"), hexcolor("DCE6F3")
    c = Canvas(w, h)
    for y in range(h):
        c.px[y] = [mix(top, bottom, y / float(h - 1))] * w
    return c


def minimize_glyph():
    c = Canvas(16, 16)
    c.fill(rect(3, 10, 13, 12), WHITE)
    return c


def maximize_glyph():
    c = Canvas(16, 16)
    c.fill(minus(rect(3, 3, 13, 13), rect(4.5, 5.5, 11.5, 11.5)), WHITE)
    return c


def close_glyph():
    c = Canvas(16, 16)
    c.fill(union(segment(4, 4, 12, 12, 1.05), segment(12, 4, 4, 12, 1.05)), WHITE)
    return c


def blue_arrow(up):
    """A bold blue arrow, pointing down (or up), 24 x 24."""
    def flip(points):
        return [(x, 24.0 - y) for x, y in points] if up else points

    outer = flip([(8.0, 2.5), (16.0, 2.5), (16.0, 11.0), (21.5, 11.0),
                  (12.0, 21.5), (2.5, 11.0), (8.0, 11.0)])
    inner = flip([(9.2, 3.7), (14.8, 3.7), (14.8, 12.2), (18.8, 12.2),
                  (12.0, 19.7), (5.2, 12.2), (9.2, 12.2)])
    c = Canvas(24, 24)
    edge = hexcolor("1452A8")
    light, dark = hexcolor("7CC3F7"), hexcolor("1E6FD0")
    grad = vgrad(21.5, 2.5, light, dark) if up else vgrad(2.5, 21.5, light, dark)
    c.fill(polygon(outer), edge)
    c.fill(polygon(inner), grad)
    # a highlight along the shaft
    shine = flip([(10.0, 4.5), (11.6, 4.5), (11.6, 12.5), (10.0, 12.5)])
    c.fill(polygon(shine), (1.0, 1.0, 1.0, 0.35))
    return c


def read_icon():
    """A page with text lines and a green arrow coming down onto it."""
    c = Canvas(24, 24)
    page_edge = hexcolor("5A7FA8")
    page = [(4.0, 2.0), (14.0, 2.0), (19.0, 7.0), (19.0, 22.0), (4.0, 22.0)]
    inner = [(5.0, 3.0), (13.6, 3.0), (18.0, 7.4), (18.0, 21.0), (5.0, 21.0)]
    c.fill(polygon(page), page_edge)
    c.fill(polygon(inner), vgrad(3, 21, hexcolor("FFFFFF"), hexcolor("E4EEF8")))
    c.fill(polygon([(13.5, 2.5), (18.5, 7.5), (13.5, 7.5)]), hexcolor("B9CCE2"))
    for i, y in enumerate((9.0, 11.5, 14.0)):
        c.fill(rect(7, y, 16 if i else 12, y + 1.0), hexcolor("9DB3CC"))
    arrow = [(9.5, 10.0), (14.5, 10.0), (14.5, 15.0), (18.0, 15.0),
             (12.0, 21.5), (6.0, 15.0), (9.5, 15.0)]
    arrow_in = [(10.5, 11.0), (13.5, 11.0), (13.5, 16.0), (15.8, 16.0),
                (12.0, 20.1), (8.2, 16.0), (10.5, 16.0)]
    c.fill(polygon(arrow), hexcolor("1F7A2E"))
    c.fill(polygon(arrow_in), vgrad(11, 20, hexcolor("7DDB6A"), hexcolor("2E9E3F")))
    return c


def save_icon():
    """A floppy disk."""
    c = Canvas(24, 24)
    body = polygon([(2.5, 2.5), (18.5, 2.5), (21.5, 5.5), (21.5, 21.5), (2.5, 21.5)])
    c.fill(body, hexcolor("1C4E8F"))
    body_in = polygon([(3.5, 3.5), (18.1, 3.5), (20.5, 5.9), (20.5, 20.5), (3.5, 20.5)])
    c.fill(body_in, vgrad(3.5, 20.5, hexcolor("4C93E6"), hexcolor("2467C2")))
    # metal shutter with its slot
    c.fill(rect(7, 3.5, 17, 9.5), vgrad(3.5, 9.5, hexcolor("E8EDF2"), hexcolor("B5C0CC")))
    c.fill(rect(13.5, 4.5, 15.5, 8.5), hexcolor("33465C"))
    # label
    c.fill(rounded_rect(5.5, 12, 18.5, 20.5, 1.0), hexcolor("FFFFFF"))
    for y in (14.0, 16.5):
        c.fill(rect(7.5, y, 16.5, y + 0.9), hexcolor("9DB3CC"))
    return c


def update_icon():
    """A circular refresh arrow."""
    c = Canvas(24, 24)
    cx, cy = 12.0, 12.0
    edge, light, dark = hexcolor("1F7A2E"), hexcolor("7DDB6A"), hexcolor("2E9E3F")
    grad = vgrad(2, 22, light, dark)

    def arrow_head(angle_deg, size):
        # head at the end of an arc that runs counter-clockwise, pointing along it
        a = math.radians(angle_deg)
        mid = 6.75
        px, py = cx + mid * math.cos(a), cy - mid * math.sin(a)
        tx, ty = -math.sin(a), -math.cos(a)      # tangent (counter-clockwise, y down)
        nx, ny = math.cos(a), -math.sin(a)       # outward normal
        tip = (px + tx * size * 1.1, py + ty * size * 1.1)
        left = (px + nx * size, py + ny * size)
        right = (px - nx * size, py - ny * size)
        return polygon([tip, left, right])

    for start in (20.0, 200.0):
        arc = ring_sector(cx, cy, 4.5, 9.0, start, 125.0)
        head_out = arrow_head(start + 125.0, 4.6)
        c.fill(union(arc, head_out), edge)
        arc_in = ring_sector(cx, cy, 5.4, 8.1, start + 2.0, 121.0)
        head_in = arrow_head(start + 125.5, 3.4)
        c.fill(union(arc_in, head_in), grad)
    return c


def door_icon():
    """Exit: an open door with a red arrow leaving it (16 x 16)."""
    c = Canvas(16, 16)
    c.fill(minus(rect(2, 1.5, 11, 14.5), rect(3, 2.5, 10, 14.5)), hexcolor("6B4A2B"))
    c.fill(polygon([(3, 2.5), (8.5, 4), (8.5, 15), (3, 14.5)]),
           vgrad(2.5, 15, hexcolor("C88A4D"), hexcolor("9A6230")))
    c.fill(circle(7.3, 9.2, 0.7), hexcolor("F3D27A"))
    c.fill(polygon([(8.5, 7.0), (11.5, 7.0), (11.5, 4.8), (15.2, 8.5),
                    (11.5, 12.2), (11.5, 10.0), (8.5, 10.0)]), hexcolor("B3261E"))
    c.fill(polygon([(9.3, 7.8), (12.3, 7.8), (12.3, 6.7), (14.1, 8.5),
                    (12.3, 10.3), (12.3, 9.2), (9.3, 9.2)]), hexcolor("F0564A"))
    return c


def page_with_arrow(out):
    """Export (arrow leaving the page) or import (arrow entering it), 16 x 16."""
    c = Canvas(16, 16)
    c.fill(polygon([(2, 1), (8.5, 1), (12, 4.5), (12, 15), (2, 15)]), hexcolor("5A7FA8"))
    c.fill(polygon([(3, 2), (8.1, 2), (11, 4.9), (11, 14), (3, 14)]),
           vgrad(2, 14, hexcolor("FFFFFF"), hexcolor("E4EEF8")))
    c.fill(polygon([(8, 1.5), (11.5, 5), (8, 5)]), hexcolor("B9CCE2"))
    for y in (6.5, 8.5, 10.5):
        c.fill(rect(4.5, y, 9.5, y + 0.8), hexcolor("9DB3CC"))
    if out:
        edge, fill = hexcolor("1F7A2E"), hexcolor("4CBF4A")
        shaft_x0, shaft_x1, head_base, tip = 7.5, 11.5, 11.5, 15.5
    else:
        edge, fill = hexcolor("1452A8"), hexcolor("3D8EE6")
        shaft_x0, shaft_x1, head_base, tip = 15.5, 11.0, 11.0, 6.5
    sign = 1.0 if tip > head_base else -1.0
    outer = [(shaft_x0, 9.6), (head_base, 9.6), (head_base, 7.4), (tip, 11.5),
             (head_base, 15.6), (head_base, 13.4), (shaft_x0, 13.4)]
    inner = [(shaft_x0 + 0.8 * sign, 10.4), (head_base + 0.8 * sign, 10.4),
             (head_base + 0.8 * sign, 9.3), (tip - 1.2 * sign, 11.5),
             (head_base + 0.8 * sign, 13.7), (head_base + 0.8 * sign, 12.6),
             (shaft_x0 + 0.8 * sign, 12.6)]
    c.fill(polygon(outer), edge)
    c.fill(polygon(inner), fill)
    return c


def app_icon(size):
    """A blue rounded square with a white T."""
    c = Canvas(size, size)
    s = size / 32.0
    c.fill(rounded_rect(1 * s, 1 * s, 31 * s, 31 * s, 6 * s), hexcolor("1452A8"))
    c.fill(rounded_rect(2 * s, 2 * s, 30 * s, 30 * s, 5 * s),
           vgrad(2 * s, 30 * s, hexcolor("3D94F2"), hexcolor("1E6FD0")))
    c.fill(union(rect(8 * s, 7 * s, 24 * s, 11.5 * s), rect(13.75 * s, 7 * s, 18.25 * s, 25 * s)),
           WHITE)
    return c


# --------------------------------------------------------------------------
# ICO: one 32-bit BMP entry per size (with its AND mask), read everywhere


def ico_bytes(canvases):
    entries = []
    for c in canvases:
        xor = bytearray()
        for row in reversed(c.px):
            for r, g, b, a in row:
                xor.extend((to8(b), to8(g), to8(r), to8(a)))
        mask_stride = ((c.w + 31) // 32) * 4
        mask = bytearray()
        for row in reversed(c.px):
            bits = bytearray(mask_stride)
            for x, (_, _, _, a) in enumerate(row):
                if to8(a) == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask.extend(bits)
        header = struct.pack("<IiiHHIIiiII", 40, c.w, c.h * 2, 1, 32, 0,
                             len(xor) + len(mask), 0, 0, 0, 0)
        entries.append((c.w, c.h, header + bytes(xor) + bytes(mask)))
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for w, h, data in entries:
        out.extend(struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset))
        offset += len(data)
    for _, _, data in entries:
        out.extend(data)
    return bytes(out)


def main():
    images = os.path.join(RES, "images")
    pictures = [
        ("bgg.png", title_bar),
        ("1382527184_minimize.png", minimize_glyph),
        ("1382527153_maximize.png", maximize_glyph),
        ("close-white-black-123.png", close_glyph),
        ("telvar/read.png", read_icon),
        ("telvar/save.png", save_icon),
        ("telvar/bg-r.png", status_bar),
        ("1382974001_arrow-down-blue.png", lambda: blue_arrow(False)),
        ("1382974059_arrow-up-blue.png", lambda: blue_arrow(True)),
        ("1382974484_adept_update.png", update_icon),
        ("file_exit.png", door_icon),
        ("file_export.png", lambda: page_with_arrow(True)),
        ("file_import.png", lambda: page_with_arrow(False)),
    ]
    for name, draw in pictures:
        path = os.path.join(images, name)
        draw().save_png(path)
        print("wrote", os.path.relpath(path, ROOT))
    ico = os.path.join(RES, "Default.ico")
    with open(ico, "wb") as f:
        f.write(ico_bytes([app_icon(32), app_icon(16)]))
    print("wrote", os.path.relpath(ico, ROOT))


if __name__ == "__main__":
    main()

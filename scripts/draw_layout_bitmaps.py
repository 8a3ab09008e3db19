#!/usr/bin/env python3
"""Draws the layouts' small built-in images and writes them as pixel arrays for the program, and
draws the pictures of the layouts' image buttons as PNG files.

Run from the repository root: python3 scripts/draw_layout_bitmaps.py
It rewrites ui/Layouts/MainFrame/LayoutBitmapsPixels.h, ui/Layouts/MainFrame/BatchBitmapsPixels.h,
ui/Layouts/ProfileManager/ProfileMgrBitmapsPixels.h and the PNG files in ui/Layouts/images.
"""
import math
import os
import struct
import zlib

MASK = (232, 232, 232)


def gears():
    w, h = 16, 14
    bg = (234, 234, 234)
    px = [[bg] * w for _ in range(h)]
    for cx, cy, r, teeth in ((5.5, 5.5, 4.2, 8), (11.5, 9.5, 3.2, 6)):
        for y in range(h):
            for x in range(w):
                dx, dy = x - cx, y - cy
                d = math.hypot(dx, dy)
                a = math.atan2(dy, dx)
                tooth = math.cos(a * teeth) > 0.3
                if d < r * 0.35:
                    continue
                if d < r or (tooth and d < r + 1.3):
                    px[y][x] = (90, 96, 104) if d > r * 0.7 else (140, 146, 154)
    return w, h, px, None


def disc(fill, symbol):
    w = h = 16
    px = [[MASK] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if math.hypot(x - 7.5, y - 7.5) <= 7.4:
                px[y][x] = fill
    for x, y in symbol:
        px[y][x] = (255, 255, 255)
    return w, h, px, None


def exclamation(top, bottom):
    points = []
    for y in range(top, bottom - 2):
        points += [(7, y), (8, y)]
    points += [(7, bottom), (8, bottom)]
    return points


def check_mark():
    points = []
    for x, y in ((4, 8), (5, 9), (6, 10), (7, 9), (8, 8), (9, 7), (10, 6), (11, 5)):
        points += [(x, y), (x, y - 1)]
    return points


def triangle():
    w = h = 16
    px = [[(0, 0, 0)] * w for _ in range(h)]
    alpha = [[0] * w for _ in range(h)]
    for y in range(1, 15):
        half = (y - 1) * 7.5 / 13
        for x in range(w):
            if abs(x + 0.5 - 8) <= half + 0.5:
                px[y][x] = (245, 150, 30)
                alpha[y][x] = 255
    for x, y in exclamation(5, 12):
        px[y][x] = (40, 30, 20)
    return w, h, px, alpha


def cross():
    w = h = 8
    px = [[(70, 70, 70)] * w for _ in range(h)]
    alpha = [[0] * w for _ in range(h)]
    for i in range(1, 7):
        for x, y in ((i, i), (7 - i, i)):
            alpha[y][x] = 255
    return w, h, px, alpha


def array(name, values):
    lines = []
    for i in range(0, len(values), 24):
        lines.append("    " + ", ".join(str(v) for v in values[i:i + 24]) + ",")
    return "const unsigned char %s[] = {\n%s\n};\n" % (name, "\n".join(lines))


def swap_arrows():
    """A blue curved double arrow on a transparent ground: a bow bulging to the right with one
    head pointing left at the top and one at the bottom."""
    w, h = 24, 40
    blue = (30, 100, 210)
    px = [[(0, 0, 0)] * w for _ in range(h)]
    alpha = [[0] * w for _ in range(h)]
    cx, cy, r = 8.0, 19.5, 12.5
    for y in range(h):
        for x in range(w):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            bow = dx > 0 and abs(math.hypot(dx, dy) - r) <= 1.6
            head = False
            for tip_y in (cy - r, cy + r):
                ax, ay = x + 0.5 - 2.0, y + 0.5 - tip_y
                head = head or (0 <= ax <= 7.0 and abs(ay) <= ax * 0.75)
            if bow or head:
                px[y][x] = blue
                alpha[y][x] = 255
    return w, h, px, alpha


def clear_sign():
    """A red round mark with a white cross, transparent around the disc."""
    w = h = 16
    red = (205, 35, 35)
    px = [[red] * w for _ in range(h)]
    alpha = [[0] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if math.hypot(x + 0.5 - 8, y + 0.5 - 8) <= 7.6:
                alpha[y][x] = 255
            if 4 <= x <= 11 and 4 <= y <= 11 and (abs(x - y) <= 0 or abs(x + y - 15) <= 0):
                px[y][x] = (255, 255, 255)
    return w, h, px, alpha


def mutable_array(name, values):
    return "inline " + array(name, values)[len("const "):]


def main():
    images = [gears(), disc((210, 30, 30), exclamation(3, 12)), disc((40, 160, 60), check_mark()),
              triangle(), cross()]
    out = ["#pragma once\n",
           "// Written by scripts/draw_layout_bitmaps.py: R, G, B per pixel, rows from the top, and",
           "// one alpha byte per pixel where the image has an alpha plane.\n",
           "namespace LayoutBitmapsPixels\n{"]
    for index, (w, h, px, alpha) in enumerate(images, start=1):
        out.append("constexpr int kWidth%d = %d, kHeight%d = %d;" % (index, w, index, h))
        out.append(array("kRgb%d" % index, [c for row in px for p in row for c in p]))
        if alpha:
            out.append(array("kAlpha%d" % index, [a for row in alpha for a in row]))
    out.append("} // namespace LayoutBitmapsPixels")
    with open("ui/Layouts/MainFrame/LayoutBitmapsPixels.h", "w") as f:
        f.write("\n".join(out) + "\n")
    # The profile manager page wraps these arrays in its images without copying them, so they
    # are writable and live as long as the program.
    out = ["#pragma once\n",
           "// Written by scripts/draw_layout_bitmaps.py: R, G, B per pixel, rows from the top, and",
           "// one alpha byte per pixel.\n",
           "namespace ProfileMgrBitmapsPixels\n{"]
    for index, (w, h, px, alpha) in enumerate((swap_arrows(), clear_sign())):
        out.append("constexpr int kWidth%d = %d, kHeight%d = %d;" % (index, w, index, h))
        out.append(mutable_array("kRgb%d" % index, [c for row in px for p in row for c in p]))
        out.append(mutable_array("kAlpha%d" % index, [a for row in alpha for a in row]))
    out.append("} // namespace ProfileMgrBitmapsPixels")
    with open("ui/Layouts/ProfileManager/ProfileMgrBitmapsPixels.h", "w") as f:
        f.write("\n".join(out) + "\n")
    os.makedirs("ui/Layouts/images", exist_ok=True)
    for name, (size, shapes) in BUTTONS.items():
        with open("ui/Layouts/images/" + name, "wb") as f:
            f.write(png(size, render(size, shapes)))
    for name, button in BANNERS.items():
        shapes = BUTTONS[button][1]
        with open("ui/Layouts/images/" + name, "wb") as f:
            f.write(png(48, render(48, shapes)))
    for name, (backdrop, curves) in SAMPLES.items():
        with open("ui/Layouts/images/" + name, "wb") as f:
            f.write(png(96, render(96, sample_chart(backdrop, curves))))
    for name, draw in PICTURES.items():
        size, pixels = draw()
        with open("ui/Layouts/images/" + name, "wb") as f:
            f.write(png(size, pixels))
    out = ["#pragma once\n",
           "// Written by scripts/draw_layout_bitmaps.py: R, G, B per pixel, rows from the top, and",
           "// one alpha byte per pixel where the image has an alpha plane.\n",
           "namespace BatchBitmapsPixels\n{"]
    for prefix, images in (("Job", JOB_ICONS), ("Button", BATCH_BUTTONS)):
        for index, draw in enumerate(images):
            w, h, rgb, alpha = draw()
            name = "%s%d" % (prefix, index)
            out.append("constexpr int kWidth%s = %d, kHeight%s = %d;" % (name, w, name, h))
            out.append(array("kRgb" + name, rgb))
            if alpha:
                out.append(array("kAlpha" + name, alpha))
    out.append("} // namespace BatchBitmapsPixels")
    with open("ui/Layouts/MainFrame/BatchBitmapsPixels.h", "w") as f:
        f.write("\n".join(out) + "\n")
    icon = render(16, ICON)
    with open("ui/MainWindow/VhwxPelto3IconPixels.h", "w") as f:
        f.write("#pragma once\n\n"
                "// Written by scripts/draw_layout_bitmaps.py: R, G, B, A per pixel, rows from the top.\n\n"
                "namespace VhwxPelto3IconPixels\n{\n"
                "constexpr int kSize = 16;\n" +
                array("kRgba", [c for row in icon for p in row for c in p]) +
                "} // namespace VhwxPelto3IconPixels\n")


# Button pictures: shapes on a transparent ground, each a test of a point in a 0..1 square and a
# colour, painted in order and smoothed by 4 x 4 samples per pixel.


def disc_shape(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def ring_shape(cx, cy, r, w, start=0.0, end=360.0):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return abs(d - r) <= w / 2 and (start <= a <= end if start <= end else a >= start or a <= end)
    return inside


def box_shape(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon_shape(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def line_shape(x0, y0, x1, y1, w):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= w / 2
    return inside


def render(size, shapes):
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(4):
                for sx in range(4):
                    x, y = (px + (sx + 0.5) / 4) / size, (py + (sy + 0.5) / 4) / size
                    colour = None
                    for inside, c in shapes:
                        if inside(x, y):
                            colour = c
                    if colour:
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
            row.append((round(r / a), round(g / a), round(b / a), round(255 * a / 16)) if a
                       else (0, 0, 0, 0))
        pixels.append(row)
    return pixels


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)
    width, height = size if isinstance(size, tuple) else (size, size)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


DARK = (60, 66, 74)
BLUE = (40, 110, 200)
WHITE = (255, 255, 255)
CYAN, MAGENTA, YELLOW = (0, 160, 225), (225, 0, 125), (250, 215, 0)
TILE = [(box_shape(0.04, 0.04, 0.96, 0.96), (236, 238, 242))]

BUTTONS = {
    # A house: roof, walls and a door.
    "HomeButton.png": (32, [(polygon_shape([(0.5, 0.08), (0.94, 0.5), (0.06, 0.5)]), DARK),
                            (box_shape(0.2, 0.45, 0.8, 0.92), DARK),
                            (box_shape(0.42, 0.62, 0.58, 0.92), (250, 250, 250))]),
    # A question mark in a blue disc.
    "HelpBtn.png": (24, [(disc_shape(0.5, 0.5, 0.47), BLUE),
                         (ring_shape(0.5, 0.38, 0.17, 0.1, 180, 90), WHITE),
                         (line_shape(0.5, 0.55, 0.5, 0.64, 0.1), WHITE),
                         (disc_shape(0.5, 0.78, 0.06), WHITE)]),
    # Device link: two colour spaces joined by an arrow.
    "DeviceLinkBtn.png": (64, TILE + [(disc_shape(0.27, 0.5, 0.17), CYAN),
                                      (disc_shape(0.73, 0.5, 0.17), MAGENTA),
                                      (line_shape(0.36, 0.5, 0.6, 0.5, 0.06), DARK),
                                      (polygon_shape([(0.66, 0.5), (0.56, 0.42), (0.56, 0.58)]), DARK)]),
    # Ink saving: an ink drop with a smaller one beside it.
    "ParvaneBtn.png": (64, TILE + [(disc_shape(0.42, 0.6, 0.22), DARK),
                                   (polygon_shape([(0.42, 0.12), (0.62, 0.5), (0.22, 0.5)]), DARK),
                                   (disc_shape(0.76, 0.74, 0.1), CYAN)]),
    # Link editing: a pencil over a link.
    "EditLinkBtn.png": (64, TILE + [(disc_shape(0.3, 0.66, 0.14), CYAN),
                                    (disc_shape(0.62, 0.66, 0.14), MAGENTA),
                                    (line_shape(0.3, 0.5, 0.78, 0.14, 0.1), YELLOW),
                                    (polygon_shape([(0.22, 0.6), (0.27, 0.45), (0.34, 0.54)]), DARK)]),
    # Printer profiling: four ink patches.
    "MultvEradeBtn.png": (64, TILE + [(box_shape(0.16, 0.16, 0.48, 0.48), CYAN),
                                      (box_shape(0.52, 0.16, 0.84, 0.48), MAGENTA),
                                      (box_shape(0.16, 0.52, 0.48, 0.84), YELLOW),
                                      (box_shape(0.52, 0.52, 0.84, 0.84), DARK)]),
    # Image colour matching: a picture with a sun and a hill.
    "ColorMatchBtn.png": (64, TILE + [(box_shape(0.14, 0.2, 0.86, 0.8), (150, 200, 240)),
                                      (disc_shape(0.68, 0.38, 0.1), YELLOW),
                                      (polygon_shape([(0.14, 0.8), (0.45, 0.45), (0.86, 0.8)]), (60, 150, 70))]),
    # Profile inspection: a magnifying glass.
    "ProfileInspectorBtn.png": (64, TILE + [(disc_shape(0.42, 0.42, 0.2), (200, 225, 245)),
                                            (ring_shape(0.42, 0.42, 0.2, 0.07), DARK),
                                            (line_shape(0.57, 0.57, 0.82, 0.82, 0.1), DARK)]),
    # Batch list: lines of a list with bullets.
    "BatchListBtn.png": (64, TILE + [c for i in range(4) for c in (
        (disc_shape(0.22, 0.24 + 0.17 * i, 0.05), BLUE),
        (line_shape(0.34, 0.24 + 0.17 * i, 0.8, 0.24 + 0.17 * i, 0.06), DARK))]),
}

# The main window's banner pictures: the task buttons' drawings, smaller.
BANNERS = {
    "DeviceLink.png": "DeviceLinkBtn.png",
    "EditLink.png": "EditLinkBtn.png",
    "Printer.png": "MultvEradeBtn.png",
    "Parvane.png": "ParvaneBtn.png",
    "ColorMatch.png": "ColorMatchBtn.png",
    "Batch.png": "BatchListBtn.png",
    "ProfileMgr.png": "ProfileInspectorBtn.png",
}

# The black-generation graph's pictures of the device link's separation types: ink amounts over
# the input from white (left) to black (right), on a backdrop of its own for each picture. A curve
# is a list of (input, amount) points, both 0..1.


def polyline(points, w):
    segments = [line_shape(0.1 + 0.85 * x0, 0.9 - 0.8 * y0, 0.1 + 0.85 * x1, 0.9 - 0.8 * y1, w)
                for (x0, y0), (x1, y1) in zip(points, points[1:])]
    return lambda x, y: any(inside(x, y) for inside in segments)


def sample_chart(backdrop, curves):
    shapes = [(box_shape(0.0, 0.0, 1.0, 1.0), backdrop),
              (line_shape(0.1, 0.05, 0.1, 0.9, 0.015), DARK),
              (line_shape(0.1, 0.9, 0.97, 0.9, 0.015), DARK)]
    return shapes + [(polyline(points, 0.03), colour) for colour, points in curves]


DIAGONAL = [(0.0, 0.0), (1.0, 1.0)]
CMY_KEPT = [(0.0, 0.0), (1.0, 0.92)]
CMY_LIMITED = [(0.0, 0.0), (0.6, 0.6), (1.0, 0.72)]
CMY_ARC = [(0.0, 0.0), (0.35, 0.42), (0.7, 0.5), (1.0, 0.4)]
K_LATE = [(0.0, 0.0), (0.15, 0.0), (1.0, 1.0)]
K_GCR = [(0.0, 0.0), (0.3, 0.08), (0.6, 0.38), (1.0, 1.0)]
K_GCR_LATE = [(0.0, 0.0), (0.3, 0.0), (0.6, 0.3), (1.0, 1.0)]

SAMPLES = {
    # Preserve separation: every ink keeps its amount.
    "SamplePreserveSep.png": ((236, 242, 252), [(CYAN, CMY_KEPT), (DARK, DIAGONAL)]),
    # ... with the total ink limited.
    "SamplePreserveSep2.png": ((236, 250, 240), [(CYAN, CMY_LIMITED), (DARK, DIAGONAL)]),
    # ... and pure colours without black.
    "SamplePreserveSep3.png": ((252, 240, 234), [(CYAN, CMY_LIMITED), (DARK, K_LATE)]),
    # Preserve black: black kept, the colour inks follow the destination.
    "SamplePreserveBlack.png": ((244, 236, 252), [(MAGENTA, CMY_ARC), (DARK, DIAGONAL)]),
    # Ink saving: black replaces part of the colour inks.
    "SampleParvane.png": ((250, 250, 228), [(YELLOW, CMY_ARC), (DARK, K_GCR)]),
    # ... keeping black out of the light colours.
    "SampleParvane2.png": ((230, 248, 250), [(YELLOW, CMY_ARC), (DARK, K_GCR_LATE)]),
}

# The program's window icon: three overlapping ink discs.
ICON = [(disc_shape(0.36, 0.38, 0.3), CYAN), (disc_shape(0.64, 0.38, 0.3), MAGENTA),
        (disc_shape(0.5, 0.64, 0.3), YELLOW)]

# The start-up pictures: splash, banners, rainbow line, home picture and the task panel's
# information bubbles. They are larger, so each pixel is one sample of a colour function of the
# pixel's centre (x, y in pixels) that returns (r, g, b, a).


def picture(width, height, colour):
    return (width, height), [[colour(x + 0.5, y + 0.5) for x in range(width)]
                             for y in range(height)]


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def hue(t):
    r, g, b = (max(0.0, min(1.0, abs((t * 6 + k) % 6 - 3) - 1)) for k in (0, 4, 2))
    return round(255 * r), round(255 * g), round(255 * b)


BRAND = (0, 43, 71)
LIGHT = (242, 242, 242)
INKS = ((0, 0.36, 0.38, CYAN), (0, 0.64, 0.38, MAGENTA), (0, 0.5, 0.64, YELLOW))


def inks(x, y, cx, cy, r, ground):
    """Three overlapping ink discs on white paper, multiplied where they overlap as inks print;
    the ground outside them."""
    colour = None
    for _, dx, dy, ink in INKS:
        if math.hypot(x - cx - (dx - 0.5) * 2 * r, y - cy - (dy - 0.5) * 2 * r) <= 0.6 * r:
            colour = tuple((colour or (255, 255, 255))[i] * ink[i] // 255 for i in range(3))
    return colour or ground


def splash():
    def colour(x, y):
        ground = mix(BRAND, (20, 96, 140), y / 300 + 0.3 * x / 480)
        return inks(x, y, 360, 120, 80, ground) + (255,)
    return picture(480, 300, colour)


def banner_pict():
    # The logo alone: the brand text beside it is the language table's "TopBannerText".
    def colour(x, y):
        c = inks(x, y, 28, 28, 24, (255, 255, 255))
        return c + ((255,) if c != (255, 255, 255) else (0,))
    return picture(56, 56, colour)


def banner_left_pict():
    return picture(300, 66, lambda x, y: mix((20, 96, 140), BRAND, x / 300) +
                   (round(255 * max(0.0, 1 - x / 300)),))


def rainbow():
    return picture(256, 1, lambda x, y: hue(x / 256) + (255,))


def background_img():
    def colour(x, y):
        c = inks(x, y, 200, 150, 110, LIGHT)
        return c + ((255,) if c != LIGHT else (0,))
    return picture(400, 300, colour)


def bubble(task, band):
    """A rounded card with the task's band colour at the top, its button picture in the middle
    and room for the two text lines that the language table centres at (315, 188) and
    (315, 223)."""
    w, h = 630, 250
    shapes = BUTTONS[task][1]

    def colour(x, y):
        r = 18
        cx, cy = min(max(x, r), w - r), min(max(y, r), h - r)
        if math.hypot(x - cx, y - cy) > r:
            return LIGHT + (255,)
        if y < 40:
            return band + (255,)
        u, v = (x - 263) / 104, (y - 50) / 104
        if 0 <= u <= 1 and 0 <= v <= 1:
            for inside, c in reversed(shapes):
                if inside(u, v):
                    return c + (255,)
        # The first text's default colour is light, the second's black.
        return BRAND + (255,) if 165 <= y < 205 else (250, 250, 250, 255)
    return picture(w, h, colour)


PICTURES = {
    "Splash.png": splash,
    "BannerPict.png": banner_pict,
    "BannerLeftPict.png": banner_left_pict,
    "Rainbow.png": rainbow,
    "BackgroundImg.png": background_img,
    "PrinterProfilingBg.png": lambda: bubble("MultvEradeBtn.png", (193, 219, 160)),
    "DLProfilingBg.png": lambda: bubble("DeviceLinkBtn.png", (224, 64, 64)),
    "DLEditingBg.png": lambda: bubble("EditLinkBtn.png", (255, 239, 0)),
    "DLInkSaveBg.png": lambda: bubble("ParvaneBtn.png", (224, 64, 224)),
    "ColorMatchBg.png": lambda: bubble("ColorMatchBtn.png", (204, 213, 218)),
    "ProfileManagerBg.png": lambda: bubble("ProfileInspectorBtn.png", (204, 213, 218)),
    "BatchBg.png": lambda: bubble("BatchListBtn.png", (204, 213, 218)),
}


# The batch page's pictures: job-type icons for the job list and the pictures of its buttons. The
# plain RGB ones are laid on the ground they are shown on: the list's white, the buttons' face.


def render_wh(w, h, shapes):
    pixels = []
    for py in range(h):
        row = []
        for px in range(w):
            r = g = b = a = 0.0
            for sy in range(4):
                for sx in range(4):
                    x, y = (px + (sx + 0.5) / 4) / w, (py + (sy + 0.5) / 4) / h
                    colour = None
                    for inside, c in shapes:
                        if inside(x, y):
                            colour = c
                    if colour:
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
            row.append([round(r / a), round(g / a), round(b / a), round(255 * a / 16)] if a
                       else [0, 0, 0, 0])
        pixels.append(row)
    return pixels


# Letters of three by five pixels (M five wide), drawn on top of the smoothed shapes.
GLYPHS = {
    "P": ["###", "#.#", "###", "#..", "#.."],
    "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "F": ["###", "#..", "##.", "#..", "#.."],
    "X": ["#.#", "#.#", ".#.", "#.#", "#.#"],
    "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#"],
    "L": ["#..", "#..", "#..", "#..", "###"],
}


def letters(pixels, text, x0, y0, colour):
    x = x0
    for ch in text:
        glyph = GLYPHS[ch]
        for dy, line in enumerate(glyph):
            for dx, mark in enumerate(line):
                if mark == "#":
                    pixels[y0 + dy][x + dx] = list(colour) + [255]
        x += len(glyph[0]) + 1
    return pixels


def planes(pixels, ground=None):
    """RGB bytes and alpha bytes; with a ground the picture is laid on it and has no alpha."""
    rgb, alpha = [], []
    for row in pixels:
        for r, g, b, a in row:
            if ground:
                t = a / 255
                rgb += [round(ground[i] * (1 - t) + (r, g, b)[i] * t) for i in range(3)]
            else:
                rgb += [r, g, b]
                alpha.append(a)
    return len(pixels[0]), len(pixels), rgb, (alpha if not ground else None)


def sheet(x0, y0, x1, y1, fold):
    """A sheet of paper with a folded top-right corner and a dark edge."""
    edge = 1.0 / 16
    outer = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    inner = [(x0 + edge, y0 + edge), (x1 - fold, y0 + edge), (x1 - edge, y0 + fold),
             (x1 - edge, y1 - edge), (x0 + edge, y1 - edge)]
    return [(polygon_shape(outer), (90, 96, 104)), (polygon_shape(inner), WHITE),
            (polygon_shape([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]), (200, 204, 210))]


LIST_GROUND = (255, 255, 255)
FACE = (240, 240, 240)
PAGE = sheet(0.14, 0.04, 0.86, 0.96, 0.25)


def colour_triangle():
    a, b, c = (0.5, 0.4), (0.26, 0.84), (0.74, 0.84)
    m = ((a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3)
    return [(polygon_shape([a, b, m]), (220, 40, 40)), (polygon_shape([b, c, m]), (40, 170, 60)),
            (polygon_shape([c, a, m]), (40, 90, 220))]


def profile_icon():
    return planes(render(16, PAGE + colour_triangle()), LIST_GROUND)


def link_icon():
    return planes(letters(render(16, PAGE), "DL", 4, 7, BLUE), LIST_GROUND)


def creator_icon():
    return planes(render(16, PAGE + [(disc_shape(0.36, 0.62, 0.13), CYAN),
                                     (disc_shape(0.64, 0.62, 0.13), MAGENTA),
                                     (line_shape(0.36, 0.62, 0.64, 0.62, 0.08), DARK)]),
                  LIST_GROUND)


def ink_saving_icon():
    return planes(render(16, PAGE + [(disc_shape(0.5, 0.68, 0.17), DARK),
                                     (polygon_shape([(0.5, 0.3), (0.66, 0.62), (0.34, 0.62)]), DARK)]),
                  LIST_GROUND)


def document_button(extra, ground=FACE, text=None, colour=None):
    pixels = render(24, sheet(0.16, 0.04, 0.84, 0.96, 0.25) + extra)
    if text:
        letters(pixels, text, 12 - (sum(len(GLYPHS[ch][0]) + 1 for ch in text) - 1) // 2, 11, colour)
    return planes(pixels, ground)


def eye():
    almond = lambda x, y: math.hypot(x - 0.5, y - 1.05) <= 0.72 and math.hypot(x - 0.5, y + 0.05) <= 0.72
    white = lambda x, y: math.hypot(x - 0.5, y - 1.1) <= 0.7 and math.hypot(x - 0.5, y + 0.1) <= 0.7
    return planes(render(25, [(almond, DARK), (white, WHITE), (disc_shape(0.5, 0.5, 0.17), BLUE),
                              (disc_shape(0.5, 0.5, 0.08), (20, 20, 20))]))


def folder_up():
    tan = (230, 180, 60)
    return planes(render(25, [(box_shape(0.08, 0.18, 0.42, 0.3), (200, 150, 40)),
                              (box_shape(0.08, 0.26, 0.92, 0.86), tan),
                              (polygon_shape([(0.5, 0.34), (0.72, 0.56), (0.28, 0.56)]), BLUE),
                              (box_shape(0.43, 0.54, 0.57, 0.78), BLUE)]))


def rainbow_gear():
    def sector(k):
        def inside(x, y):
            dx, dy = x - 0.5, y - 0.5
            d = math.hypot(dx, dy)
            a = math.atan2(dy, dx)
            tooth = math.cos(a * 8) > 0.2
            if d < 0.14 or not (d < 0.36 or (tooth and d < 0.47)):
                return False
            return int(((a + math.pi) / (2 * math.pi)) * 6) % 6 == k
        return inside
    return planes(render(25, [(sector(k), hue(k / 6)) for k in range(6)]))


def play():
    return planes(render_wh(25, 24, [(disc_shape(0.5, 0.5, 0.47), DARK),
                                     (polygon_shape([(0.38, 0.28), (0.74, 0.5), (0.38, 0.72)]), WHITE)]))


def stop():
    rounded = lambda x, y: (0.08 <= x <= 0.92 and 0.08 <= y <= 0.92 and
                            math.hypot(max(abs(x - 0.5) - 0.26, 0), max(abs(y - 0.5) - 0.26, 0)) <= 0.16)
    return planes(render(24, [(rounded, DARK), (box_shape(0.32, 0.32, 0.68, 0.68), WHITE)]), FACE)


def waste_bin():
    grey = (110, 116, 124)
    return planes(render(24, [(box_shape(0.38, 0.06, 0.62, 0.16), grey),
                              (box_shape(0.16, 0.14, 0.84, 0.22), grey),
                              (polygon_shape([(0.22, 0.26), (0.78, 0.26), (0.72, 0.94), (0.28, 0.94)]), grey),
                              (box_shape(0.36, 0.34, 0.4, 0.86), FACE),
                              (box_shape(0.48, 0.34, 0.52, 0.86), FACE),
                              (box_shape(0.6, 0.34, 0.64, 0.86), FACE)]), FACE)


JOB_ICONS = [profile_icon, link_icon, link_icon, creator_icon, ink_saving_icon, profile_icon,
             profile_icon]
BATCH_BUTTONS = [
    lambda: document_button([], text="PDF", colour=(200, 30, 30)),
    lambda: document_button([], ground=None, text="XML", colour=(230, 120, 0)),
    lambda: document_button([(polygon_shape([(0.5, 0.3), (0.7, 0.52), (0.3, 0.52)]), BLUE),
                             (box_shape(0.43, 0.5, 0.57, 0.8), BLUE)]),
    eye, folder_up, rainbow_gear, play, stop, waste_bin,
]

main()

#!/usr/bin/env python3
"""Draws the layouts' small built-in images and writes them as pixel arrays for the program.

Run from the repository root: python3 scripts/draw_layout_bitmaps.py
It rewrites ui/Layouts/LayoutBitmapsPixels.h.
"""
import math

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
    with open("ui/Layouts/LayoutBitmapsPixels.h", "w") as f:
        f.write("\n".join(out) + "\n")


main()

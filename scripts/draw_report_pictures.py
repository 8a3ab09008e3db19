#!/usr/bin/env python3
"""Draws the pictures of the re-optimiser's report and writes them as JPEG files beside the
program's other resources: the a*b* plane behind the paper chart, the notes' icon and the
backgrounds of the colour-difference and gain bars.

Run from the repository root: python3 scripts/draw_report_pictures.py
It needs cjpeg (libjpeg-turbo-progs) and rewrites BgLab.jpg, BlackInfo.jpg, StatBarBg.jpg and
PctBarBg.jpg in data/Resources.
"""
import math
import os
import subprocess

OUT = os.path.join("data", "Resources")


def lab_to_srgb(l, a, b):
    fy = (l + 16) / 116
    fx, fz = fy + a / 500, fy - b / 200

    def inverse(t):
        return t ** 3 if t > 6 / 29 else 3 * (6 / 29) ** 2 * (t - 4 / 29)

    # D65 white: the picture is for the screen and the page, not a measurement.
    x, y, z = 0.95047 * inverse(fx), inverse(fy), 1.08883 * inverse(fz)
    linear = (3.2406 * x - 1.5372 * y - 0.4986 * z,
              -0.9689 * x + 1.8758 * y + 0.0415 * z,
              0.0557 * x - 0.2040 * y + 1.0570 * z)

    def encode(c):
        c = min(max(c, 0.0), 1.0)
        c = 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055
        return int(round(255 * c))

    return tuple(encode(c) for c in linear)


def lab_plane():
    # 10 pixels per unit, a* = b* = 0 in the middle, b* upward; pale so that the grid reads.
    size = 280
    rows = []
    for row in range(size):
        b = (size / 2 - row - 0.5) / 10
        rows.append([lab_to_srgb(85, (col + 0.5 - size / 2) / 10, b) for col in range(size)])
    return size, size, rows


def info_icon():
    size = 32
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x - 15.5, y - 15.5)
            inside = d <= 14.5
            stem = 14 <= x <= 17 and 13 <= y <= 24
            dot = math.hypot(x - 15.5, y - 8.5) <= 2.2
            row.append((255, 255, 255) if not inside or stem or dot else (0, 0, 0))
        rows.append(row)
    return size, size, rows


def ramp(width, height, stops):
    rows = []
    for _ in range(height):
        row = []
        for x in range(width):
            t = x / (width - 1) * (len(stops) - 1)
            i = min(int(t), len(stops) - 2)
            f = t - i
            row.append(tuple(int(round(stops[i][c] + (stops[i + 1][c] - stops[i][c]) * f))
                             for c in range(3)))
        rows.append(row)
    return width, height, rows


def write_jpeg(name, picture):
    width, height, rows = picture
    ppm = b"P6\n%d %d\n255\n" % (width, height) + bytes(v for row in rows for p in row for v in p)
    path = os.path.join(OUT, name)
    with open(path, "wb") as out:
        subprocess.run(["cjpeg", "-quality", "90", "-optimize"], input=ppm, stdout=out, check=True)


def main():
    write_jpeg("BgLab.jpg", lab_plane())
    write_jpeg("BlackInfo.jpg", info_icon())
    # Light to dark: small differences on green, large ones on red.
    write_jpeg("StatBarBg.jpg",
               ramp(300, 30, [(226, 244, 222), (250, 246, 210), (246, 222, 214)]))
    write_jpeg("PctBarBg.jpg", ramp(300, 16, [(240, 240, 240), (214, 232, 244)]))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the verdict icons of the certification report as 48 x 48 uncompressed RGB TIFFs.

Run from the repository root: PYTHONPATH=scripts python3 scripts/draw_verdict_icons.py
It rewrites data/Resources/ok.tif (green disc with a tick), acceptable.tif (orange disc with an
exclamation mark) and notok.tif (red disc with a cross).
"""
from draw_pso_logo import write_rgb_tiff

SIZE = 48
CENTRE = (SIZE - 1) / 2.0
WHITE = (255, 255, 255)


def near_segment(x, y, x0, y0, x1, y1, half_width):
    dx, dy = x1 - x0, y1 - y0
    length2 = float(dx * dx + dy * dy)
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
    px, py = x0 + t * dx - x, y0 + t * dy - y
    return px * px + py * py <= half_width * half_width


def tick(x, y):
    return near_segment(x, y, 13, 25, 20, 33, 3) or near_segment(x, y, 20, 33, 35, 15, 3)


def exclamation(x, y):
    return near_segment(x, y, 23.5, 11, 23.5, 27, 3) or near_segment(x, y, 23.5, 35, 23.5, 35, 3)


def cross(x, y):
    return near_segment(x, y, 15, 15, 32, 32, 3) or near_segment(x, y, 32, 15, 15, 32, 3)


def icon(disc, mark):
    def pixel(x, y):
        r2 = (x - CENTRE) ** 2 + (y - CENTRE) ** 2
        if r2 > 23 ** 2:
            return WHITE
        if mark(x, y):
            return WHITE
        return disc
    return pixel


ICONS = [
    ("ok.tif", (0, 121, 38), tick),
    ("acceptable.tif", (255, 126, 0), exclamation),
    ("notok.tif", (192, 0, 0), cross),
]


def main():
    for name, disc, mark in ICONS:
        write_rgb_tiff("data/Resources/" + name, SIZE, SIZE, icon(disc, mark))


if __name__ == "__main__":
    main()

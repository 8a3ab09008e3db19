#!/usr/bin/env python3
"""Oracles of the graph-script builders, written beside this script.

gamma22.txt: input and output in percent of a gamma 2.2 curve sampled at 255 steps,
100 * (x / 100) ** 2.2 by numpy.
fogra29_points.txt: the "p" lines of the measured points of FOGRA29L's gamut chart: the patches
without black whose colour, taken as RGB = 1 - CMY and turned into HSV by colorsys (hue in
degrees, saturation and value in percent, each rounded half up), has value 100 and a hue that is a
multiple of 60 or a saturation of 20, 40, 70 or 100; a* and b* as measured.
"""
import colorsys
import math
import os

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
FOGRA29 = "/usr/share/color/icc/FOGRA29L.ti3"


def gamma():
    x = numpy.linspace(0.0, 100.0, 255)
    y = 100.0 * (x / 100.0) ** 2.2
    with open(os.path.join(HERE, "gamma22.txt"), "w") as out:
        for a, b in zip(x, y):
            out.write("%.9f %.9f\n" % (a, b))


def read_ti3(path):
    names, rows, state = [], [], None
    for line in open(path):
        words = line.split()
        if not words:
            continue
        if words[0] in ("BEGIN_DATA_FORMAT", "BEGIN_DATA"):
            state = words[0]
        elif words[0] in ("END_DATA_FORMAT", "END_DATA"):
            state = None
        elif state == "BEGIN_DATA_FORMAT":
            names += words
        elif state == "BEGIN_DATA":
            rows.append(dict(zip(names, words)))
    return rows


def half_up(value):
    return math.floor(value + 0.5)


def points():
    with open(os.path.join(HERE, "fogra29_points.txt"), "w") as out:
        for row in read_ti3(FOGRA29):
            if float(row["CMYK_K"]) > 0.0:
                continue
            rgb = [1.0 - float(row[k]) / 100.0 for k in ("CMYK_C", "CMYK_M", "CMYK_Y")]
            h, s, v = colorsys.rgb_to_hsv(*rgb)
            h, s, v = half_up(h * 360.0), half_up(s * 100.0), half_up(v * 100.0)
            if v == 100 and (h % 60 == 0 or s in (20, 40, 70, 100)):
                out.write("p %f %f\n" % (float(row["LAB_A"]), float(row["LAB_B"])))


gamma()
points()

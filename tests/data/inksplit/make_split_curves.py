#!/usr/bin/python3
"""Writes split_curves.txt: light and dark ink curves of an ink split, computed with numpy.

Run with Debian's python3-numpy installed:
    /usr/bin/python3 make_split_curves.py > split_curves.txt
Rows: dark start a, dark maximum b, light slope c, light maximum d (percent), then the 256 light
samples and the 256 dark samples over t = k / 255. The light ink follows o t^2 + m t with slope
m = 0.02 c (plus sqrt(0.0004 c (c - d)) when c > d) and o = d / 100 - m; the dark ink covers what
the light ink, scaled by v = 1 / (m + a o / 100), leaves of t, up to b percent.
"""
import numpy as np

CASES = [
    (30.0, 100.0, 50.0, 40.0),
    (0.0, 80.0, 30.0, 60.0),
    (20.0, 100.0, 0.0, 50.0),
    (10.0, 90.0, 70.0, 100.0),
    (100.0, 100.0, 100.0, 100.0),
]

print("# a b c d, 256 light samples, 256 dark samples")
for a, b, c, d in CASES:
    t = np.arange(256) / 255.0
    m = 0.02 * c + (np.sqrt(0.0004 * c * (c - d)) if c > d else 0.0)
    o = d / 100.0 - m
    v = 1.0 if m <= 0 else 1.0 / (m + a * o / 100.0)
    u = np.clip(o * t * t + m * t, 0.0, 1.0)
    rest = 1.0 - u * v
    with np.errstate(divide="ignore", invalid="ignore"):
        q = np.where(rest <= 0, b / 100.0, np.clip((t - u * v) * (b / 100.0) / rest, 0.0, 1.0))
    values = [a, b, c, d] + list(u) + list(q)
    print(" ".join("%.17g" % x for x in values))

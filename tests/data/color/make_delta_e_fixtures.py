#!/usr/bin/python3
"""Writes delta_e_reference.txt: colour differences by reference functions written from the
publications, and checks the typed CIEDE2000 table against LittleCMS.

Run with Debian's liblcms2-2 and python3-numpy installed:
    /usr/bin/python3 make_delta_e_fixtures.py > delta_e_reference.txt

First it checks every pair of ciede2000_sharma.txt (typed from Sharma, Wu and Dalal, Color Res.
Appl. 30(1), 2005, Table 1) in both orders against LittleCMS 2.14 cmsCIE2000DeltaE(..., 1, 1, 1)
and against the reference function below, to 4 decimals; it stops with an error on any mismatch.

Lines (every number printed with 17 significant digits; Lab relative to D50 (96.42, 100, 82.49)):
  <metric>  L1 a1 b1  L2 a2 b2  dE  dL dC dH
metric is one of
  e94     CIE94 with kL = kC = kH = 1, weights 1 + 0.045 Cm and 1 + 0.015 Cm from the geometric
          mean Cm = sqrt(C1 C2) of both chromas (not the chroma of one reference colour).
  e94mod  the same after X has become 1.06 X - 0.1 Z in the colour and in the white (CIELAB of the
          modified tristimulus values).
  din99   DIN 6176 (kE = kCH = 1): Euclidean distance in L99 a99 b99.
  din99d  Cui, Luo, Rigg, Cao, Sueeda (Color Res. Appl. 27(4), 2002): X becomes 1.12 X - 0.12 Z,
          then the DIN99d formulas; the lightness factor is written 100 / ln 1.36, of which the
          paper's 325.22 is the rounded value.
dL and dC are colour 1 minus colour 2 in the metric's space; dH is the textbook
2 sqrt(C1 C2) sin((h1 - h2) / 2) with h1 - h2 taken the shorter way round, divided by the same
weight as dC where the metric weights it (e94, e94mod).
"""
import ctypes
import math
import os
import sys

import numpy as np

lcms = ctypes.CDLL("liblcms2.so.2")


class Lab(ctypes.Structure):
    _fields_ = [("L", ctypes.c_double), ("a", ctypes.c_double), ("b", ctypes.c_double)]


lcms.cmsCIE2000DeltaE.argtypes = [ctypes.POINTER(Lab), ctypes.POINTER(Lab), ctypes.c_double,
                                  ctypes.c_double, ctypes.c_double]
lcms.cmsCIE2000DeltaE.restype = ctypes.c_double

WHITE = (96.42, 100.0, 82.49)


def g(v):
    return "%.17g" % v


def ciede2000(l1, a1, b1, l2, a2, b2):
    """Sharma, Wu and Dalal's equations (2) to (21) with kL = kC = kH = 1."""
    c_mean = (math.hypot(a1, b1) + math.hypot(a2, b2)) / 2.0
    gg = 0.5 * (1.0 - math.sqrt(c_mean ** 7 / (c_mean ** 7 + 25.0 ** 7)))
    a1p, a2p = (1.0 + gg) * a1, (1.0 + gg) * a2
    c1p, c2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360.0 if c1p else 0.0
    h2p = math.degrees(math.atan2(b2, a2p)) % 360.0 if c2p else 0.0
    if c1p * c2p == 0.0:
        dh = 0.0
        h_mean = h1p + h2p
    else:
        dh = h2p - h1p
        if dh > 180.0:
            dh -= 360.0
        elif dh < -180.0:
            dh += 360.0
        if abs(h1p - h2p) <= 180.0:
            h_mean = (h1p + h2p) / 2.0
        elif h1p + h2p < 360.0:
            h_mean = (h1p + h2p + 360.0) / 2.0
        else:
            h_mean = (h1p + h2p - 360.0) / 2.0
    d_l, d_c = l2 - l1, c2p - c1p
    d_h = 2.0 * math.sqrt(c1p * c2p) * math.sin(math.radians(dh) / 2.0)
    l_mean, c_mean_p = (l1 + l2) / 2.0, (c1p + c2p) / 2.0
    t = (1.0 - 0.17 * math.cos(math.radians(h_mean - 30.0)) + 0.24 * math.cos(math.radians(2.0 * h_mean))
         + 0.32 * math.cos(math.radians(3.0 * h_mean + 6.0)) - 0.20 * math.cos(math.radians(4.0 * h_mean - 63.0)))
    d_theta = 30.0 * math.exp(-((h_mean - 275.0) / 25.0) ** 2)
    r_c = 2.0 * math.sqrt(c_mean_p ** 7 / (c_mean_p ** 7 + 25.0 ** 7))
    s_l = 1.0 + 0.015 * (l_mean - 50.0) ** 2 / math.sqrt(20.0 + (l_mean - 50.0) ** 2)
    s_c = 1.0 + 0.045 * c_mean_p
    s_h = 1.0 + 0.015 * c_mean_p * t
    r_t = -math.sin(math.radians(2.0 * d_theta)) * r_c
    return math.sqrt((d_l / s_l) ** 2 + (d_c / s_c) ** 2 + (d_h / s_h) ** 2
                     + r_t * (d_c / s_c) * (d_h / s_h))


def lcms2000(p, q):
    return lcms.cmsCIE2000DeltaE(Lab(*p), Lab(*q), 1.0, 1.0, 1.0)


def check_sharma_table():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ciede2000_sharma.txt")
    for line in open(path):
        if line.startswith("#"):
            continue
        v = [float(x) for x in line.split()]
        p, q, published = v[1:4], v[4:7], v[7]
        for name, value in (("lcms", lcms2000(p, q)), ("lcms swapped", lcms2000(q, p)),
                            ("reference", ciede2000(*p, *q)), ("reference swapped", ciede2000(*q, *p))):
            if round(value, 4) != published:
                sys.exit("pair %d: %s gives %.6f, the table %.4f" % (v[0], name, value, published))


def lab_to_xyz(lab):
    l, a, b = lab
    fy = (l + 16.0) / 116.0
    fs = (fy + a / 500.0, fy, fy - b / 200.0)
    return tuple(w * (f ** 3 if f > 6.0 / 29.0 else 3.0 * (6.0 / 29.0) ** 2 * (f - 4.0 / 29.0))
                 for w, f in zip(WHITE, fs))


def xyz_to_lab(xyz, white):
    def f(t):
        return t ** (1.0 / 3.0) if t > (6.0 / 29.0) ** 3 else t / (3.0 * (6.0 / 29.0) ** 2) + 4.0 / 29.0
    fx, fy, fz = (f(c / w) for c, w in zip(xyz, white))
    return (116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz))


def modified_lab(lab, kx, kz):
    x, y, z = lab_to_xyz(lab)
    white = (kx * WHITE[0] + kz * WHITE[2], WHITE[1], WHITE[2])
    return xyz_to_lab((kx * x + kz * z, y, z), white)


def polar(p, q):
    """dL, dC and the textbook signed dH of two colours of an opponent space."""
    c1, c2 = math.hypot(p[1], p[2]), math.hypot(q[1], q[2])
    dh = math.atan2(p[2], p[1]) - math.atan2(q[2], q[1])
    dh = math.remainder(dh, 2.0 * math.pi)
    return p[0] - q[0], c1 - c2, 2.0 * math.sqrt(c1 * c2) * math.sin(dh / 2.0)


def e94(p, q):
    d_l, d_c, d_h = polar(p, q)
    cm = math.sqrt(math.hypot(p[1], p[2]) * math.hypot(q[1], q[2]))
    return d_l, d_c / (1.0 + 0.045 * cm), d_h / (1.0 + 0.015 * cm)


def din99(lab):
    l, a, b = lab
    c16, s16 = math.cos(math.radians(16.0)), math.sin(math.radians(16.0))
    e = a * c16 + b * s16
    f = 0.7 * (-a * s16 + b * c16)
    c99 = math.log(1.0 + 0.045 * math.hypot(e, f)) / 0.045
    h = math.atan2(f, e)
    return (105.51 * math.log(1.0 + 0.0158 * l), c99 * math.cos(h), c99 * math.sin(h))


def din99d(lab):
    l, a, b = modified_lab(lab, 1.12, -0.12)
    c50, s50 = math.cos(math.radians(50.0)), math.sin(math.radians(50.0))
    e = a * c50 + b * s50
    f = 1.14 * (-a * s50 + b * c50)
    c99 = 22.5 * math.log(1.0 + 0.06 * math.hypot(e, f))
    h = math.atan2(f, e) + math.radians(50.0)
    return (100.0 / math.log(1.36) * math.log(1.0 + 0.0036 * l), c99 * math.cos(h), c99 * math.sin(h))


METRICS = {
    "e94": lambda p, q: e94(p, q),
    "e94mod": lambda p, q: e94(modified_lab(p, 1.06, -0.1), modified_lab(q, 1.06, -0.1)),
    "din99": lambda p, q: polar(din99(p), din99(q)),
    "din99d": lambda p, q: polar(din99d(p), din99d(q)),
}


def main():
    check_sharma_table()
    rng = np.random.default_rng(20050101)
    for name, metric in METRICS.items():
        for _ in range(120):
            p = (rng.uniform(1.0, 100.0), rng.uniform(-100.0, 100.0), rng.uniform(-100.0, 100.0))
            # Half the pairs lie close together, where the hue part is small and its sign matters.
            spread = 100.0 if rng.uniform() < 0.5 else 3.0
            q = tuple(min(max(p[0] + rng.uniform(-spread, spread), 1.0), 100.0) if i == 0
                      else p[i] + rng.uniform(-spread, spread) for i in range(3))
            d = metric(p, q)
            print(name, *map(g, p), *map(g, q), g(math.sqrt(sum(x * x for x in d))), *map(g, d))


if __name__ == "__main__":
    main()

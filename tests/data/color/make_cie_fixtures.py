#!/usr/bin/python3
"""Writes cie_lcms.txt: CIE colour conversions computed by LittleCMS, under the D50 white.

Run with Debian's liblcms2-2 and python3-numpy installed:
    /usr/bin/python3 make_cie_fixtures.py > cie_lcms.txt

Lines (every number printed with 17 significant digits):
  xyz  X Y Z  Lab(L a b)  xyY(x y Y)  LCh(L C h)  u'v'(u v)  Luv(L u v)
      Lab from cmsXYZ2Lab, xyY from cmsXYZ2xyY, LCh from cmsLab2LCh; u'v' and Luv follow from those
      by the CIE 15 formulas u' = 4x / (-2x + 12y + 3), v' = 9y / (-2x + 12y + 3),
      u* = 13 L* (u' - u'n), v* = 13 L* (v' - v'n).
  lab  L a b  X Y Z        cmsLab2XYZ
  cam  LA Yb F c Nc  X Y Z  J C h
      cmsCIECAM02Forward for colours whose cone responses are all positive. LittleCMS derives D
      from F as F - exp(...) / 3.6, which equals the CIE 159 formula F (1 - exp(...) / 3.6) only
      for F = 1, so the CIE 159 value of D is handed to it for every surround.
"""
import ctypes
import math

import numpy as np

lcms = ctypes.CDLL("liblcms2.so.2")


class XYZ(ctypes.Structure):
    _fields_ = [("X", ctypes.c_double), ("Y", ctypes.c_double), ("Z", ctypes.c_double)]


class Lab(ctypes.Structure):
    _fields_ = [("L", ctypes.c_double), ("a", ctypes.c_double), ("b", ctypes.c_double)]


class LCh(ctypes.Structure):
    _fields_ = [("L", ctypes.c_double), ("C", ctypes.c_double), ("h", ctypes.c_double)]


class xyY(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("Y", ctypes.c_double)]


class JCh(ctypes.Structure):
    _fields_ = [("J", ctypes.c_double), ("C", ctypes.c_double), ("h", ctypes.c_double)]


class ViewingConditions(ctypes.Structure):
    _fields_ = [
        ("whitePoint", XYZ),
        ("Yb", ctypes.c_double),
        ("La", ctypes.c_double),
        ("surround", ctypes.c_uint32),
        ("D_value", ctypes.c_double),
    ]


P = ctypes.POINTER
lcms.cmsXYZ2Lab.argtypes = [P(XYZ), P(Lab), P(XYZ)]
lcms.cmsLab2XYZ.argtypes = [P(XYZ), P(XYZ), P(Lab)]
lcms.cmsXYZ2xyY.argtypes = [P(xyY), P(XYZ)]
lcms.cmsLab2LCh.argtypes = [P(LCh), P(Lab)]
lcms.cmsCIECAM02Init.argtypes = [ctypes.c_void_p, P(ViewingConditions)]
lcms.cmsCIECAM02Init.restype = ctypes.c_void_p
lcms.cmsCIECAM02Forward.argtypes = [ctypes.c_void_p, P(XYZ), P(JCh)]
lcms.cmsCIECAM02Done.argtypes = [ctypes.c_void_p]

WHITE = XYZ(96.42, 100.0, 82.49)
AVG_SURROUND, DIM_SURROUND, DARK_SURROUND = 1, 2, 3
SURROUNDS = {AVG_SURROUND: (1.0, 0.69, 1.0), DIM_SURROUND: (0.9, 0.59, 0.95),
             DARK_SURROUND: (0.8, 0.525, 0.8)}


def g(v):
    return "%.17g" % v


def upvp(x, y):
    d = -2.0 * x + 12.0 * y + 3.0
    return 4.0 * x / d, 9.0 * y / d


rng = np.random.default_rng(20240611)
levels = [0.01, 0.8, 1.0, 18.0, 50.0, 96.42, 150.0]
points = [(x, y, z) for x in levels for y in levels for z in levels]
points += [tuple(p) for p in rng.uniform(0.05, 120.0, size=(100, 3))]

w = xyY()
lcms.cmsXYZ2xyY(ctypes.byref(w), ctypes.byref(WHITE))
un, vn = upvp(w.x, w.y)

print("# LittleCMS %d, white D50 (96.42, 100, 82.49)" % lcms.cmsGetEncodedCMMversion())
for p in points:
    xyz = XYZ(*p)
    lab = Lab()
    lcms.cmsXYZ2Lab(ctypes.byref(WHITE), ctypes.byref(lab), ctypes.byref(xyz))
    chrom = xyY()
    lcms.cmsXYZ2xyY(ctypes.byref(chrom), ctypes.byref(xyz))
    lch = LCh()
    lcms.cmsLab2LCh(ctypes.byref(lch), ctypes.byref(lab))
    u, v = upvp(chrom.x, chrom.y)
    values = list(p) + [lab.L, lab.a, lab.b, chrom.x, chrom.y, chrom.Y, lch.L, lch.C, lch.h, u, v,
                        lab.L, 13.0 * lab.L * (u - un), 13.0 * lab.L * (v - vn)]
    print("xyz " + " ".join(g(v) for v in values))

for p in list(zip(rng.uniform(0.0, 100.0, 100), rng.uniform(-128, 128, 100),
                  rng.uniform(-128, 128, 100))) + [(0.0, 0.0, 0.0), (100.0, 0.0, 0.0),
                                                    (5.0, -20.0, 30.0), (1.0, 3.0, -2.0)]:
    lab = Lab(*p)
    xyz = XYZ()
    lcms.cmsLab2XYZ(ctypes.byref(WHITE), ctypes.byref(xyz), ctypes.byref(lab))
    print("lab " + " ".join(g(v) for v in list(p) + [xyz.X, xyz.Y, xyz.Z]))

CAT02 = np.array([[0.7328, 0.4296, -0.1624], [-0.7036, 1.6975, 0.0061], [0.003, 0.0136, 0.9834]])
HPE_FROM_CAT02 = np.array([[0.7409792, 0.218025, 0.0410058], [0.2853532, 0.6242014, 0.0904454],
                           [-0.009628, -0.005698, 1.015326]])
white = np.array([WHITE.X, WHITE.Y, WHITE.Z])
cam_points = [tuple(p) for p in rng.uniform(0.5, 110.0, size=(100, 3))]
cam_points += [(WHITE.X, WHITE.Y, WHITE.Z), (18.0, 18.0, 18.0), (1.0, 1.0, 1.0)]
for la, yb, surround in ((4.0, 20.0, AVG_SURROUND), (200.0, 18.0, AVG_SURROUND),
                         (4.0, 20.0, DIM_SURROUND), (4.0, 20.0, DARK_SURROUND),
                         (64.0, 10.0, DIM_SURROUND)):
    f, c, nc = SURROUNDS[surround]
    d = f * (1.0 - math.exp((-la - 42.0) / 92.0) / 3.6)
    vc = ViewingConditions(WHITE, yb, la, surround, d)
    model = lcms.cmsCIECAM02Init(None, ctypes.byref(vc))
    rgbw = CAT02 @ white
    for p in cam_points:
        rgb = CAT02 @ np.array(p) * (white[1] * d / rgbw + 1.0 - d)
        if (HPE_FROM_CAT02 @ rgb <= 0.0).any():
            continue
        jch = JCh()
        lcms.cmsCIECAM02Forward(model, ctypes.byref(XYZ(*p)), ctypes.byref(jch))
        values = [la, yb, f, c, nc] + list(p) + [jch.J, jch.C, jch.h]
        print("cam " + " ".join(g(v) for v in values))
    lcms.cmsCIECAM02Done(model)

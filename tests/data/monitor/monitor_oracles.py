"""Oracles of the display-model and calibration tests (numpy, LittleCMS 2.14 through ctypes).

  display               a synthetic display: 'fit' patches (ramps and a 6^3 grid) and 200
                        held-out 'test' patches, one "R G B X Y Z" line each (XYZ in cd/m2)
  gsdf Yb Yw            the DICOM PS3.14 display function between two luminances, 256 samples
  cam F c Nc            CIECAM02 lightness ramp J = 0..100 (cmsCIECAM02Reverse), 256 samples
  daylight K            x y of the CIE daylight white of K kelvin (numpy), checked against
                        LittleCMS cmsWhitePointFromTemp within 1e-4
  cct X Y Z ...         correlated colour temperature of each XYZ (cmsTempFromWhitePoint)
"""
import ctypes
import sys

import numpy as np

LCMS = ctypes.CDLL("liblcms2.so.2")


class XYZ(ctypes.Structure):
    _fields_ = [("X", ctypes.c_double), ("Y", ctypes.c_double), ("Z", ctypes.c_double)]


class XyY(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("Y", ctypes.c_double)]


class JCh(ctypes.Structure):
    _fields_ = [("J", ctypes.c_double), ("C", ctypes.c_double), ("h", ctypes.c_double)]


class Viewing(ctypes.Structure):
    _fields_ = [("whitePoint", XYZ), ("Yb", ctypes.c_double), ("La", ctypes.c_double),
                ("surround", ctypes.c_int), ("D_value", ctypes.c_double)]


LCMS.cmsCIECAM02Init.restype = ctypes.c_void_p
LCMS.cmsCIECAM02Init.argtypes = [ctypes.c_void_p, ctypes.POINTER(Viewing)]
LCMS.cmsCIECAM02Reverse.argtypes = [ctypes.c_void_p, ctypes.POINTER(JCh), ctypes.POINTER(XYZ)]
LCMS.cmsCIECAM02Done.argtypes = [ctypes.c_void_p]
LCMS.cmsWhitePointFromTemp.argtypes = [ctypes.POINTER(XyY), ctypes.c_double]
LCMS.cmsTempFromWhitePoint.argtypes = [ctypes.POINTER(ctypes.c_double), ctypes.POINTER(XyY)]

# Red, green and blue of the synthetic display in cd/m2 (sRGB chromaticities, white Y = 150),
# its black and the strength of the channel interaction on the device side.
PRIMARIES = np.array([[0.4124, 0.3576, 0.1805],
                      [0.2126, 0.7152, 0.0722],
                      [0.0193, 0.1192, 0.9505]]) * 150.0
BLACK = np.array([0.38, 0.40, 0.43])
GAMMA = 2.4
INTERACTION = 0.04


def display_xyz(rgb):
    x = np.asarray(rgb, dtype=float) / 255.0
    shifted = x.copy()
    for j in range(3):
        n, p = (j + 1) % 3, (j + 2) % 3
        shifted[..., j] = x[..., j] + INTERACTION * x[..., j] * (1 - x[..., j]) * (x[..., n] - x[..., p])
    linear = np.clip(shifted, 0, 1) ** GAMMA
    return linear @ PRIMARIES.T + BLACK


def display():
    levels = np.linspace(0, 255, 18)
    ramps = []
    for c in range(4):
        for v in levels:
            rgb = [v if (c == 3 or c == k) else 0.0 for k in range(3)]
            ramps.append(rgb)
    grid = [[r, g, b] for r in np.linspace(0, 255, 6) for g in np.linspace(0, 255, 6)
            for b in np.linspace(0, 255, 6)]
    test = np.random.default_rng(103).uniform(0, 255, (200, 3))
    for name, patches in (("fit", np.array(ramps + grid)), ("test", test)):
        print(name, len(patches))
        for rgb, xyz in zip(patches, display_xyz(patches)):
            print(" ".join(repr(float(v)) for v in list(rgb) + list(xyz)))


def gsdf(yb, yw):
    ln = np.log(np.arange(1, 1025, dtype=float))
    num = -1.3011877 + ln * (8.0242636e-2 + ln * (1.3646699e-1 + ln * (-2.5468404e-2 + ln * 1.3635334e-3)))
    den = 1 + ln * (-2.5840191e-2 + ln * (-1.0320229e-1 + ln * (2.8745620e-2 + ln * (-3.1978977e-3 + ln * 1.2992634e-4))))
    table = 10 ** (num / den)
    index = np.arange(1, 1025, dtype=float)
    jb, jw = np.interp([yb, yw], table, index)
    lum = np.interp(jb + np.arange(256) / 255.0 * (jw - jb), index, table)
    print("\n".join(repr(float(v)) for v in (lum - lum[0]) / (lum[-1] - lum[0])))


def cam(f, c, nc):
    surround = {(1.0, 0.69, 1.0): 1, (0.9, 0.59, 0.95): 2, (0.8, 0.525, 0.8): 3}[(f, c, nc)]
    vc = Viewing(XYZ(100, 100, 100), 20.0, 4.0, surround, -1.0)
    model = LCMS.cmsCIECAM02Init(None, ctypes.byref(vc))
    points = []
    for j in np.arange(256) / 255.0 * 100.0:
        out = XYZ()
        LCMS.cmsCIECAM02Reverse(model, ctypes.byref(JCh(j, 0.0, 0.0)), ctypes.byref(out))
        points.append([out.X, out.Y, out.Z])
    LCMS.cmsCIECAM02Done(model)
    points = np.nan_to_num(np.array(points))
    d1 = np.linalg.norm(points - points[0], axis=1)
    d2 = np.linalg.norm(points - points[-1], axis=1)
    print("\n".join(repr(float(v)) for v in d1 / (d1 + d2)))


def daylight(kelvin):
    t = np.array([1e9 / kelvin ** 3, 1e6 / kelvin ** 2, 1e3 / kelvin, 1.0])
    if kelvin <= 7000:
        x = t @ [-4.6070, 2.9678, 0.09911, 0.244063]
    else:
        x = t @ [-2.0064, 1.9018, 0.24748, 0.237040]
    y = -3.0 * x * x + 2.870 * x - 0.275
    lcms = XyY()
    LCMS.cmsWhitePointFromTemp(ctypes.byref(lcms), kelvin)
    assert abs(lcms.x - x) < 1e-4 and abs(lcms.y - y) < 1e-4, (x, y, lcms.x, lcms.y)
    print(repr(float(x)), repr(float(y)))


def cct(values):
    for i in range(0, len(values), 3):
        x, y, z = values[i:i + 3]
        t = ctypes.c_double()
        LCMS.cmsTempFromWhitePoint(ctypes.byref(t), ctypes.byref(XyY(x / (x + y + z), y / (x + y + z), y)))
        print(repr(t.value))


if __name__ == "__main__":
    command, args = sys.argv[1], [float(a) for a in sys.argv[2:]]
    {"display": lambda: display(), "gsdf": lambda: gsdf(*args), "cam": lambda: cam(*args),
     "daylight": lambda: daylight(*args), "cct": lambda: cct(args)}[command]()

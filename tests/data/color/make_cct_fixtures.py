#!/usr/bin/python3
"""Writes cct_lcms.txt: chromaticities with the correlated colour temperature LittleCMS gives them.

Run with Debian's liblcms2-2 installed: /usr/bin/python3 make_cct_fixtures.py > cct_lcms.txt
Points: the CIE daylight locus (cmsWhitePointFromTemp) from 4000 K to 20000 K, and the same points
moved by +-0.005 in CIE 1960 v, off the locus.
"""
import ctypes

lcms = ctypes.CDLL("liblcms2.so.2")


class CIExyY(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("Y", ctypes.c_double)]


lcms.cmsWhitePointFromTemp.argtypes = [ctypes.POINTER(CIExyY), ctypes.c_double]
lcms.cmsTempFromWhitePoint.argtypes = [ctypes.POINTER(ctypes.c_double), ctypes.POINTER(CIExyY)]


def uv_to_xy(u, v):
    d = 2.0 * u - 8.0 * v + 4.0
    return 3.0 * u / d, 2.0 * v / d


def xy_to_uv(x, y):
    d = -2.0 * x + 12.0 * y + 3.0
    return 4.0 * x / d, 6.0 * y / d


print("# x y kelvin (LittleCMS %d cmsTempFromWhitePoint)" % lcms.cmsGetEncodedCMMversion())
for kelvin in range(4000, 20001, 250):
    white = CIExyY()
    assert lcms.cmsWhitePointFromTemp(ctypes.byref(white), float(kelvin))
    u, v = xy_to_uv(white.x, white.y)
    for dv in (0.0, -0.005, 0.005):
        x, y = uv_to_xy(u, v + dv)
        point = CIExyY(x, y, 1.0)
        temp = ctypes.c_double()
        assert lcms.cmsTempFromWhitePoint(ctypes.byref(temp), ctypes.byref(point))
        print("%.10f %.10f %.6f" % (x, y, temp.value))

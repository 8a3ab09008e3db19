#!/usr/bin/python3
"""Writes adaptation.txt: colours adapted from one white to another by von Kries transforms.

Run with Debian's python3-numpy and liblcms2-2 installed:
    /usr/bin/python3 make_adaptation_fixtures.py > adaptation.txt
Rows: method, source white XYZ, destination white XYZ, colour XYZ, adapted colour XYZ (white Y = 100).
Method 2 (Bradford) comes from LittleCMS cmsAdaptToIlluminant; methods 1, 3 and 4 are
M^-1 diag(M Wd / M Ws) M with the published cone matrices, computed with numpy.
"""
import ctypes

import numpy as np

lcms = ctypes.CDLL("liblcms2.so.2")


class CIEXYZ(ctypes.Structure):
    _fields_ = [("X", ctypes.c_double), ("Y", ctypes.c_double), ("Z", ctypes.c_double)]


lcms.cmsAdaptToIlluminant.argtypes = [ctypes.POINTER(CIEXYZ)] * 4
lcms.cmsAdaptToIlluminant.restype = ctypes.c_int

# Published cone matrices: von Kries (Hunt-Pointer-Estevez normalised to D65), Hunt-Pointer-Estevez
# (equal energy), CAT02 (CIECAM02).
CONES = {
    1: [[0.40024, 0.7076, -0.08081], [-0.2263, 1.16532, 0.0457], [0.0, 0.0, 0.91822]],
    3: [[0.3897, 0.689, -0.0787], [-0.2298, 1.1834, 0.0464], [0.0, 0.0, 1.0]],
    4: [[0.7328, 0.4296, -0.1624], [-0.7036, 1.6975, 0.0061], [0.003, 0.0136, 0.9834]],
}

D50 = (96.42, 100.0, 82.49)
FIXED = [
    (D50, (95.047, 100.0, 108.883)),  # D65
    (D50, (109.85, 100.0, 35.585)),  # A
    (D50, (99.186, 100.0, 67.393)),  # F2
    ((95.047, 100.0, 108.883), D50),
]


def lcms_adapt(src, dst, colour):
    out = CIEXYZ()
    ok = lcms.cmsAdaptToIlluminant(ctypes.byref(out), ctypes.byref(CIEXYZ(*src)),
                                   ctypes.byref(CIEXYZ(*dst)), ctypes.byref(CIEXYZ(*colour)))
    assert ok
    return (out.X, out.Y, out.Z)


def numpy_adapt(method, src, dst, colour):
    m = np.array(CONES[method])
    d = np.diag((m @ np.array(dst)) / (m @ np.array(src)))
    return tuple(np.linalg.inv(m) @ d @ m @ np.array(colour))


rng = np.random.default_rng(20261214)
pairs = list(FIXED)
for _ in range(6):
    pairs.append((tuple(rng.uniform([70, 80, 30], [120, 110, 130])),
                  tuple(rng.uniform([70, 80, 30], [120, 110, 130]))))
colours = [D50, (41.24, 21.26, 1.93), (18.05, 7.22, 95.05), (5.0, 5.5, 4.0), (60.0, 40.0, 20.0)]

print("# method  source white  destination white  colour  adapted (LittleCMS %d, numpy %s)"
      % (lcms.cmsGetEncodedCMMversion(), np.__version__))
for method in (1, 2, 3, 4):
    for src, dst in pairs:
        for colour in colours + [src]:
            out = lcms_adapt(src, dst, colour) if method == 2 else numpy_adapt(method, src, dst, colour)
            print(" ".join(["%d" % method] + ["%.17g" % v for v in (*src, *dst, *colour, *out)]))

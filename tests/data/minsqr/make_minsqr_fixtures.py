#!/usr/bin/python3
"""Writes the least-squares fixtures, computed with numpy.

Run with Debian's python3-numpy and icc-profiles-free installed:
    /usr/bin/python3 make_minsqr_fixtures.py
polynomial_fits.txt: per case a line "case n d m outputs", then n lines of m sample inputs in
0..1, and outputs lines each of: exact targets (polynomials of degree d), their lstsq
coefficients, the targets with noise, weights, and the coefficients of lstsq on the noisy system
with every row scaled by its weight. Terms: 1, then for each degree the products x[i1]...x[id] with
i1 <= ... <= id in lexicographic order.
fogra29l_fit.txt: Lab fitted to FOGRA29L.ti3's CMYK values by a degree-5 polynomial of the
CMYK values scaled by their overall range (126 terms), pseudo-inverse cut at 1e-6 of the
largest singular value; one line L a b per patch in file order.
"""
import itertools

import numpy as np


def terms(x, degree):
    row = [1.0]
    for d in range(1, degree + 1):
        for index in itertools.combinations_with_replacement(range(len(x)), d):
            row.append(float(np.prod([x[i] for i in index])))
    return row


def write_rows(out, rows, digits=17):
    for row in rows:
        out.write(" ".join("%.*g" % (digits, v) for v in row) + "\n")


def polynomial_fits():
    rng = np.random.default_rng(20261214)
    with open("polynomial_fits.txt", "w") as out:
        out.write("# case n d m outputs; samples; exact targets; their lstsq coefficients; "
                  "noisy targets; weights; lstsq coefficients of the weighted noisy fit\n")
        for n in range(1, 5):
            for d in range(1, 4):
                count = len(terms([0.0] * n, d))
                m = max(3 * count, 20)
                outputs = 2
                x = rng.uniform(0.0, 1.0, size=(n, m))
                truth = rng.uniform(-2.0, 2.0, size=(outputs, count))
                p = np.array([terms(x[:, j], d) for j in range(m)]).T
                t = truth @ p
                weights = rng.uniform(0.2, 3.0, size=(outputs, m))
                noisy = t + rng.normal(0.0, 0.05, size=t.shape)
                weighted = np.array([np.linalg.lstsq((p * weights[i]).T, noisy[i] * weights[i],
                                                     rcond=None)[0] for i in range(outputs)])
                out.write("case %d %d %d %d\n" % (n, d, m, outputs))
                write_rows(out, x)
                write_rows(out, t)
                write_rows(out, np.linalg.lstsq(p.T, t.T, rcond=None)[0].T)
                write_rows(out, noisy)
                write_rows(out, weights)
                write_rows(out, weighted)


def fogra_fit():
    names, rows = [], []
    in_format = in_data = False
    for line in open("/usr/share/color/icc/FOGRA29L.ti3"):
        words = line.split()
        if not words:
            continue
        if words[0] == "BEGIN_DATA_FORMAT":
            in_format = True
        elif words[0] == "END_DATA_FORMAT":
            in_format = False
        elif in_format:
            names += words
        elif words[0] == "BEGIN_DATA":
            in_data = True
        elif words[0] == "END_DATA":
            in_data = False
        elif in_data:
            rows.append(words)
    column = {name: i for i, name in enumerate(names)}
    cmyk = np.array([[float(r[column[c]]) for c in ("CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K")]
                     for r in rows]).T
    lab = np.array([[float(r[column[c]]) for c in ("LAB_L", "LAB_A", "LAB_B")] for r in rows]).T
    low, high = cmyk.min(), cmyk.max()
    p = np.array([terms((cmyk[:, j] - low) / (high - low), 5) for j in range(cmyk.shape[1])]).T
    coefficients = lab @ np.linalg.pinv(p, rcond=1e-6)
    with open("fogra29l_fit.txt", "w") as out:
        out.write("# L a b fitted per patch, %d patches, %d terms\n" % (p.shape[1], p.shape[0]))
        write_rows(out, (coefficients @ p).T, 12)


polynomial_fits()
fogra_fit()

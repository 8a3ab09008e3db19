#!/usr/bin/python3
"""Writes the measurement-correction fixtures, computed with numpy.

Run with Debian's python3-numpy: /usr/bin/python3 make_correction_fixtures.py
fit.txt: "reference" with 24 XYZ columns (3 lines), "data" with the same patches through a fixed
3 x 3 map plus small noise (3 lines), "lstsq" the 3 x 3 matrix M (3 lines) that numpy.linalg.lstsq
finds for M data = reference.
averages.txt: "sets" 6 sets of 4 XYZ patches (6 x 3 lines), then "median" and "clipped" (3 lines
each): per element the median of the six sets, and the mean of the four that stay when the lowest
and the highest are dropped (one value at each end of six).
"""
import numpy as np


def write_rows(out, rows):
    for row in rows:
        out.write(" ".join("%.17g" % v for v in row) + "\n")


def main():
    rng = np.random.default_rng(20261215)
    reference = rng.uniform(2.0, 95.0, size=(3, 24))
    known = np.array([[0.97, 0.02, 0.01], [0.03, 1.02, -0.01], [0.0, 0.04, 0.93]])
    data = np.linalg.solve(known, reference) + rng.normal(0.0, 0.05, size=(3, 24))
    fitted = np.linalg.lstsq(data.T, reference.T, rcond=None)[0].T
    with open("fit.txt", "w") as out:
        out.write("reference\n")
        write_rows(out, reference)
        out.write("data\n")
        write_rows(out, data)
        out.write("lstsq\n")
        write_rows(out, fitted)

    sets = rng.uniform(5.0, 90.0, size=(6, 3, 4))
    ordered = np.sort(sets, axis=0)
    with open("averages.txt", "w") as out:
        out.write("sets\n")
        for s in sets:
            write_rows(out, s)
        out.write("median\n")
        write_rows(out, np.median(sets, axis=0))
        out.write("clipped\n")
        write_rows(out, ordered[1:5].mean(axis=0))


if __name__ == "__main__":
    main()

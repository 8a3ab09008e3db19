#!/usr/bin/python3
"""Writes barycentric.txt: least-squares barycentric weights of points over node sets.

Each case: a line "CASE m k n" (coordinates, nodes, points), m lines of k node coordinates,
then n lines of "point (m values) | weights (k values)". The weights solve
[node_j - node_last] x = point - node_last by numpy.linalg.lstsq (minimum norm), last = 1 - sum x.
"""
import numpy as np

rng = np.random.default_rng(20261214)
cases = [(2, 3, 6), (3, 4, 8), (3, 3, 6), (4, 5, 6), (3, 2, 4)]
with open("barycentric.txt", "w") as out:
    for m, k, n in cases:
        nodes = rng.uniform(-1.0, 2.0, size=(m, k))
        edges = nodes[:, :-1] - nodes[:, -1:]
        out.write(f"CASE {m} {k} {n}\n")
        for row in nodes:
            out.write(" ".join(f"{v:.17g}" for v in row) + "\n")
        for i in range(n):
            # Half the points inside the hull, half outside.
            w = rng.dirichlet(np.ones(k))
            if i % 2:
                w = w * 2.5 - 1.5 / k
            p = nodes @ w + (rng.normal(0, 0.3, m) if k < m + 1 else 0)
            x = np.linalg.lstsq(edges, p - nodes[:, -1], rcond=None)[0]
            weights = np.append(x, 1.0 - x.sum())
            out.write(" ".join(f"{v:.17g}" for v in p) + " | "
                      + " ".join(f"{v:.17g}" for v in weights) + "\n")

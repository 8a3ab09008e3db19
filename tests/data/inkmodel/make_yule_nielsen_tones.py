#!/usr/bin/python3
"""Writes yule_nielsen_tones.txt: tones of the built-in process inks by the Yule-Nielsen model.

Run with Debian's python3-numpy installed, beside process_ink_set.csv (paper and solids as
reflectance factors, 380..730 nm in 10 nm steps):
    /usr/bin/python3 make_yule_nielsen_tones.py > yule_nielsen_tones.txt
Lines: "<ink> <tone> <36 reflectance factors>" for the inks cyan, magenta, yellow and black at
the tones k / 10, k = 0..10, with n = 2: R = t S^(1/n) + (1 - t) P^(1/n), clipped into
[0, max R], raised to n. Tone 0 is the paper and tone 1 the solid, exactly.
"""
import numpy as np

table = np.genfromtxt("process_ink_set.csv", delimiter=",", names=True)
paper = table["paper"]
n = 2.0
print("# ink tone, 36 reflectance factors 380..730 nm")
for ink in ("cyan", "magenta", "yellow", "black"):
    solid = table[ink]
    for k in range(11):
        t = k / 10.0
        if k == 0:
            r = paper
        elif k == 10:
            r = solid
        else:
            roots = t * solid ** (1.0 / n) + (1.0 - t) * paper ** (1.0 / n)
            r = np.clip(roots, 0.0, roots.max()) ** n
        print(ink, repr(t), " ".join(repr(float(v)) for v in r))

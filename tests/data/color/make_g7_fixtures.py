#!/usr/bin/python3
"""G7 tone corrections of the three-colour grey and of black ink, evaluated with numpy.

Writes g7_corrections.txt: tone (percent), grey correction, black correction.
"""
import os

import numpy as np

tone = np.linspace(0.0, 100.0, 41)
x = tone / 100.0
f1 = (1.0 - np.power(0.1, np.sin(x))) / 0.8559448
f2 = (0.1 - np.power(0.1, np.cos(x))) / -0.1882025
grey = ((f1 - x) * 2.744 - (f2 - x) * 0.594) * 25.2
black = ((f1 - x) * 2.2295 - (f2 - x) * 1.0395) * 20.1

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "g7_corrections.txt"), "w") as out:
    out.write("# tone grey black (numpy %s)\n" % np.__version__)
    for t, g, b in zip(tone, grey, black):
        out.write("%.17g %.17g %.17g\n" % (t, g, b))

#!/usr/bin/python3
"""Writes run.txt: the measurement files of a small print run for the print-run analysis tests.

Colour-value files ("CDV <name>") carry three lines of Lab offsets (L*, a*, b*) over the 24
patches of the reference wedge; the test adds them to the wedge's Lab. Offsets are drawn with a
fixed seed and rounded to 0.01 plus 0.003, so no statistic of them lands on a rounding tie of
"%7.2f". Tone-value files ("TVI <name>") are given whole, up to "END", in both layouts and with
CR LF, LF and no final line end (written as \\r and \\n escapes).
"""
import numpy as np

rng = np.random.default_rng(20240305)
PATCHES = 24
# Three sheets out of numeric order, one to three wedge positions (pages) each.
SHEETS = {12: 3, 3: 2, 40: 1}
CHANNELS = ["Cyan", "Magenta", "Yellow", "Black"]
NOMINALS = [0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100]
AIM = np.array([0, 4.5, 8.5, 11.5, 13.5, 14, 13.5, 12, 9.5, 5.5, 0])


def offsets():
    scale = np.array([[1.0], [1.5], [1.5]])
    values = np.round(rng.normal(0.0, 1.0, (3, PATCHES)) * scale, 2) + 0.003
    return values


def tvi_layout_a(increases, line_end, final_end):
    lines = ["Nominal;" + ";".join(CHANNELS)]
    for step, nominal in enumerate(NOMINALS):
        lines.append("%d%%;" % nominal + ";".join("%.1f" % increases[c][step] for c in range(4)))
    return line_end.join(lines) + (line_end if final_end else "")


def tvi_layout_b(increases, line_end, final_end):
    lines = ["TVI;" + ";".join("%d" % n for n in NOMINALS)]
    for c, name in enumerate(CHANNELS):
        lines.append(name + ";" + ";".join("%.1f" % v for v in increases[c]))
    return line_end.join(lines) + (line_end if final_end else "")


def main():
    out = []
    styles = [(tvi_layout_a, "\r\n", True), (tvi_layout_b, "\n", True),
              (tvi_layout_a, "\n", False), (tvi_layout_b, "\r\n", False)]
    k = 0
    for sheet, pages in SHEETS.items():
        for page in range(1, pages + 1):
            name = "Run_P%d_S%d" % (page, sheet)
            out.append("CDV " + name)
            for row in offsets():
                out.append(" ".join("%.3f" % v for v in row))
            increases = [np.round(AIM + rng.normal(0.0, 1.0, len(AIM)) * (AIM > 0), 1)
                         for _ in range(4)]
            writer, line_end, final_end = styles[k % len(styles)]
            k += 1
            text = writer(increases, line_end, final_end)
            out.append("TVI " + name)
            out.append(text.replace("\r", "\\r").replace("\n", "\\n"))
    with open("run.txt", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

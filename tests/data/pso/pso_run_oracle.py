#!/usr/bin/python3
"""Computes with numpy the cells of a print-run report's colour tables that follow from the aim
values and the measurements alone (CIE 1976 colour differences, medians, clipped averages,
counts), for the analysis tests to find in the report's text.

Input (argument 1): lines "AIM" + 3 lines of 24 values, "DEVICE" + 4 lines, then per record
"RECORD <sheet>" + 3 lines. Output: one line per expected table row, "<label>\t<cells>", the
cells as the report prints them ("%.2f", counts "%.0f").
"""
import sys

import numpy as np

NOMINALS = {
    "C100": (100, 0, 0, 0), "M100": (0, 100, 0, 0), "Y100": (0, 0, 100, 0), "K100": (0, 0, 0, 100),
    "Red": (0, 100, 100, 0), "Green": (100, 0, 100, 0), "Blue": (100, 100, 0, 0), "Paper": (0, 0, 0, 0),
    "C40": (40, 0, 0, 0), "M40": (0, 40, 0, 0), "Y40": (0, 0, 40, 0),
    "C80": (80, 0, 0, 0), "M80": (0, 80, 0, 0), "Y80": (0, 0, 80, 0),
    "K40": (0, 0, 0, 40), "K60": (0, 0, 0, 60), "K80": (0, 0, 0, 80),
    "CMY40": (40, 40, 40, 0), "CMY60": (60, 60, 60, 0), "CMY80": (80, 80, 80, 0),
    "CMY100": (100, 100, 100, 0),
}


def clipped(values):
    v = np.sort(np.asarray(values, dtype=float), axis=0)
    n = v.shape[0]
    if n <= 2:
        return v.mean(axis=0)
    drop = max(1, n // 5)
    return v[drop:n - drop].mean(axis=0)


def read(path):
    lines = [line.split() for line in open(path) if line.strip()]
    i = 0
    aim = device = None
    records = []
    while i < len(lines):
        head = lines[i]
        if head[0] == "AIM":
            aim = np.array(lines[i + 1:i + 4], dtype=float)
            i += 4
        elif head[0] == "DEVICE":
            device = np.array(lines[i + 1:i + 5], dtype=float)
            i += 5
        else:
            records.append((int(head[1]), np.array(lines[i + 1:i + 4], dtype=float)))
            i += 4
    return aim, device, records


def main():
    aim, device, records = read(sys.argv[1])
    col = {name: int(np.argmin(((device.T - np.array(n)) ** 2).sum(axis=1)))
           for name, n in NOMINALS.items()}
    sheets = []
    for sheet, _ in records:
        if sheet not in sheets:
            sheets.append(sheet)
    by_sheet = [[m for s, m in records if s == sheet] for sheet in sheets]
    medians = [np.median(np.array(pages), axis=0) for pages in by_sheet]
    run = clipped(np.array(medians))
    de = lambda a, b: float(np.sqrt(((a - b) ** 2).sum()))
    f = lambda v: "%.2f" % v
    out = []

    paper = [de(m[:, col["Paper"]], aim[:, col["Paper"]]) for m in medians]
    out.append(("Paper Deviation dE", [f(v) for v in paper] + [f(clipped(paper))]))
    for name, label, limit in (("C100", "Cyan", 4), ("M100", "Magenta", 4),
                               ("Y100", "Yellow", 5), ("K100", "Black", 4)):
        variation, within = [], []
        for pages in by_sheet:
            values = np.array([p[:, col[name]] for p in pages])
            center = np.median(values, axis=0)
            d = [de(v, center) for v in values]
            variation.append(float(np.median(d)))
            within.append(100.0 * sum(1 for x in d if x < 2) / len(d))
        out.append(("Variation %s (dE)" % label,
                    [f(v) for v in variation] + [f(np.median(variation))]))
        out.append(("68%% Variation %s (%%)" % label,
                    [f(v) for v in within] + [f(np.median(within))]))

    def run_spread(name):
        values = np.array([m[:, col[name]] for _, m in records])
        center = np.median(values, axis=0)
        d = [de(v, center) for v in values]
        count = sum(1 for x in d if x < 2)
        return float(np.median(d)), 100.0 * count / len(d), count

    solids = (("C100", "Cyan", 5, 4), ("M100", "Magenta", 5, 4), ("Y100", "Yellow", 5, 5),
              ("K100", "Black", 5, 4), ("Red", "Red", 8, None), ("Green", "Green", 8, None),
              ("Blue", "Blue", 8, None), ("Paper", "Paper", 4.2, None))
    for name, label, tolerance, variation_aim in solids:
        cells = [f(tolerance), f(de(aim[:, col[name]], run[:, col[name]]))]
        if variation_aim is not None:
            spread, percent, count = run_spread(name)
            cells += [f(variation_aim), f(spread), ">", "68%", f(percent), "%.0f" % count]
        out.append((label, cells))
    patches = (("C40", "Cyan 40%"), ("M40", "Magenta 40%"), ("Y40", "Yellow 40%"),
               ("C80", "Cyan 80%"), ("M80", "Magenta 80%"), ("Y80", "Yellow 80%"),
               ("K40", "Black 40%"), ("CMY40", "Three Color Grey 40%"), ("K60", "Black 60%"),
               ("CMY60", "Three Color Grey 60%"), ("K80", "Black 80%"),
               ("CMY80", "Three Color Grey 80%"), ("K100", "Black 100%"),
               ("CMY100", "Three Color Grey 100%"))
    for name, label in patches:
        out.append((label, [f(v) for v in aim[:3, col[name]]] + [f(v) for v in run[:3, col[name]]]))
        spread, percent, count = run_spread(name)
        out.append((label, ["5.00", f(de(aim[:, col[name]], run[:, col[name]])), "4.00", f(spread),
                            ">", "68%", f(percent), "%.0f" % count]))
    for label, cells in out:
        print(label + "\t" + " ".join(cells))


if __name__ == "__main__":
    main()

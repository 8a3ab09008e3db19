#!/usr/bin/env python3
"""Photoshop colour swatch files (.aco) for the chart file tests, written from the format's
description: per section a version word and a count word, then per colour a colour-space word
and four value words, in version 2 followed by the name (a 32-bit count of UTF-16 units that
includes a terminating 0, then the units). All numbers big-endian.

Usage: make_swatches.py two-sections OUT   a version-1 section, then a version-2 one with names
       make_swatches.py written OUT        what the engine must write for a chart of a 'refl'
                                           block of two flat spectra (30 % and 70 %) and a CMYK
                                           block: the spectra as Lab, one colour per patch, in
                                           both sections
"""
import struct
import sys


def lab_words(lightness, a, b):
    # L times 100 as an unsigned word, a and b times 100 as signed words; truncated.
    return 7, [int(lightness * 100), int(a * 100) & 0xFFFF, int(b * 100) & 0xFFFF, 0]


def cmyk_words(c, m, y, k):
    # Photoshop counts ink backwards: 65535 is no ink.
    return 2, [round((100 - v) / 100 * 65535) for v in (c, m, y, k)]


def rgb_words(r, g, b):
    return 0, [round(v / 255 * 65535) for v in (r, g, b)] + [0]


def section(version, colours):
    out = struct.pack(">HH", version, len(colours))
    for (space, words), name in colours:
        out += struct.pack(">5H", space, *words)
        if version == 2:
            units = name.encode("utf-16-be") + b"\0\0"
            out += struct.pack(">I", len(units) // 2) + units
    return out


def flat_lab(remission):
    # A flat spectrum under any illuminant: X/Xn = Y/Yn = Z/Zn, so a* = b* = 0.
    f = remission ** (1 / 3) if remission > 216 / 24389 else (24389 / 27 * remission + 16) / 116
    return 116 * f - 16, 0.0, 0.0


def main():
    kind, out = sys.argv[1], sys.argv[2]
    if kind == "two-sections":
        first = [(rgb_words(255, 0, 0), ""), (rgb_words(0, 0, 255), "")]
        second = [(cmyk_words(20, 40, 60, 0), "Warm grey"),
                  (lab_words(50.25, -20.5, 30.75), "Leaf"),
                  (cmyk_words(0, 100, 100, 0), "Signal red")]
        data = section(1, first) + section(2, second)
    elif kind == "written":
        lab = [lab_words(*flat_lab(0.3)), lab_words(*flat_lab(0.7))]
        colours = list(zip(lab, ["Light one", "COLOR_1"]))
        data = section(1, colours) + section(2, colours)
    else:
        sys.exit("unknown kind " + kind)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()

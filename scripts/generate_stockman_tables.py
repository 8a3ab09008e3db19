#!/usr/bin/env python3
"""Writes Source/VhColor/VhStockmanTables.inc: the CIE 2006 (Stockman-Sharpe based) 2 and 10
degree XYZ colour-matching functions in the engine's 36 bands of 10 nm from 380 nm, as ArgyllCMS
integrates them ("spec2cie -o 2012_2" and "-o 2012_10", Debian package argyll). Each band's weights
are the XYZ spec2cie gives for an emission spectrum that is 1 in that band and 0 elsewhere; the
integration is linear in the spectrum, so these weights reproduce spec2cie on any emission
spectrum of these bands. Run it from the repository root."""

import os
import subprocess
import tempfile

OUT = os.path.join("Source", "VhColor", "VhStockmanTables.inc")
BANDS = 36


def impulse_file(path):
    fields = " ".join("SPEC_%d" % (380 + 10 * i) for i in range(BANDS))
    rows = []
    for k in range(BANDS):
        spectrum = " ".join("1.0" if i == k else "0.0" for i in range(BANDS))
        rows.append("%d 0.0 0.0 0.0 0.0 0.0 0.0 %s" % (k + 1, spectrum))
    with open(path, "w") as f:
        f.write('CTI3\n\nDESCRIPTOR "band impulses"\nORIGINATOR "generate_stockman_tables"\n'
                'DEVICE_CLASS "DISPLAY"\nCOLOR_REP "RGB_XYZ"\nSPECTRAL_BANDS "36"\n'
                'SPECTRAL_START_NM "380.0"\nSPECTRAL_END_NM "730.0"\nSPECTRAL_NORM "1.0"\n\n'
                "NUMBER_OF_FIELDS %d\nBEGIN_DATA_FORMAT\n"
                "SAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z %s\nEND_DATA_FORMAT\n"
                "NUMBER_OF_SETS %d\nBEGIN_DATA\n%s\nEND_DATA\n"
                % (7 + BANDS, fields, BANDS, "\n".join(rows)))


def band_weights(observer):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "in.ti3")
        result = os.path.join(folder, "out.ti3")
        impulse_file(source)
        subprocess.run(["spec2cie", "-o", observer, source, result], check=True,
                       capture_output=True)
        with open(result) as f:
            lines = f.read().split("\n")
    fields, weights, state = [], [[0.0] * BANDS for _ in range(3)], None
    for line in lines:
        words = line.split()
        if not words:
            continue
        if words[0] == "BEGIN_DATA_FORMAT":
            state = "format"
        elif words[0] in ("END_DATA_FORMAT", "END_DATA"):
            state = None
        elif words[0] == "BEGIN_DATA":
            state = "data"
        elif state == "format":
            fields += words
        elif state == "data":
            band = int(words[fields.index("SAMPLE_ID")]) - 1
            for row, name in enumerate(("XYZ_X", "XYZ_Y", "XYZ_Z")):
                weights[row][band] = float(words[fields.index(name)])
    return weights


def table(name, weights):
    out = ["constexpr double %s[3][36] = {" % name]
    for row in weights:
        out.append("    {")
        for start in range(0, BANDS, 6):
            out.append("        " + " ".join("%.6g," % v for v in row[start:start + 6]))
        out.append("    },")
    out.append("};")
    return "\n".join(out)


def main():
    with open(OUT, "w") as f:
        f.write("// Written by scripts/generate_stockman_tables.py; do not edit.\n"
                "// CIE 2006 2 and 10 degree XYZ functions in 10 nm bands from 380 nm.\n")
        f.write(table("kStockmanWeights2", band_weights("2012_2")) + "\n")
        f.write(table("kStockmanWeights10", band_weights("2012_10")) + "\n")


if __name__ == "__main__":
    main()

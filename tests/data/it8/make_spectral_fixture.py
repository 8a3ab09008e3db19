#!/usr/bin/env python3
"""Writes spectral_percent.ti3: reflectance spectra of a small CMYK chart in percent, laid out as
ArgyllCMS 2.3.1 writes measured spectra (CTI3, SPEC_380 ... SPEC_730, SPECTRAL_NORM "100.0").

The spectra are made, not measured: a coated paper and four inks whose densities are smooth bands,
combined as ink layers on the paper (Beer-Lambert), so that the chart holds a white, dark and
chromatic patches. Python standard library only.

    tests/data/it8/make_spectral_fixture.py > tests/data/it8/spectral_percent.ti3
"""
import math

WAVELENGTHS = [380 + 10 * i for i in range(36)]


def band(center, width, height):
    return [height * math.exp(-((w - center) / width) ** 2) for w in WAVELENGTHS]


def paper(w):
    # A bright paper, a little darker in the violet.
    return 91.0 - 28.0 * math.exp(-((w - 380) / 35.0) ** 2) + 0.004 * (w - 550)


INKS = {
    "C": [a + b for a, b in zip(band(640, 70, 1.45), band(560, 60, 0.25))],
    "M": [a + b for a, b in zip(band(540, 45, 1.40), band(420, 40, 0.35))],
    "Y": [a + b for a, b in zip(band(440, 50, 1.30), band(380, 30, 0.40))],
    "K": [1.75 + 0.05 * math.sin(w / 60.0) for w in WAVELENGTHS],
}
PATCHES = [
    (0, 0, 0, 0), (100, 0, 0, 0), (0, 100, 0, 0), (0, 0, 100, 0), (0, 0, 0, 100),
    (0, 100, 100, 0), (100, 0, 100, 0), (100, 100, 0, 0), (50, 40, 40, 0), (25, 0, 0, 0),
    (0, 50, 0, 0), (0, 0, 75, 0), (100, 100, 100, 100), (10, 5, 5, 0), (60, 0, 30, 20),
]


def spectrum(cmyk):
    values = []
    for i, w in enumerate(WAVELENGTHS):
        density = sum(INKS[ink][i] * amount / 100.0 for ink, amount in zip("CMYK", cmyk))
        values.append(paper(w) * 10 ** (-density))
    return values


def main():
    print("CTI3\n")
    print('DESCRIPTOR "Argyll Calibration Target chart information 3"')
    print('ORIGINATOR "make_spectral_fixture.py"')
    print('CREATED "Tue Jan  5 10:00:00 2027"')
    print('KEYWORD "DEVICE_CLASS"\nDEVICE_CLASS "OUTPUT"')
    print('KEYWORD "COLOR_REP"\nCOLOR_REP "CMYK_LAB"')
    print('KEYWORD "SPECTRAL_BANDS"\nSPECTRAL_BANDS "36"')
    print('KEYWORD "SPECTRAL_START_NM"\nSPECTRAL_START_NM "380.000000"')
    print('KEYWORD "SPECTRAL_END_NM"\nSPECTRAL_END_NM "730.000000"')
    print('KEYWORD "SPECTRAL_NORM"\nSPECTRAL_NORM "100.000000"\n')
    fields = ["SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"]
    fields += ["SPEC_%d" % w for w in WAVELENGTHS]
    print("NUMBER_OF_FIELDS %d" % len(fields))
    print("BEGIN_DATA_FORMAT\n%s \nEND_DATA_FORMAT\n" % " ".join(fields))
    print("NUMBER_OF_SETS %d" % len(PATCHES))
    print("BEGIN_DATA")
    for n, cmyk in enumerate(PATCHES, 1):
        row = [str(n)] + ["%.5f" % v for v in cmyk] + ["%.4f" % v for v in spectrum(cmyk)]
        print(" ".join(row) + " ")
    print("END_DATA")


main()

#!/usr/bin/python3
"""Writes the re-optimiser's resources: the device values of the standard control strips (one
CGATS file each, named as the re-optimiser looks them up) and the output conditions of the print
standards, keyed by the file names of their printer profiles.

The strips hold our own patch sets of the published patch counts: paper, solids, tints of each
ink, two- and three-colour overprints and greys, in that order, repeated in finer steps until the
strip is full. Usage: make_reprofiler_resources.py OUTDIR (normally data/Resources).
"""

import os
import sys

CMYK_STRIPS = {
    "Vh_CMYKStripLarge.txt": 88,
    "System Brunner ProofZebrastrip_v1-0-C.txt": 86,
    "Vh_CMYKStripSmall-2Row.txt": 40,
    "Idealliance ISO 12647-7_Control Strip2007.txt": 54,
    "mediaNOVA proof control beta.txt": 62,
    "Vh_CMYKStripSmall-1Row.txt": 40,
    "ECI_bvdm_TVI_10_i1.txt": 45,
    "M10er66H_v1.2 VPR.txt": 41,
    "QERM.txt": 47,
}
RGB_STRIPS = {
    "Vh_RgbStripLarge.txt": 76,
    "Vh_RGBStripSmall.txt": 26,
}
ROW_LENGTHS = {"Vh_CMYKStripSmall-2Row.txt": 20}

# Print standards by the file names of their printer profiles: identifier, condition, information.
OUTPUT_CONDITIONS = [
    ("ISOcoated_v2_eci.icc", "FOGRA39", "Offset commercial and specialty printing according to "
     "ISO 12647-2:2004/Amd 1, paper type 1 or 2 (gloss or matt coated)", "FOGRA39L"),
    ("ISOcoated_v2_300_eci.icc", "FOGRA39", "Offset commercial and specialty printing according to "
     "ISO 12647-2:2004/Amd 1, paper type 1 or 2, total area coverage 300 %", "FOGRA39L"),
    ("PSOcoated_v3.icc", "FOGRA51", "Offset commercial printing according to ISO 12647-2:2013, "
     "premium coated paper (PC1)", "FOGRA51"),
    ("PSOuncoated_v3_FOGRA52.icc", "FOGRA52", "Offset commercial printing according to "
     "ISO 12647-2:2013, wood-free uncoated paper (PC5)", "FOGRA52"),
    ("ISOuncoated.icc", "FOGRA29", "Offset commercial and specialty printing according to "
     "ISO 12647-2:2004, paper type 4 (uncoated white)", "FOGRA29L"),
    ("ISOuncoatedyellowish.icc", "FOGRA30", "Offset commercial and specialty printing according "
     "to ISO 12647-2:2004, paper type 5 (uncoated yellowish)", "FOGRA30L"),
    ("SC_paper_eci.icc", "FOGRA40", "Offset commercial and specialty printing according to "
     "ISO 12647-2:2004, super-calendered paper", "FOGRA40L"),
    ("PSO_LWC_Improved_eci.icc", "FOGRA45", "Offset commercial printing according to "
     "ISO 12647-2:2004/Amd 1, improved LWC paper", "FOGRA45L"),
    ("GRACoL2006_Coated1v2.icc", "CGATS TR 006", "Offset lithographic printing, GRACoL coated #1 "
     "paper", "GRACoL2006_Coated1"),
    ("SWOP2006_Coated3v2.icc", "CGATS TR 003", "Web offset publication printing, SWOP coated #3 "
     "paper", "SWOP2006_C3"),
    ("SWOP2006_Coated5v2.icc", "CGATS TR 005", "Web offset publication printing, SWOP coated #5 "
     "paper", "SWOP2006_C5"),
]
REGISTRY = "http://www.color.org"


def add(patches, patch):
    if patch not in patches:
        patches.append(patch)


def cmyk_patches(n):
    patches = [(0, 0, 0, 0)]
    for ink in range(4):
        solid = [0, 0, 0, 0]
        solid[ink] = 100
        patches.append(tuple(solid))
    patches += [(100, 100, 0, 0), (100, 0, 100, 0), (0, 100, 100, 0), (100, 100, 100, 0)]
    step = 50
    while len(patches) < n:
        for tint in range(step, 100, step):
            for ink in range(4):
                value = [0, 0, 0, 0]
                value[ink] = tint
                add(patches, tuple(value))
            add(patches, (tint, round(tint * 0.8), round(tint * 0.8), 0))
        step //= 2
        if step < 1:
            step = 1
    return patches[:n]


def rgb_patches(n):
    patches = [(255, 255, 255), (0, 0, 0)]
    for channel in range(3):
        value = [0, 0, 0]
        value[channel] = 255
        patches.append(tuple(value))
        patches.append(tuple(255 - v for v in value))
    step = 128
    while len(patches) < n:
        for level in range(step, 256, step):
            for channel in range(3):
                value = [255, 255, 255]
                value[channel] = 255 - level
                add(patches, tuple(value))
            add(patches, (255 - level,) * 3)
        step //= 2
        if step < 1:
            step = 1
    return patches[:n]


def write_strip(path, fields, patches, row_length):
    with open(path, "w", newline="\n") as out:
        out.write("CGATS.17\n")
        out.write('ORIGINATOR "make_reprofiler_resources.py"\n')
        out.write('DESCRIPTOR "%s"\n' % os.path.splitext(os.path.basename(path))[0])
        if row_length:
            out.write("LGOROWLENGTH %d\n" % row_length)
        out.write("NUMBER_OF_FIELDS %d\n" % (len(fields) + 1))
        out.write("BEGIN_DATA_FORMAT\nSAMPLE_ID %s\nEND_DATA_FORMAT\n" % " ".join(fields))
        out.write("NUMBER_OF_SETS %d\nBEGIN_DATA\n" % len(patches))
        for index, patch in enumerate(patches, 1):
            out.write("%d %s\n" % (index, " ".join(str(v) for v in patch)))
        out.write("END_DATA\n")


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "StdRef"), exist_ok=True)
    for name, count in CMYK_STRIPS.items():
        write_strip(os.path.join(out, "StdRef", name), ["CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"],
                    cmyk_patches(count), ROW_LENGTHS.get(name, 0))
    for name, count in RGB_STRIPS.items():
        write_strip(os.path.join(out, "StdRef", name), ["RGB_R", "RGB_G", "RGB_B"],
                    rgb_patches(count), 0)
    with open(os.path.join(out, "OutputConditions.txt"), "w", newline="\n") as conditions:
        for profile, identifier, condition, info in OUTPUT_CONDITIONS:
            conditions.write("%s = \n{\n" % profile)
            conditions.write("\tOutputConditionIdentifier = %s\n" % identifier)
            conditions.write("\tOutputCondition = %s\n" % condition)
            conditions.write("\tInfo = Characterization data %s\n" % info)
            conditions.write("\tPDFXRegistryName = %s\n}\n" % REGISTRY)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Seeds of the ICC tag fuzz target: the tag signature, then the element, as the target reads them.
Small LUT tags of the Debian profiles (icc-profiles-free, argyll-ref, colord-data, libgs-common)
and of the profiles make_lut_profiles.sh makes. Usage: make_tag_seeds.py LUTPROFILEDIR OUTDIR"""

import os
import struct
import sys

SOURCES = [
    ("/usr/share/color/icc/colord/Crayons.icc", "B2A0"),
    ("/usr/share/color/argyll/ref/lab2lab.icm", "A2B0"),
    ("/usr/share/color/icc/ghostscript/gray_to_k.icc", "B2A0"),
    ("/usr/share/color/icc/ghostscript/lab.icc", "A2B0"),
    ("/usr/share/color/icc/CineLogCurve.icc", "A2B0"),
    ("{lut}/fogra29_v2.icc", "gamt"),
    ("{lut}/fogra29_v4.icc", "A2B0"),
]


def main():
    lut_dir, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    for path, wanted in SOURCES:
        path = path.format(lut=lut_dir)
        data = open(path, "rb").read()
        for i in range(struct.unpack(">I", data[128:132])[0]):
            tag, offset, size = struct.unpack(">III", data[132 + 12 * i:144 + 12 * i])
            if struct.pack(">I", tag).decode("latin-1") != wanted:
                continue
            element = data[offset:offset + size]
            name = "%s-%s-%s.bin" % (element[:4].decode("latin-1").strip(),
                                     os.path.splitext(os.path.basename(path))[0], wanted)
            with open(os.path.join(out_dir, name), "wb") as out:
                out.write(struct.pack(">I", tag) + element)


if __name__ == "__main__":
    main()

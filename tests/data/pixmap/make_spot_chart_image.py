#!/usr/bin/env python3
"""Six-channel chart images (CMYK and two spot inks) with Photoshop image resources, written
byte by byte so that no library of ours is involved.
  spot04.tif        code 4's size; alpha names "PANTONE 485 C" and "Grün" (the second in the
                    Unicode resource only, its Pascal name "Gruen"), display records RGB 255 0 0
                    and Lab 50 -20 30
  spotnames1.tif    the same with one alpha name for the two display records
Usage: make_spot_chart_image.py OUTDIR"""
import os
import struct
import sys

WIDTH, HEIGHT, SAMPLES = 150, 145, 6


def block(resource_id, data):
    # "8BIM", id, empty Pascal name padded to even, size, data padded to even.
    padded = data + (b"\0" if len(data) % 2 else b"")
    return b"8BIM" + struct.pack(">hHI", resource_id, 0, len(data)) + padded


def pascal_names(names):
    return b"".join(bytes([len(n)]) + n.encode("latin-1") for n in names)


def unicode_names(names):
    out = b""
    for n in names:
        units = n.encode("utf-16-be") + b"\0\0"
        out += struct.pack(">I", len(units) // 2) + units
    return out


def display_records(records):
    # Version 1, then per channel: space, four words, opacity, kind (2 = spot).
    out = struct.pack(">I", 1)
    for space, words in records:
        out += struct.pack(">H4HHB", space, *words, 100, 2)
    return out


def tiff(path, resources):
    pixels = bytes(WIDTH * HEIGHT * SAMPLES)  # no ink anywhere
    entries = []
    data_start = 8

    def tag(number, kind, count, value):
        entries.append((number, kind, count, value))

    bits_offset = data_start + len(pixels)
    res_offset = bits_offset + 2 * SAMPLES
    ifd_offset = res_offset + len(resources) + (len(resources) % 2)
    tag(256, 3, 1, WIDTH)
    tag(257, 3, 1, HEIGHT)
    tag(258, 3, SAMPLES, bits_offset)
    tag(259, 3, 1, 1)
    tag(262, 3, 1, 5)  # separated
    tag(273, 4, 1, data_start)
    tag(277, 3, 1, SAMPLES)
    tag(278, 3, 1, HEIGHT)
    tag(279, 4, 1, len(pixels))
    tag(284, 3, 1, 1)
    tag(332, 3, 1, 1)  # CMYK inks, then the spot inks as extra samples, as Photoshop writes
    tag(338, 3, 2, (0, 0))  # two unspecified extra samples
    tag(34377, 1, len(resources), res_offset)
    with open(path, "wb") as f:
        f.write(b"II*\0" + struct.pack("<I", ifd_offset))
        f.write(pixels)
        f.write(struct.pack("<%dH" % SAMPLES, *([8] * SAMPLES)))
        f.write(resources + (b"\0" if len(resources) % 2 else b""))
        f.write(struct.pack("<H", len(entries)))
        for number, kind, count, value in entries:
            if kind == 3 and count <= 2:
                # Up to two shorts stand in the entry itself.
                shorts = value if isinstance(value, tuple) else (value, 0)
                f.write(struct.pack("<HHIHH", number, kind, count, *shorts))
            else:
                f.write(struct.pack("<HHII", number, kind, count, value))
        f.write(struct.pack("<I", 0))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    # Lab words: L in hundredths, a and b as signed hundredths.
    records = [(0, (65535, 0, 0, 0)),
               (7, (5000, (-2000) & 0xFFFF, 3000, 0))]
    both = block(1006, pascal_names(["PANTONE 485 C", "Gruen"])) + \
        block(1045, unicode_names(["", "Grün"])) + block(1077, display_records(records))
    tiff(os.path.join(out, "spot04.tif"), both)
    one = block(1006, pascal_names(["PANTONE 485 C"])) + block(1077, display_records(records))
    tiff(os.path.join(out, "spotnames1.tif"), one)


if __name__ == "__main__":
    main()

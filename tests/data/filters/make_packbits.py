#!/usr/bin/env python3
"""Makes packbits.raw and packbits.bin: rows of runs, literals and mixed bytes, and their PackBits
coding (the run-length coding of PDF) as written by libtiff's tiffcp. Needs tiffcp (libtiff-tools)."""
import os
import random
import struct
import subprocess
import tempfile

WIDTH, HEIGHT = 300, 5
rng = random.Random(7)
rows = [
    bytes([0x41]) * WIDTH,
    bytes(i % 256 for i in range(WIDTH)),
    b"".join(bytes([rng.randrange(4)]) * rng.randrange(1, 6) for _ in range(WIDTH))[:WIDTH],
    bytes(rng.randrange(256) for _ in range(WIDTH)),
    (b"ab" * 70 + b"\x80" * 130 + b"xyz" * 30)[:WIDTH],
]
raw = b"".join(rows)


def tiff(pixels, compression=1):
    entries = [(256, 3, WIDTH), (257, 3, HEIGHT), (258, 3, 8), (259, 3, compression), (262, 3, 1),
               (273, 4, 8), (277, 3, 1), (278, 3, HEIGHT), (279, 4, len(pixels))]
    out = b"II" + struct.pack("<HI", 42, 8 + len(pixels)) + pixels + struct.pack("<H", len(entries))
    for tag, kind, value in entries:
        out += struct.pack("<HHIHH", tag, kind, 1, value, 0) if kind == 3 else struct.pack("<HHII", tag, kind, 1, value)
    return out + struct.pack("<I", 0)


def strips(data):
    count, = struct.unpack_from("<H", data, struct.unpack_from("<I", data, 4)[0])
    base = struct.unpack_from("<I", data, 4)[0] + 2
    fields = {}
    for i in range(count):
        tag, kind, n, value = struct.unpack_from("<HHII", data, base + 12 * i)
        if kind == 3 and n == 1:
            value &= 0xFFFF
        fields[tag] = (kind, n, value)

    def values(tag):
        kind, n, value = fields[tag]
        if n == 1:
            return [value]
        size = 2 if kind == 3 else 4
        return list(struct.unpack_from("<%d%s" % (n, "H" if size == 2 else "I"), data, value))

    return b"".join(data[o:o + c] for o, c in zip(values(273), values(279)))


with tempfile.TemporaryDirectory() as folder:
    plain, packed = os.path.join(folder, "plain.tif"), os.path.join(folder, "packed.tif")
    with open(plain, "wb") as f:
        f.write(tiff(raw))
    subprocess.run(["tiffcp", "-c", "packbits", "-r", str(HEIGHT), plain, packed], check=True)
    with open(packed, "rb") as f:
        coded = strips(f.read())

with open("packbits.raw", "wb") as f:
    f.write(raw)
with open("packbits.bin", "wb") as f:
    f.write(coded)

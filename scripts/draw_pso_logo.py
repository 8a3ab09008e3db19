#!/usr/bin/env python3
"""Draws the logo of the print-run analysis reports and writes it as an uncompressed RGB TIFF.

Run from the repository root: python3 scripts/draw_pso_logo.py
It rewrites data/Program/brel-logo.tif (200 x 64 pixels; the reports draw it at half size).
"""
import struct

W, H = 200, 64
INKS = [(0, 160, 227), (230, 0, 126), (255, 237, 0), (30, 30, 30)]


def pixel(x, y):
    # A grey frame, four ink bars rising from left to right and a tone ramp along the bottom.
    if x < 2 or y < 2 or x >= W - 2 or y >= H - 2:
        return (120, 120, 120)
    if y >= H - 14:
        v = 255 - (x * 255) // (W - 1)
        return (v, v, v)
    bar = (x - 8) // 46
    if 0 <= bar < 4 and (x - 8) % 46 < 38:
        top = 40 - bar * 9
        if y >= top:
            return INKS[bar]
    return (255, 255, 255)


def write_rgb_tiff(path, width, height, pixel):
    """Writes an uncompressed 8-bit RGB TIFF of pixel(x, y) -> (r, g, b)."""
    data = bytearray()
    for y in range(height):
        for x in range(width):
            data += bytes(pixel(x, y))
    entries = [
        (256, 3, 1, width), (257, 3, 1, height), (258, 3, 3, None), (259, 3, 1, 1),
        (262, 3, 1, 2), (273, 4, 1, None), (277, 3, 1, 3), (278, 3, 1, height),
        (279, 4, 1, len(data)), (284, 3, 1, 1),
    ]
    ifd_offset = 8
    ifd_size = 2 + 12 * len(entries) + 4
    bits_offset = ifd_offset + ifd_size
    pixels_offset = bits_offset + 6
    out = bytearray(b"II*\x00" + struct.pack("<I", ifd_offset))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_offset
        if tag == 273:
            value = pixels_offset
        if kind == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    out += struct.pack("<HHH", 8, 8, 8)
    out += data
    with open(path, "wb") as f:
        f.write(out)


def main():
    write_rgb_tiff("data/Program/brel-logo.tif", W, H, pixel)


if __name__ == "__main__":
    main()

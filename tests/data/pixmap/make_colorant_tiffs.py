#!/usr/bin/env python3
"""Writes CMYK TIFF files with Photoshop image resources (tag 34377) for the colorant-table
import: alpha channel names (1006) and versioned channel display records (1077) of the extra
channels. Uses the hand-laid writer of make_tiffs.py; standard library only."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_tiffs  # noqa: E402


def block(resource, data):
    data = bytes(data)
    return (b'8BIM' + struct.pack('>H', resource) + b'\0\0' + struct.pack('>I', len(data)) +
            data + (b'\0' if len(data) % 2 else b''))


def resources(inks):
    """inks: (name, L*, a*, b*) of each extra channel."""
    names = b''.join(bytes([len(n)]) + n.encode('ascii') for n, *_ in inks)
    display = struct.pack('>I', 1)
    for _, l, a, b in inks:
        display += struct.pack('>Hhhhh', 7, round(l * 100), round(a * 100), round(b * 100), 0)
        display += struct.pack('>HB', 100, 2)
    resolution = struct.pack('>IHHIHH', 300 << 16, 1, 1, 300 << 16, 1, 1)
    out = block(1005, resolution)
    if inks:
        out += block(1006, names) + block(1077, display)
    return out


def cmyk_tiff(inks, with_resources=True):
    extra = len(inks)
    tags = [(332, 3, [1])]
    if extra:
        tags.append((338, 3, [0] * extra))
    if with_resources:
        tags.append((34377, 2, resources(inks)))
    content = bytearray(make_tiffs.tiff(5, 4 + extra, 8, tags))
    # The writer lays the block out as ASCII; Photoshop resources are UNDEFINED (7).
    count = struct.unpack_from('<H', content, 8)[0]
    for i in range(count):
        entry = 10 + 12 * i
        if struct.unpack_from('<H', content, entry)[0] == 34377:
            struct.pack_into('<H', content, entry + 2, 7)
    return bytes(content)


def main(folder):
    orange = ('Orange', 70.0, 40.0, 70.0)
    green = ('Pantone 354 C', 55.0, -60.0, 30.0)
    violet = ('Violet', 35.0, 40.0, -50.0)
    files = {
        'cmyk_plain.tif': cmyk_tiff([], with_resources=False),
        'cmyk_resources.tif': cmyk_tiff([]),
        'inks6.tif': cmyk_tiff([orange, green]),
        'inks7.tif': cmyk_tiff([orange, green, violet]),
    }
    os.makedirs(folder, exist_ok=True)
    for name, content in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(content)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else '.')

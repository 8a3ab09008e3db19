#!/usr/bin/env python3
"""Writes the hand-laid TIFF test files that ImageMagick and tiffcp do not make: six inks with
ink names, CIELab and ICCLab, YCbCr, separate planes and a 16-bit palette. Standard library only;
every file is 13 x 7 pixels whose sample c of pixel (x, y) is (17 x + 31 y + 53 c) mod 256, or
(4099 x + 7919 y + 12345 c) mod 65536 at 16 bits, as stored in the file."""
import struct
import sys

W, H = 13, 7


def sample(x, y, c, bits):
    if bits == 16:
        return (4099 * x + 7919 * y + 12345 * c) % 65536
    return (17 * x + 31 * y + 53 * c) % 256


def pixels(samples, bits, planar=False):
    fmt = '<H' if bits == 16 else 'B'
    out = bytearray()
    if planar:
        for c in range(samples):
            for y in range(H):
                for x in range(W):
                    out += struct.pack(fmt, sample(x, y, c, bits))
    else:
        for y in range(H):
            for x in range(W):
                for c in range(samples):
                    out += struct.pack(fmt, sample(x, y, c, bits))
    return bytes(out)


def tiff(photometric, samples, bits, extra=(), planar=False):
    """extra: (tag, type, values) with type 2 ASCII (bytes), 3 SHORT, 4 LONG, 5 RATIONAL."""
    data = pixels(samples, bits, planar)
    strips = samples if planar else 1
    strip_size = len(data) // strips
    tags = [
        (256, 4, [W]), (257, 4, [H]), (258, 3, [bits] * samples), (259, 3, [1]),
        (262, 3, [photometric]), (273, 4, [0] * strips), (277, 3, [samples]),
        (278, 4, [H]), (279, 4, [strip_size] * strips), (282, 5, [(300, 1)]),
        (283, 5, [(300, 1)]), (284, 3, [2 if planar else 1]), (296, 3, [2]),
    ]
    tags += list(extra)
    tags.sort(key=lambda t: t[0])
    ifd_offset = 8
    ifd_size = 2 + 12 * len(tags) + 4
    heap = bytearray()
    heap_start = ifd_offset + ifd_size
    data_offset = None
    entries = []

    def encode(kind, values):
        if kind == 2:
            return values, len(values)
        if kind == 3:
            return b''.join(struct.pack('<H', v) for v in values), len(values)
        if kind == 4:
            return b''.join(struct.pack('<I', v) for v in values), len(values)
        return b''.join(struct.pack('<II', *v) for v in values), len(values)

    # Pixel data go last, after the heap, so strip offsets are known once the heap is laid out.
    encoded = [(tag, kind) + encode(kind, values) for tag, kind, values in tags]
    for tag, kind, raw, count in encoded:
        if len(raw) > 4:
            heap += raw + (b'\0' if len(raw) % 2 else b'')
    data_offset = heap_start + len(heap)
    heap = bytearray()
    out_entries = bytearray()
    for tag, kind, raw, count in encoded:
        if tag == 273:
            raw, count = encode(4, [data_offset + i * strip_size for i in range(strips)])
        if len(raw) > 4:
            out_entries += struct.pack('<HHII', tag, kind, count, heap_start + len(heap))
            heap += raw + (b'\0' if len(raw) % 2 else b'')
        else:
            out_entries += struct.pack('<HHI', tag, kind, count) + raw.ljust(4, b'\0')
    return (b'II*\0' + struct.pack('<I', ifd_offset) + struct.pack('<H', len(tags)) +
            bytes(out_entries) + b'\0\0\0\0' + bytes(heap) + data)


def main(folder):
    names = b'Cyan\0Magenta\0Yellow\0Black\0Orange\0Green\0'
    palette = [(i * 257) % 65536 for i in range(3 * 65536)]
    files = {
        'inks6.tif': tiff(5, 6, 8, [(332, 3, [2]), (333, 2, names), (334, 3, [6])]),
        'lab8.tif': tiff(8, 3, 8),
        'lab16.tif': tiff(8, 3, 16),
        'icclab8.tif': tiff(9, 3, 8),
        'ycbcr.tif': tiff(6, 3, 8, [(530, 3, [1, 1])]),
        'planar.tif': tiff(2, 3, 8, planar=True),
        'palette16.tif': tiff(3, 1, 16, [(320, 3, palette)]),
    }
    for name, content in files.items():
        with open(f'{folder}/{name}', 'wb') as f:
            f.write(content)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else '.')

#!/usr/bin/env python3
"""Writes the hand-laid TIFF test files that ImageMagick and tiffcp do not make: six inks with
ink names, CIELab and ICCLab, YCbCr, separate planes, a 16-bit palette, and chart images of CMYK
with two spot inks described by Photoshop image resources. Standard library only; every file is
13 x 7 pixels (the chart images 150 x 145, the size of chart code 4) whose sample c of pixel
(x, y) is (17 x + 31 y + 53 c) mod 256, or (4099 x + 7919 y + 12345 c) mod 65536 at 16 bits, as
stored in the file.
  spot04.tif      alpha names "PANTONE 485 C" and "Gruen" (1006), the second replaced by "Grün"
                  in the Unicode names (1045); display records RGB 255 0 0 and Lab 50 -20 30
                  (1077)
  spotnames1.tif  one alpha name for the two display records"""
import struct
import sys

W, H = 13, 7


def sample(x, y, c, bits):
    if bits == 16:
        return (4099 * x + 7919 * y + 12345 * c) % 65536
    return (17 * x + 31 * y + 53 * c) % 256


def pixels(samples, bits, planar=False, size=(W, H)):
    fmt = '<H' if bits == 16 else 'B'
    width, height = size
    out = bytearray()
    if planar:
        for c in range(samples):
            for y in range(height):
                for x in range(width):
                    out += struct.pack(fmt, sample(x, y, c, bits))
    else:
        for y in range(height):
            for x in range(width):
                for c in range(samples):
                    out += struct.pack(fmt, sample(x, y, c, bits))
    return bytes(out)


def tiff(photometric, samples, bits, extra=(), planar=False, size=(W, H)):
    """extra: (tag, type, values) with type 1 BYTE or 2 ASCII (bytes), 3 SHORT, 4 LONG,
    5 RATIONAL."""
    data = pixels(samples, bits, planar, size)
    strips = samples if planar else 1
    strip_size = len(data) // strips
    tags = [
        (256, 4, [size[0]]), (257, 4, [size[1]]), (258, 3, [bits] * samples), (259, 3, [1]),
        (262, 3, [photometric]), (273, 4, [0] * strips), (277, 3, [samples]),
        (278, 4, [size[1]]), (279, 4, [strip_size] * strips), (282, 5, [(300, 1)]),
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
        if kind in (1, 2):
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


def resource(resource_id, data):
    """One "8BIM" block: id, empty Pascal name padded to even, size, data padded to even."""
    return (b'8BIM' + struct.pack('>hHI', resource_id, 0, len(data)) + data +
            (b'\0' if len(data) % 2 else b''))


def alpha_names(names):
    return b''.join(bytes([len(n)]) + n.encode('latin-1') for n in names)


def unicode_alpha_names(names):
    """Each name as a count of UTF-16 units, the terminating zero included, then the units."""
    out = b''
    for n in names:
        units = n.encode('utf-16-be') + b'\0\0'
        out += struct.pack('>I', len(units) // 2) + units
    return out


def display_info(records):
    """Version 1, then per channel: colour space, four words, opacity, kind (2 = spot)."""
    return struct.pack('>I', 1) + b''.join(
        struct.pack('>H4HHB', space, *words, 100, 2) for space, words in records)


def spot_chart(resources):
    """CMYK and two spot inks as two unspecified extra samples, as Photoshop writes them."""
    return tiff(5, 6, 8, [(332, 3, [1]), (338, 3, [0, 0]), (34377, 1, resources)],
                size=(150, 145))


def main(folder):
    names = b'Cyan\0Magenta\0Yellow\0Black\0Orange\0Green\0'
    palette = [(i * 257) % 65536 for i in range(3 * 65536)]
    # Lab words: L in hundredths, a and b as signed hundredths.
    records = [(0, (65535, 0, 0, 0)), (7, (5000, -2000 & 0xFFFF, 3000, 0))]
    files = {
        'inks6.tif': tiff(5, 6, 8, [(332, 3, [2]), (333, 2, names), (334, 3, [6])]),
        'lab8.tif': tiff(8, 3, 8),
        'lab16.tif': tiff(8, 3, 16),
        'icclab8.tif': tiff(9, 3, 8),
        'ycbcr.tif': tiff(6, 3, 8, [(530, 3, [1, 1])]),
        'planar.tif': tiff(2, 3, 8, planar=True),
        'palette16.tif': tiff(3, 1, 16, [(320, 3, palette)]),
        'spot04.tif': spot_chart(resource(1006, alpha_names(['PANTONE 485 C', 'Gruen'])) +
                                 resource(1045, unicode_alpha_names(['', 'Grün'])) +
                                 resource(1077, display_info(records))),
        'spotnames1.tif': spot_chart(resource(1006, alpha_names(['PANTONE 485 C'])) +
                                     resource(1077, display_info(records))),
    }
    for name, content in files.items():
        with open(f'{folder}/{name}', 'wb') as f:
            f.write(content)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else '.')

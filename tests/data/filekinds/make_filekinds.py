#!/usr/bin/env python3
"""Writes the tiny PNG, TIFF, PDF and PSD files of this folder (the JPEG and ICC files are made by
cjpeg and taken from icc-profiles-free; see ../README.md)."""
import struct
import zlib


def png():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", 2, 2, 8, 0, 0, 0, 0)  # 2x2, 8-bit grey
    pixels = zlib.compress(b"\x00\x10\x20\x00\x30\x40")
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b"")


def tiff(order):
    fmt = "<" if order == "II" else ">"
    pixels = b"\x10\x20\x30\x40"
    entries = [  # tag, type, count, value: 2x2 8-bit grey, one uncompressed strip
        (256, 3, 1, 2), (257, 3, 1, 2), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
        (273, 4, 1, 8), (277, 3, 1, 1), (278, 3, 1, 2), (279, 4, 1, len(pixels)),
    ]
    ifd_offset = 8 + len(pixels)
    out = order.encode() + struct.pack(fmt + "HI", 42, ifd_offset) + pixels
    out += struct.pack(fmt + "H", len(entries))
    for tag, kind, count, value in entries:
        if kind == 3:
            out += struct.pack(fmt + "HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack(fmt + "HHII", tag, kind, count, value)
    return out + struct.pack(fmt + "I", 0)


def pdf():
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] >>",
    ]
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def psd():
    out = b"8BPS" + struct.pack(">H6sHIIHH", 1, b"\0" * 6, 1, 2, 2, 8, 1)  # 2x2 8-bit grey
    out += struct.pack(">I", 0)  # colour mode data
    out += struct.pack(">I", 0)  # image resources
    out += struct.pack(">I", 0)  # layer and mask information
    return out + struct.pack(">H", 0) + b"\x10\x20\x30\x40"  # raw image data


for name, data in [("tiny.png", png()), ("tiny-le.tif", tiff("II")), ("tiny-be.tif", tiff("MM")),
                   ("tiny.pdf", pdf()), ("tiny.psd", psd())]:
    with open(name, "wb") as f:
        f.write(data)

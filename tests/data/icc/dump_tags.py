#!/usr/bin/python3
"""Decodes the common tags of ICC profiles straight from ICC.1, as an oracle for the tag tests.

One line per tag: file index, tag signature, type signature and the decoded value, tab-separated.
Texts are given as hex of their UTF-8 bytes; numbers with six decimals. Types that are not decoded
here give no line.
"""
import struct
import sys


def s15(b, i):
    return struct.unpack('>i', b[i:i + 4])[0] / 65536.0


def utf16(raw):
    order = 'utf-16-be'
    if raw[:2] == b'\xfe\xff':
        raw = raw[2:]
    elif raw[:2] == b'\xff\xfe':
        raw, order = raw[2:], 'utf-16-le'
    text = raw[:len(raw) & ~1].decode(order, 'surrogatepass')
    return text.split('\0')[0].encode('utf-8', 'surrogatepass').hex().upper()


def decode(sig, t, d):
    if t == b'XYZ ':
        return '%.6f %.6f %.6f' % (s15(d, 8), s15(d, 12), s15(d, 16))
    if t == b'curv':
        n = struct.unpack('>I', d[8:12])[0]
        e = struct.unpack('>%dH' % n, d[12:12 + 2 * n])
        if n == 1:
            return '1: %.6f' % (struct.unpack('>h', d[12:14])[0] / 256.0)
        return '%d:' % n + ''.join(' %d' % v for v in e)
    if t == b'para':
        f = struct.unpack('>H', d[8:10])[0]
        count = [1, 3, 4, 5, 7][f]
        return '%d:' % f + ''.join(' %.6f' % s15(d, 12 + 4 * i) for i in range(count))
    if t == b'sf32' and sig == b'chad':
        return ' '.join('%.6f' % s15(d, 8 + 4 * i) for i in range(9))
    if t == b'desc':
        n = struct.unpack('>I', d[8:12])[0]
        m = struct.unpack('>I', d[16 + n:20 + n])[0]
        if m:
            return utf16(d[20 + n:20 + n + 2 * m])
        return d[12:12 + n].split(b'\0')[0].decode('mac_roman').encode('utf-8').hex().upper()
    if t == b'mluc':
        length, offset = struct.unpack('>II', d[20:28])
        return utf16(d[offset:offset + length])
    if t == b'text':
        return d[8:-1].split(b'\0')[0].hex().upper()
    return None


for index, name in enumerate(sys.argv[1:]):
    data = open(name, 'rb').read()
    count = struct.unpack('>I', data[128:132])[0]
    for i in range(count):
        sig, offset, size = struct.unpack('>4sII', data[132 + 12 * i:144 + 12 * i])
        element = data[offset:offset + size]
        value = decode(sig, element[:4], element)
        if value is not None:
            print('%d\t%s\t%s\t%s' % (index, sig.decode('latin-1'), element[:4].decode('latin-1'),
                                      value))

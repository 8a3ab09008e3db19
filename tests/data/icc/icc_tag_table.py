#!/usr/bin/env python3
"""Reads an ICC profile's tag table and profile ID without any ICC library, for the inspector tests.

  icc_tag_table.py tags FILE   one line per tag: signature, type, size rounded up to 4, offset (tabs)
  icc_tag_table.py id FILE     the MD5 digest with flags, rendering intent and profile ID zeroed
"""
import hashlib
import struct
import sys


def tags(data):
    count = struct.unpack_from(">I", data, 128)[0]
    for i in range(count):
        sig, offset, size = struct.unpack_from(">4sII", data, 132 + 12 * i)
        kind = data[offset:offset + 4]
        print("%s\t%s\t%d\t%d" % (sig.decode("latin-1").replace("\0", " "),
                                  kind.decode("latin-1").replace("\0", " "),
                                  (size + 3) // 4 * 4, offset))


def profile_id(data):
    data = bytearray(data)
    for start, end in ((44, 48), (64, 68), (84, 100)):
        data[start:end] = bytes(end - start)
    print(hashlib.md5(bytes(data)).hexdigest().upper())


if __name__ == "__main__":
    with open(sys.argv[2], "rb") as f:
        content = f.read()
    {"tags": tags, "id": profile_id}[sys.argv[1]](content)

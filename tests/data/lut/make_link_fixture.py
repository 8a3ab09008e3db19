#!/usr/bin/python3
"""Writes link_2in_1out_g3.hex, a link table stream laid out field by field from the documented
format (32-bit and 16-bit little-endian, no padding), as plain hex in the form of `xxd -p`.

Content: 2 inputs, 1 output, 3 grid points; input curves on, output curves off.
  input curve 0: k*k*65535 // (4095*4095); input curve 1: 65535 - k*65535 // 4095
  8-bit input table 0: b*257; table 1: 65535 - b*257
  output curve: k*65535 // 4095; 8-bit output table: (k*65535 // 4095) >> 8
  grid: node i (first input slowest) holds i*8000 + 123
"""
import struct
import sys
from pathlib import Path

out = bytearray()
u32 = lambda v: out.extend(struct.pack('<I', v))
u16 = lambda v: out.extend(struct.pack('<H', v))

u32(0x4C474E42)                       # "BNGL"
u32(3)                                # grid points
u32(2)                                # inputs
u32(1)                                # outputs
u32(1)                                # input curves on
u32(0)                                # output curves off
u32(4096)                             # input curve length
for k in range(4096):
    u16(k * k * 65535 // (4095 * 4095))
for k in range(4096):
    u16(65535 - k * 65535 // 4095)
for b in range(256):
    u16(b * 257)
for b in range(256):
    u16(65535 - b * 257)
u32(4096)                             # output curve length
for k in range(4096):
    u16(k * 65535 // 4095)
for k in range(4096):
    out.append((k * 65535 // 4095) >> 8)
u32(1 * 2 * 3 ** 2)                   # grid byte count
for i in range(9):
    u16(i * 8000 + 123)
u32(0x4C474E45)                       # "ENGL"

assert out[:4] == b'BNGL' and out[-4:] == b'ENGL'
hex_text = out.hex()
lines = [hex_text[i:i + 64] for i in range(0, len(hex_text), 64)]
target = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).with_name('link_2in_1out_g3.hex'))
target.write_text('\n'.join(lines) + '\n')

#!/usr/bin/python3
"""Writes hsv_hls_colorsys.txt: RGB <-> HSV and RGB <-> HLS pairs computed by Python's colorsys.

Units are those of the engine: RGB 0..255, hue in degrees, the other channels in percent.
Each line: kind (RGB2HSV, RGB2HLS, HSV2RGB, HLS2RGB), three input values, three output values.
Run with /usr/bin/python3 from this folder.
"""
import colorsys

levels = [0, 1, 64, 128, 200, 254, 255]
lines = []
for r in levels:
    for g in levels:
        for b in levels:
            h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
            lines.append(("RGB2HSV", (r, g, b), (h * 360, s * 100, v * 100)))
            h, l, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
            lines.append(("RGB2HLS", (r, g, b), (h * 360, l * 100, s * 100)))

# Hues beyond one turn are brought back by one correction, as the engine does; colorsys wants
# them inside [0, 1).
hues = [0, 30, 59.5, 60, 120, 180, 240, 299, 300, 359.9, 360, 370, -60, -1]
for hue in hues:
    wrapped = (hue % 360) / 360
    for s in [0, 25, 100]:
        for v in [0, 40, 100]:
            r, g, b = colorsys.hsv_to_rgb(wrapped, s / 100, v / 100)
            lines.append(("HSV2RGB", (hue, s, v), (r * 255, g * 255, b * 255)))
            r, g, b = colorsys.hls_to_rgb(wrapped, v / 100, s / 100)
            lines.append(("HLS2RGB", (hue, v, s), (r * 255, g * 255, b * 255)))

with open("hsv_hls_colorsys.txt", "w") as f:
    for kind, a, b in lines:
        f.write(kind + " " + " ".join("%.10g" % x for x in a + b) + "\n")

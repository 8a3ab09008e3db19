#!/bin/sh
# Makes the ArgyllCMS fixtures of the measurement-file tests (Debian argyll 2.3.1): test charts by
# targen and printtarg, measurements simulated by fakeread through profiles of icc-profiles-free
# and libgs-common. Run from this folder.
set -e
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
targen -v0 -d4 -f40 "$work/argyll_cmyk" >/dev/null
printtarg -v0 -i i1 -p A4 "$work/argyll_cmyk" >/dev/null 2>&1
cp "$work/argyll_cmyk.ti2" .
fakeread -v0 -l /usr/share/color/icc/ghostscript/default_cmyk.icc "$work/argyll_cmyk" >/dev/null
cp "$work/argyll_cmyk.ti3" .
targen -v0 -d2 -f20 "$work/argyll_rgb" >/dev/null
fakeread -v0 /usr/share/color/icc/sRGB.icc "$work/argyll_rgb" >/dev/null 2>&1
cp "$work/argyll_rgb.ti3" .
targen -v0 -d9 -f20 "$work/argyll_hexa" >/dev/null
cp "$work/argyll_hexa.ti1" .

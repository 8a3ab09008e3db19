#!/bin/sh
# Profiles with version-2 and version-4 LUT tags for the LUT transform tests, made by
# independent tools from the published FOGRA29 and TR003 characterization data:
#   fogra29_v2.icc       ArgyllCMS colprof, CMYK printer profile, 'mft2' tables with shaper curves
#   fogra29_v4.icc       the same after LittleCMS rewrote its tables as version 4.3 ('mAB '/'mBA ')
#   fogra29_srgb_v4.icc  LittleCMS linkicc version-4 link, FOGRA29 CMYK to sRGB
#   srgb_fogra29_v4.icc  LittleCMS linkicc version-4 link, sRGB to FOGRA29 CMYK
#   tr003_v2.icc         ArgyllCMS colprof, CMYK printer profile from the TR003 data
#   tr003_v4.icc         its version-4.3 copy from LittleCMS
#   fogra39_v2.icc       ArgyllCMS colprof, CMYK printer profile from the FOGRA39 data
# Usage: make_lut_profiles.sh OUTDIR
set -e
out=$1
here=$(cd "$(dirname "$0")" && pwd)
srgb=/usr/share/color/icc/ghostscript/srgb.icc
mkdir -p "$out"
work=$(mktemp -d "$out/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp /usr/share/color/icc/FOGRA29L.ti3 "$work/fogra29.ti3"
cp /usr/share/color/icc/TR003.ti3 "$work/tr003.ti3"
cp /usr/share/color/icc/FOGRA39L.ti3 "$work/fogra39.ti3"
(cd "$work" && colprof -ql -bl -D "FOGRA29 test" -O fogra29_v2.icc fogra29 > /dev/null)
(cd "$work" && colprof -ql -bl -D "TR003 test" -O tr003_v2.icc tr003 > /dev/null)
(cd "$work" && colprof -ql -bl -D "FOGRA39 test" -O fogra39_v2.icc fogra39 > /dev/null)
python3 "$here/lcms_oracle.py" version4 "$work/fogra29_v2.icc" "$work/fogra29_v4.icc"
python3 "$here/lcms_oracle.py" version4 "$work/tr003_v2.icc" "$work/tr003_v4.icc"
linkicc -r4.3 -o "$work/fogra29_srgb_v4.icc" "$work/fogra29_v2.icc" "$srgb" > /dev/null 2>&1
linkicc -r4.3 -o "$work/srgb_fogra29_v4.icc" "$srgb" "$work/fogra29_v2.icc" > /dev/null 2>&1
# Moved in last, so a broken run leaves no half set behind.
for f in fogra29_v2 fogra29_v4 fogra29_srgb_v4 srgb_fogra29_v4 tr003_v2 tr003_v4 fogra39_v2; do
    mv "$work/$f.icc" "$out/$f.icc"
done

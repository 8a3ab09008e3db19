#!/bin/sh
# Volume oracles for the gamut view's comparison, made by ArgyllCMS:
#   srgb_volume.txt          iccgamut -ir's volume of icc-profiles-free's sRGB.icc (version 2;
#                            iccgamut reads no version-4 file, so not colord's)
#   fogra29_volume.txt       iccgamut -ir's volume of colprof's FOGRA29 profile, copied
#   fogra29_srgb_intersection.txt  viewgam -i's intersecting volume of the two
# Usage: make_gamut_view_oracles.sh OUTDIR GAMUT_ORACLES_DIR
set -e
out=$1
mkdir -p "$out"
work=$(mktemp -d "$out/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp /usr/share/color/icc/sRGB.icc "$work/srgb.icc"
cp "$2/fogra29_v2.gam" "$2/fogra29_volume.txt" "$work/"
(cd "$work" && iccgamut -v -ir -pl srgb.icc) |
    sed -n 's/^Total volume of gamut is \([0-9.]*\).*/\1/p' > "$work/srgb_volume.txt"
(cd "$work" && viewgam -i fogra29_v2.gam srgb.gam isect.wrl) |
    sed -n 's/^Intersecting volume = \([0-9.]*\).*/\1/p' > "$work/fogra29_srgb_intersection.txt"
# Moved in last, so a broken run leaves no half set behind.
for f in srgb_volume.txt fogra29_volume.txt fogra29_srgb_intersection.txt; do
    mv "$work/$f" "$out/$f"
done

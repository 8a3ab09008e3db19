#!/bin/sh
# Gamut oracles for the hull tests, made by ArgyllCMS from the published FOGRA28 and FOGRA29
# characterization data:
#   fogra29_v2.icc   the FOGRA29 profile of make_lut_profiles.sh, copied
#   fogra28_v2.icc   colprof CMYK printer profile of FOGRA28L.ti3, made the same way
#   fogra2[89]_v2.gam      iccgamut -v -ir -pl surfaces of the relative colorimetric A2B tables
#   fogra2[89]_volume.txt  iccgamut's total volume of each
#   intersection.txt       viewgam -i's intersecting volume of the two
# Usage: make_gamut_oracles.sh OUTDIR FOGRA29_PROFILE
set -e
out=$1
mkdir -p "$out"
work=$(mktemp -d "$out/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$2" "$work/fogra29_v2.icc"
cp /usr/share/color/icc/FOGRA28L.ti3 "$work/fogra28.ti3"
(cd "$work" && colprof -ql -bl -D "FOGRA28 test" -O fogra28_v2.icc fogra28 > /dev/null)
for f in fogra29_v2 fogra28_v2; do
    (cd "$work" && iccgamut -v -ir -pl $f.icc) |
        sed -n 's/^Total volume of gamut is \([0-9.]*\).*/\1/p' > "$work/${f%_v2}_volume.txt"
done
(cd "$work" && viewgam -i fogra29_v2.gam fogra28_v2.gam isect.wrl) |
    sed -n 's/^Intersecting volume = \([0-9.]*\).*/\1/p' > "$work/intersection.txt"
# Moved in last, so a broken run leaves no half set behind.
for f in fogra29_v2.icc fogra28_v2.icc fogra29_v2.gam fogra28_v2.gam fogra29_volume.txt \
    fogra28_volume.txt intersection.txt; do
    mv "$work/$f" "$out/$f"
done

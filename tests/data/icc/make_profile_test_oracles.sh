#!/bin/sh
# ArgyllCMS answers for the profile quality tests, from the published FOGRA29 and TR003
# characterization data and the FOGRA29 profile of make_lut_profiles.sh:
#   profcheck.txt     "max avg" of profcheck FOGRA29L.ti3 against the profile (CIE76)
#   fogra29_l300.icc  colprof profile of FOGRA29L.ti3 with the total ink limited to 300 %
#   black_l300.txt    xicclu -fb -ir -pl -s 100 of Lab 0 0 0 through it
#   white_b2a.txt     xicclu -fb -ir -pl -s 100 of Lab 100 0 0 through the FOGRA29 profile
#   white_a2b.txt     xicclu -ff -ir -pl -s 100 of CMYK 0 0 0 0 through it
#   tr003_cmyk.txt    the CMYK values of TR003.ti3, one patch per line
#   tr003_lab.txt     their Lab through the profile (xicclu -ff -ir -pl)
#   tr003_round.txt   that Lab back to CMYK (-fb -ir -pl) and forward again (-ff -ir -pl)
#   srgb_volume.txt   iccgamut -ir's volume of ArgyllCMS's sRGB.icm (it reads no version-4 file)
# Usage: make_profile_test_oracles.sh OUTDIR FOGRA29_PROFILE
set -e
out=$1
mkdir -p "$out"
work=$(mktemp -d "$out/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$2" "$work/fogra29.icc"
cp /usr/share/color/icc/FOGRA29L.ti3 "$work/fogra29l.ti3"
cp /usr/share/color/icc/TR003.ti3 "$work/tr003.ti3"
cp /usr/share/color/argyll/ref/sRGB.icm "$work/srgb.icm"
cd "$work"
profcheck fogra29l.ti3 fogra29.icc |
    sed -n 's/.*max\. = \([0-9.]*\), avg\. = \([0-9.]*\),.*/\1 \2/p' > profcheck.txt
colprof -ql -bl -l300 -D "FOGRA29 300" -O fogra29_l300.icc fogra29l > /dev/null
lookup() {
    sed -n 's/.*-> *\([-0-9. ]*\) \[.*/\1/p'
}
echo "0 0 0" | xicclu -fb -ir -pl -s 100 fogra29_l300.icc | lookup > black_l300.txt
echo "100 0 0" | xicclu -fb -ir -pl -s 100 fogra29.icc | lookup > white_b2a.txt
echo "0 0 0 0" | xicclu -ff -ir -pl -s 100 fogra29.icc | lookup > white_a2b.txt
tr -d '\r' < tr003.ti3 | awk '/^BEGIN_DATA$/ {d = 1; next} /^END_DATA/ {d = 0} d {print $2, $3, $4, $5}' \
    > tr003_cmyk.txt
xicclu -ff -ir -pl -s 100 fogra29.icc < tr003_cmyk.txt | lookup > tr003_lab.txt
xicclu -fb -ir -pl -s 100 fogra29.icc < tr003_lab.txt | lookup |
    xicclu -ff -ir -pl -s 100 fogra29.icc | lookup > tr003_round.txt
iccgamut -v -ir -pl srgb.icm | sed -n 's/^Total volume of gamut is \([0-9.]*\).*/\1/p' \
    > srgb_volume.txt
# Moved in last, so a broken run leaves no half set behind.
for f in profcheck.txt fogra29_l300.icc black_l300.txt white_b2a.txt white_a2b.txt \
    tr003_cmyk.txt tr003_lab.txt tr003_round.txt srgb_volume.txt; do
    mv "$f" "$out/$f"
done

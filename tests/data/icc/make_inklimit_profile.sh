#!/bin/sh
# A CMYK printer profile with a 300 % total ink limit, made by ArgyllCMS colprof (medium quality,
# ramped black) from the published FOGRA29 characterization data: the outside profile whose ink
# limits and black the separation tests read back.
# Usage: make_inklimit_profile.sh OUTFILE
set -e
out=$1
mkdir -p "$(dirname "$out")"
work=$(mktemp -d "$(dirname "$out")/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp /usr/share/color/icc/FOGRA29L.ti3 "$work/fogra29.ti3"
(cd "$work" && colprof -qm -kr -l300 -D "FOGRA29 300 %" -O fogra29_l300.icc fogra29 > /dev/null)
# Moved in last, so a broken run leaves no half-written profile behind.
mv "$work/fogra29_l300.icc" "$out"

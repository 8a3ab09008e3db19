#!/bin/sh
# colprof's FOGRA29 printer profile at medium quality (finer tables than the LUT test profiles), so
# that the way four-input tables are interpolated moves its colours only a little.
# Usage: make_medium_profile.sh OUTFILE
set -e
out=$1
mkdir -p "$(dirname "$out")"
work=$(mktemp -d "$(dirname "$out")/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp /usr/share/color/icc/FOGRA29L.ti3 "$work/fogra29.ti3"
(cd "$work" && colprof -qm -bl -D "FOGRA29 medium" -O fogra29_qm.icc fogra29 > /dev/null)
mv "$work/fogra29_qm.icc" "$out"

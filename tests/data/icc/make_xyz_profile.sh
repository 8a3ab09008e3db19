#!/bin/sh
# A CMYK printer profile with an XYZ connection space, as many profiling tools write them:
# ArgyllCMS colprof -ax from the FOGRA39 data that fogra39_v2.icc holds with a Lab one. Its B2A
# answers XYZ 0/0/0 with a clip of cyan and black, where the Lab table answers Lab 0/0/0 with the
# press's four-ink black. Low quality keeps it small.
# Usage: make_xyz_profile.sh OUTFILE
set -e
out=$1
mkdir -p "$(dirname "$out")"
work=$(mktemp -d "$(dirname "$out")/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp /usr/share/color/icc/FOGRA39L.ti3 "$work/fogra39.ti3"
(cd "$work" && colprof -ql -ax -D "FOGRA39 XYZ test" -O fogra39_xyz.icc fogra39 > /dev/null)
mv "$work/fogra39_xyz.icc" "$out"

#!/bin/sh
# A CMYK printer profile whose rendering intents differ: ArgyllCMS colprof with the sRGB gamut as
# source gamut (-S) maps perceptual and saturation B2A tables of their own, so a test that takes
# the wrong intent's table sees other colours. Low quality and a low-resolution B2A keep it small.
# Usage: make_intent_profile.sh OUTFILE
set -e
out=$1
mkdir -p "$(dirname "$out")"
work=$(mktemp -d "$(dirname "$out")/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp /usr/share/color/icc/FOGRA39L.ti3 "$work/fogra39.ti3"
(cd "$work" && colprof -ql -bl -S /usr/share/color/icc/ghostscript/srgb.icc \
    -D "FOGRA39 intents" -O fogra39_intents.icc fogra39 > /dev/null)
mv "$work/fogra39_intents.icc" "$out"

#!/bin/sh
# One CMYK printer profile made by ArgyllCMS colprof from a characterization file of Debian's
# icc-profiles-free, in a work folder beside the result and moved in last, so that a broken run
# leaves no half file. The build's test profiles that need a colprof of their own come from here.
# Usage: make_colprof_profile.sh OUTFILE DATA DESCRIPTION [colprof options]
#   DATA: the file's name in /usr/share/color/icc without ".ti3", e.g. FOGRA39L
set -e
out=$1
data=$2
description=$3
shift 3
mkdir -p "$(dirname "$out")"
work=$(mktemp -d "$(dirname "$out")/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "/usr/share/color/icc/$data.ti3" "$work/data.ti3"
(cd "$work" && colprof "$@" -D "$description" -O profile.icc data > /dev/null)
mv "$work/profile.icc" "$out"

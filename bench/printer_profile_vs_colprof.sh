#!/bin/sh
# Builds printer profiles from FOGRA29L and TR003 with this engine and with ArgyllCMS colprof -qm
# (GCR, total ink 300) under GNU time, then checks both with profcheck -k and invprofcheck -k.
#   bench/printer_profile_vs_colprof.sh <build folder with VhPrinterProfileBuildDriver> [work folder]
set -e
driver="$1/VhPrinterProfileBuildDriver"
[ -x "$driver" ] || driver="$1/bin/VhPrinterProfileBuildDriver"
work="${2:-$(mktemp -d)}"
mkdir -p "$work"
for name in FOGRA29L TR003; do
    ti3="/usr/share/color/icc/$name.ti3"
    cp "$ti3" "$work/$name.ti3"
    echo "== $name: this engine"
    /usr/bin/time -v "$driver" "$ti3" "$work/${name}_vh.icc" 2> "$work/${name}_vh.time"
    grep -E "Elapsed|User time|System time|Maximum resident" "$work/${name}_vh.time"
    echo "== $name: colprof -qm -kr -l300"
    (cd "$work" && /usr/bin/time -v colprof -qm -kr -l300 -O "${name}_argyll.icc" "$name" \
        > /dev/null 2> "${name}_argyll.time")
    grep -E "Elapsed|User time|System time|Maximum resident" "$work/${name}_argyll.time"
    for who in vh argyll; do
        echo "-- $name $who: profcheck -k"
        profcheck -k "$work/$name.ti3" "$work/${name}_$who.icc" 2>&1 | tail -1
        echo "-- $name $who: invprofcheck -k -l 300"
        invprofcheck -k -l 300 "$work/${name}_$who.icc" 2>&1 | tail -2
    done
done

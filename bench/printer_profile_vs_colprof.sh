#!/bin/sh
# Builds printer profiles from FOGRA29L and TR003 with this engine and with ArgyllCMS colprof under
# GNU time, side by side: the driver's fixed GCR with total ink 300 beside colprof -qm -kr -l300,
# and the printer window's default preset (--preset) beside colprof -qm -ax; then checks every
# profile with profcheck -k and invprofcheck -k. PIN="0-3" runs everything on those processors.
#   bench/printer_profile_vs_colprof.sh <build folder with VhPrinterProfileBuildDriver> [work folder]
set -e
driver="$1/VhPrinterProfileBuildDriver"
[ -x "$driver" ] || driver="$1/bin/VhPrinterProfileBuildDriver"
work="${2:-$(mktemp -d)}"
pin="${PIN:+taskset -c $PIN}"
mkdir -p "$work"
report() {
    grep -E "Elapsed|User time|System time|Percent of CPU|Maximum resident" "$1"
    echo "   load: $(cut -d' ' -f1-3 /proc/loadavg)"
}
for name in FOGRA29L TR003; do
    ti3="/usr/share/color/icc/$name.ti3"
    cp "$ti3" "$work/$name.ti3"
    echo "== $name: this engine, fixed GCR 300"
    /usr/bin/time -v $pin "$driver" "$ti3" "$work/${name}_vh.icc" 2> "$work/${name}_vh.time"
    report "$work/${name}_vh.time"
    echo "== $name: colprof -qm -kr -l300"
    (cd "$work" && /usr/bin/time -v $pin colprof -qm -kr -l300 -O "${name}_argyll.icc" "$name" \
        > /dev/null 2> "${name}_argyll.time")
    report "$work/${name}_argyll.time"
    echo "== $name: this engine, the window's default preset"
    /usr/bin/time -v $pin "$driver" --preset "$ti3" "$work/${name}_vhpreset.icc" \
        2> "$work/${name}_vhpreset.time"
    report "$work/${name}_vhpreset.time"
    echo "== $name: colprof -qm -ax"
    (cd "$work" && /usr/bin/time -v $pin colprof -qm -ax -O "${name}_argyllax.icc" "$name" \
        > /dev/null 2> "${name}_argyllax.time")
    report "$work/${name}_argyllax.time"
    for who in vh argyll vhpreset argyllax; do
        limit=""
        case $who in vh | argyll) limit="-l 300" ;; esac
        echo "-- $name $who: profcheck -k"
        profcheck -k "$work/$name.ti3" "$work/${name}_$who.icc" 2>&1 | tail -1
        echo "-- $name $who: invprofcheck -k $limit"
        invprofcheck -k $limit "$work/${name}_$who.icc" 2>&1 | tail -1
    done
done

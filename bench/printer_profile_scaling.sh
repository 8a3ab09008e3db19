#!/bin/sh
# How the printer profile build (the window's default preset) scales from one core to eight, and
# how far the machine itself lets it: each round builds on processors 0-7, then on processor 3
# alone, then eight one-core builds at once (one per processor 0-7). A shared or virtual host slows
# every core when eight are busy; the last figure measures that, so
# 8 x (one build alone) / (mean of the eight at once) is the most eight cores can give here.
#   bench/printer_profile_scaling.sh <build folder with VhPrinterProfileBuildDriver> [rounds] [ti3]
set -e
driver="$1/VhPrinterProfileBuildDriver"
[ -x "$driver" ] || driver="$1/bin/VhPrinterProfileBuildDriver"
rounds="${2:-10}"
ti3="${3:-/usr/share/color/icc/FOGRA29L.ti3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
seconds() {
    /usr/bin/time -f %e -o "$work/t" taskset -c "$1" "$driver" --preset "$ti3" "$work/$2.icc"
    cat "$work/t"
}
echo "round  8-core  1-core  ratio  8x1-core-mean  ceiling  load"
round=1
while [ "$round" -le "$rounds" ]; do
    eight=$(seconds 0-7 eight)
    one=$(seconds 3 one)
    for cpu in 0 1 2 3 4 5 6 7; do
        /usr/bin/time -f %e -o "$work/t$cpu" taskset -c "$cpu" "$driver" --preset "$ti3" \
            "$work/c$cpu.icc" &
    done
    wait
    together=$(cat "$work"/t[0-7] | awk '{ s += $1 } END { printf "%.2f", s / NR }')
    echo "$round $eight $one $together $(cut -d' ' -f1 /proc/loadavg)" |
        awk '{ printf "%5d  %6.2f  %6.2f  %5.2f  %13.2f  %7.2f  %s\n",
                      $1, $2, $3, $3 / $2, $4, 8 * $3 / $4, $5 }'
    round=$((round + 1))
done

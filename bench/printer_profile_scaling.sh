#!/bin/sh
# How the printer profile build (the window's default preset) scales from one core to eight, and
# how far the machine itself lets it: each round builds on processors 0-7, then on processor 3
# alone, then eight one-core builds at once (one per processor 0-7). A shared or virtual host slows
# every core when eight are busy; the last figure measures that, so
# 8 x (one build alone) / (mean of the eight at once) is the most eight cores can give here. The
# last column is the time the host took processors 0-7 from this machine (steal) during the
# eight-core build, as a share of those processors' time: above a few per cent the round measures
# the host, not the build. The share column is the ratio over the ceiling, which moves less with
# the host than either; the last lines give the medians of ratio, ceiling and share. The times
# are the driver's own, from reading the data to the written profile; the whole column is the
# ratio of the processes' times, which add the start and end of a process (some 15 ms here, alike
# for one core and eight).
# Several build folders, separated by commas, take their turns within each round: the host's
# ceiling moves within minutes, so only drivers measured side by side compare.
#   bench/printer_profile_scaling.sh <build folder>[,<build folder>...] [rounds] [ti3]
set -e
rounds="${2:-10}"
ti3="${3:-/usr/share/color/icc/FOGRA29L.ti3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Stopped by a signal, the shell still leaves through its exit, and the folder goes.
trap 'exit 1' HUP INT TERM
# The driver of build folder $1.
driver_of() {
    if [ -x "$1/VhPrinterProfileBuildDriver" ]; then
        echo "$1/VhPrinterProfileBuildDriver"
    else
        echo "$1/bin/VhPrinterProfileBuildDriver"
    fi
}
folders=$(echo "$1" | tr ',' ' ')
for folder in $folders; do
    [ -x "$(driver_of "$folder")" ] || { echo "no driver in $folder" >&2; exit 1; }
done
# Steal ticks of processors 0-7 so far.
steal() {
    awk '/^cpu[0-7] / { s += $9 } END { print s }' /proc/stat
}
# Seconds of one build by driver $1 on processors $2, written to $work/$3.icc: the driver's own
# figure, then the whole process's (to the millisecond).
seconds() {
    start=$(date +%s%N)
    build=$(taskset -c "$2" "$1" --preset "$ti3" "$work/$3.icc")
    echo "${build%% *} $start $(date +%s%N)" | awk '{ printf "%.4f %.3f\n", $1, ($3 - $2) / 1e9 }'
}
ticks=$(getconf CLK_TCK)
echo "round  8-core  1-core  ratio  8x1-core-mean  ceiling  share  whole  load  steal  build"
round=1
while [ "$round" -le "$rounds" ]; do
    for folder in $folders; do
        driver=$(driver_of "$folder")
        before=$(steal)
        eight=$(seconds "$driver" 0-7 eight)
        stolen=$(($(steal) - before))
        one=$(seconds "$driver" 3 one)
        for cpu in 0 1 2 3 4 5 6 7; do
            seconds "$driver" "$cpu" "c$cpu" >"$work/t$cpu" &
        done
        wait
        together=$(cat "$work"/t[0-7] | awk '{ s += $1 } END { printf "%.4f", s / NR }')
        echo "$round $eight $one $together $(cut -d' ' -f1 /proc/loadavg) $stolen $ticks $folder" |
            awk '{ ratio = $4 / $2; ceiling = 8 * $4 / $6
                   printf "%5d  %6.3f  %6.3f  %5.2f  %13.3f  %7.2f  %4.0f%%  %5.2f  %4s  %4.0f%%  %s\n",
                          $1, $2, $4, ratio, $6, ceiling, 100 * ratio / ceiling, $5 / $3, $7,
                          100 * $8 / ($9 * 8 * $3), $10 }' | tee -a "$work/rounds"
    done
    round=$((round + 1))
done
# The median of column $1 of the rounds of build folder $2.
median() {
    awk -v c="$1" -v f="$2" '$11 == f { print $c + 0 }' "$work/rounds" | sort -n |
        awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
for folder in $folders; do
    echo "median ratio $(median 4 "$folder")  ceiling $(median 6 "$folder")  share $(median 7 "$folder")%  whole $(median 8 "$folder")  $folder"
done

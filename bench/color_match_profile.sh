#!/bin/sh
# Splits the processor time of one row of bench/VhColorMatchBench, for the engine's driver and for
# tificc alike, into codec and file time and the rest: perf samples both processes every quarter
# millisecond of processor time with their call stacks, and a sample is codec and file time when
# its stack passes through a compression or TIFF library (libtiff holds LZW, libz and libdeflate
# the Deflate codec) or through a system call on a file (read, write, seek, sync, rename, open,
# close, unlink, truncate). The rest is the colour conversion, copies, set-up and the process's
# own start and end. Run the benchmark once first: it leaves <row>.commands in its work folder.
#   bench/color_match_profile.sh <work folder>/VhColorMatchBench <row, as rgb8_20MP_lzw> [rounds]
# PIN (13 unless set) gives the processors; PIN=all runs without taskset.
set -e
work="$1"
row="$2"
rounds="${3:-1}"
commands="$work/$row.commands"
[ -f "$commands" ] || { echo "no $commands: run VhColorMatchBench first" >&2; exit 2; }
pin="taskset -c ${PIN:-13}"
[ "${PIN:-13}" = "all" ] && pin=""
split() {
    perf script -i "$1" -F ip,sym,dso 2>/dev/null | awk '
        function close_sample() {
            if (!open) return
            total++
            if (codec) file++
            open = 0; codec = 0
        }
        /^[ \t]*$/ { close_sample(); next }
        {
            open = 1
            if ($0 ~ /(libtiff|libz\.|libdeflate|liblzma|libzstd|libjpeg|libjbig|libwebp)/) codec = 1
            if ($0 ~ /((__x64|__se)_sys_(read|write|pread64|pwrite64|lseek|fsync|fdatasync|rename|renameat2?|open|openat|close|unlink|unlinkat|ftruncate)|ksys_(read|write|pread64|pwrite64|lseek)|vfs_fsync|ext4_sync_file|do_renameat2|do_sys_openat2|do_unlinkat|do_truncate)/) codec = 1
        }
        END {
            close_sample()
            printf "%8.3f s codec and file, %8.3f s rest, %8.3f s in all (%d samples)\n",
                file * 0.00025, (total - file) * 0.00025, total * 0.00025, total
        }'
}
i=0
while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    for who in engine tificc; do
        if [ "$who" = engine ]; then line=1; else line=2; fi
        data="$work/$row.$who.perf"
        command=$(sed -n "${line}p" "$commands")
        eval "$pin perf record -q -e cpu-clock -c 250000 --call-graph dwarf,16384 -o '$data' -- $command" \
            > /dev/null 2>&1
        printf "%-7s %s: " "$who" "$row"
        split "$data"
        rm -f "$data"
    done
done
echo "   load: $(cut -d' ' -f1-3 /proc/loadavg)"

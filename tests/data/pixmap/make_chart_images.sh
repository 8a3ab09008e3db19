#!/bin/sh
# Chart images for the printer window's image loading, drawn with ImageMagick: a code strip of
# nine gray patches along the top (white, with black where a bit of the code is set; patch 0 is
# the white reference) above a field in one colour that covers the patch grid of the code.
#   code04.tif code12.tif code14.tif  the strips of the codes 4, 12 and 14
#   code05.tif                        a strip reading 5, which names no chart
#   small04.tif                       the strip of code 4 on an image smaller than its grid
#   rgb04.tif                         code 4, RGB 200 100 50, with colord's sRGB profile embedded
# Usage: make_chart_images.sh OUTDIR
set -e
out=$1
mkdir -p "$out"
# The strip is sampled at nine cell centres from x 5 to 49 on row 2.
image() { # name width height code field-colour [profile]
    draw=""
    i=1
    while [ $i -le 8 ]; do
        if [ $(( ($4 >> (i - 1)) & 1 )) -eq 1 ]; then
            x0=$(( 5 + i * 44 / 9 + 1 ))
            x1=$(( 5 + (i + 1) * 44 / 9 - 1 ))
            draw="$draw rectangle $x0,0 $x1,4"
        fi
        i=$(( i + 1 ))
    done
    convert -size "$2x$3" xc:white -fill "$5" -draw "rectangle 0,5 $(( $2 - 1 )),$(( $3 - 1 ))" \
        -fill black ${draw:+-draw "$draw"} -depth 8 -type TrueColor -compress none "$out/tmp-$1"
    if [ -n "$6" ]; then
        convert "$out/tmp-$1" -profile "$6" -type TrueColor -compress none "$out/tmp2-$1"
        mv "$out/tmp2-$1" "$out/tmp-$1"
    fi
    mv "$out/tmp-$1" "$out/$1"
}
image code04.tif 150 145 4 "rgb(128,128,128)"
image code12.tif 235 175 12 "rgb(128,128,128)"
image code14.tif 115 15 14 "rgb(128,128,128)"
image code05.tif 150 145 5 "rgb(128,128,128)"
image small04.tif 100 100 4 "rgb(128,128,128)"
image rgb04.tif 150 145 4 "rgb(200,100,50)" /usr/share/color/icc/colord/sRGB.icc

#!/usr/bin/env bash
# Seeds for the PDF document fuzz targets, made by the independent tools into the folder given:
# PDFOpenFuzz and PDFScanFileFuzz take the files, PDFParseObjectFuzz the object texts.
set -euo pipefail
out="${1:?usage: make-pdf-seeds.sh folder}"
mkdir -p "$out/files" "$out/objects"
cd "$out/files"
cat > page.ps <<'PS'
%!PS
/Helvetica findfont 24 scalefont setfont 72 700 moveto (Seed) show
0.3 0.6 0.9 setrgbcolor 72 500 200 100 rectfill showpage
PS
ps2pdf page.ps base.pdf
rm page.ps
qpdf base.pdf plain.pdf
qpdf --object-streams=generate base.pdf objstm.pdf
qpdf --linearize base.pdf linearized.pdf
qpdf --qdf base.pdf qdf.pdf
mutool clean base.pdf mutool.pdf
qpdf --allow-weak-crypto --encrypt "" o 40 -- base.pdf rc4-40.pdf
qpdf --encrypt "" o 128 --use-aes=y -- base.pdf aes.pdf
cd "$out/objects"
printf '<</Type/Page/MediaBox[0 0 595 842]/Contents 4 0 R>>' > dict
printf '[(a\\(b\\)c\\101\\0x) <48656C6C6F> 1.50 -.5 2147483648 /A#20B true null]' > array
printf '<</Length 3>>stream\r\nabc\r\nendstream' > stream

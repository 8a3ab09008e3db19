#!/usr/bin/env bash
# Makes the committed seed corpus fuzz/seeds/<target>/ of every fuzz target: files of the
# independent tools (ghostscript, qpdf, mutool, ImageMagick, libjpeg, OpenJPEG, libtiff), Debian's
# free profiles, the test data of tests/data (linked, not copied), small texts written
# here, and the engine's own files through VhFuzzSeedWriter of the test build.
#   fuzz/make-seeds.sh [folder of VhFuzzSeedWriter, default build/test/bin]
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/test/bin}"
seeds="$PWD/fuzz/seeds"
mkdir -p "$seeds"
find "$seeds" -mindepth 1 -maxdepth 1 -type d -exec rm -rf {} +
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Stopped by a signal, the shell still leaves through its exit, and the folder goes.
trap 'exit 1' HUP INT TERM

# A relative link to a file of tests/data, so the corpus holds no second copy.
link() {
    local target="$1"
    shift
    mkdir -p "$seeds/$target"
    for file in "$@"; do
        ln -s "../../../$file" "$seeds/$target/$(basename "$file")"
    done
}

# A seed written from standard input.
put() {
    mkdir -p "$seeds/$1"
    cat > "$seeds/$1/$2"
}

"$bin/VhFuzzSeedWriter" "$seeds"

# PDF documents, objects and the filters' data.
fuzz/make-pdf-seeds.sh "$work/pdf"
for target in PDFOpenFuzz PDFScanFileFuzz; do
    mkdir -p "$seeds/$target"
    cp "$work"/pdf/files/*.pdf "$seeds/$target/"
done
mkdir -p "$seeds/PDFParseObjectFuzz"
cp "$work"/pdf/objects/* "$seeds/PDFParseObjectFuzz/"
link PDFEncryptedOpenFuzz tests/data/pdfsecurity/*.pdf
# The output-intent fixtures of the profile manager's tests.
python3 tests/data/pdfx/make_pdfx_fixtures.py "$seeds/VhPDFXOutputIntentFuzz"
python3 - "$seeds" <<'PY'
import os, sys, zlib
seeds = sys.argv[1]
def put(target, name, data):
    os.makedirs(os.path.join(seeds, target), exist_ok=True)
    with open(os.path.join(seeds, target, name), 'wb') as f:
        f.write(data)

text = b'BT /F1 12 Tf 72 720 Td (Seed text for the filters) Tj ET\n' * 8
deflated = zlib.compress(text, 9)
# Flate: the first byte chooses single-byte reads.
put('PDFFlateFuzz', 'block', b'\x00' + deflated)
put('PDFFlateFuzz', 'single-bytes', b'\x01' + zlib.compress(bytes(range(256)) * 4, 1))

def lzw(data, early):
    # The PDF LZW coder: 9 to 12 bit codes, clear 256, end 257, widths grow one code early.
    table = {bytes([i]): i for i in range(256)}
    out, bits, width, nxt = [], 0, 9, 258
    acc = 0
    def emit(code):
        nonlocal acc, bits
        acc = (acc << width) | code
        bits += width
        while bits >= 8:
            bits -= 8
            out.append((acc >> bits) & 0xFF)
    emit(256)
    w = b''
    for b in data:
        wc = w + bytes([b])
        if wc in table:
            w = wc
            continue
        emit(table[w])
        table[wc] = nxt
        nxt += 1
        if nxt + early >= (1 << width) and width < 12:
            width += 1
        if nxt + early >= 4095:
            emit(256)
            table = {bytes([i]): i for i in range(256)}
            nxt, width = 258, 9
        w = bytes([b])
    if w:
        emit(table[w])
    emit(257)
    if bits:
        out.append((acc << (8 - bits)) & 0xFF)
    return bytes(out)
# LZW: the first byte is EarlyChange.
put('PDFLZWFuzz', 'early-change', b'\x01' + lzw(text, 1))
put('PDFLZWFuzz', 'late-change', b'\x00' + lzw(bytes(range(256)) * 3, 0))

def be32(n):
    return n.to_bytes(4, 'big')
# Predictor: predictor, colours, columns (big-endian), bits, then the rows.
rows = b''.join(bytes([r % 5]) + bytes((r * 7 + c * 3) % 256 for c in range(12)) for r in range(6))
put('PDFPredictorFuzz', 'png-rgb8', bytes([15, 3]) + be32(4) + bytes([8]) + rows)
put('PDFPredictorFuzz', 'tiff-gray16', bytes([2, 1]) + be32(6) + bytes([16]) +
    bytes(range(72)))
put('PDFPredictorFuzz', 'png-cmyk4', bytes([12, 4]) + be32(3) + bytes([4]) +
    b''.join(b'\x01' + bytes(range(r, r + 6)) for r in range(5)))

# Filter chains: a count byte, per filter a name index and six parameter bytes, then the data.
# Names: 0 ASCIIHexDecode, 2 ASCII85Decode, 4 FlateDecode, 6 LZWDecode, 10 RunLengthDecode.
none = b'\x00' * 6
put('PDFFilterChainFuzz', 'flate', bytes([1, 4]) + none + deflated)
put('PDFFilterChainFuzz', 'hex-flate', bytes([2, 0]) + none + bytes([4]) + none +
    deflated.hex().encode() + b'>')
put('PDFFilterChainFuzz', 'runlength', bytes([1, 10]) + none +
    b'\x02abc\xfd\x7f\x00x\x80')
put('PDFFilterChainFuzz', 'lzw', bytes([1, 6]) + none + lzw(text, 1))
# Flate with a PNG predictor: parameter flags 0b00000111 set Predictor (12) and Colors (1).
put('PDFFilterChainFuzz', 'flate-predictor', bytes([1, 4, 0x07, 12, 1, 0, 0, 0]) +
    zlib.compress(b''.join(b'\x02' + bytes(range(r, r + 8)) for r in range(8))))

# Named-colour tag elements: the first byte picks the device space (1 RGB, 2 CMYK).
def ncl2(device_channels, colours):
    body = b'ncl2' + b'\x00' * 4 + be32(0) + be32(len(colours)) + be32(device_channels)
    body += b'Seed '.ljust(32, b'\x00') + b' coated'.ljust(32, b'\x00')
    for name, lab, device in colours:
        body += name.encode().ljust(32, b'\x00')
        body += b''.join(int(v).to_bytes(2, 'big') for v in lab)
        body += b''.join(int(v).to_bytes(2, 'big') for v in device)
    return body
colours = [('Red', (0x8000, 0xC000, 0xA000), (0, 0xFFFF, 0xFFFF, 0)),
           ('Grey 50', (0x8000, 0x8000, 0x8000), (0, 0, 0, 0x8000)),
           ('Paper', (0xFF00, 0x8000, 0x8000), (0, 0, 0, 0))]
put('VhNamedColorTagFuzz', 'cmyk', b'\x02' + ncl2(4, colours))
put('VhNamedColorTagFuzz', 'rgb', b'\x01' + ncl2(3, [(n, l, d[:3]) for n, l, d in colours]))

# Image resource blocks: resolution, alpha channel names, display information.
def block(ident, data, name=b''):
    pascal = bytes([len(name)]) + name
    if len(pascal) % 2:
        pascal += b'\x00'
    if len(data) % 2:
        data += b'\x00'
    return b'8BIM' + ident.to_bytes(2, 'big') + pascal + be32(len(data)) + data
resolution = (300 << 16).to_bytes(4, 'big') + b'\x00\x01\x00\x02' + \
             (300 << 16).to_bytes(4, 'big') + b'\x00\x01\x00\x02'
alphas = bytes([4]) + b'Mask' + bytes([5]) + b'Spot1'
display = be32(1) + (b'\x00\x02' + b'\xff\xff\x00\x00\x80\x00\x00\x00' + b'\x00\x32\x00\x00')
put('VhPhotoShopImageResourceFuzz', 'blocks',
    block(0x03ED, resolution) + block(0x03EE, alphas) + block(0x0435, display, b'dsp'))

# Chart images of the link creator: kind, width, height, asked code, then the samples. A white
# RGB image with the bar code of chart 2 (its second cell black), a flat one whose code reads 0,
# and a CMYK strip read as chart 14.
def chart_image(width, height, code_bits):
    pixels = bytearray(b'\xff' * (width * height * 3))
    for y in range(5, height):
        for x in range(5, width):
            pixels[(y * width + x) * 3:(y * width + x) * 3 + 3] = b'\x80\x80\x80'
    for bit in range(8):
        if code_bits & (1 << bit):
            for y in range(5):
                for x in range(10 + 5 * bit, 15 + 5 * bit):
                    pixels[(y * width + x) * 3:(y * width + x) * 3 + 3] = b'\x00\x00\x00'
    return bytes(pixels)
put('VhLinkChartImageFuzz', 'barcode-chart2',
    bytes([0]) + (70).to_bytes(2, 'big') + (90).to_bytes(2, 'big') + bytes([0]) +
    chart_image(70, 90, 2))
put('VhLinkChartImageFuzz', 'flat', bytes([0, 0, 60, 0, 20, 0]) + b'\x40')
put('VhLinkChartImageFuzz', 'cmyk-chart14',
    bytes([1, 0, 112, 0, 12, 14]) + bytes((i * 37) % 256 for i in range(112 * 4)))
PY

# Images: JPEG, JPEG 2000, TIFF and Photoshop files from the independent tools.
convert -size 16x12 gradient:red-blue -depth 8 "$work/rgb.ppm"
convert -size 16x12 gradient:white-black -colorspace Gray "$work/gray.pgm"
mkdir -p "$seeds/PDFDCTFuzz" "$seeds/VhPixMapJpegFuzz" "$seeds/JPXDecodeFuzz" \
    "$seeds/VhPixMapTiffFuzz" "$seeds/VhPixMapPSDFuzz"
cjpeg -quality 80 "$work/rgb.ppm" > "$work/rgb.jpg"
cjpeg -quality 80 -progressive "$work/gray.pgm" > "$work/gray-progressive.jpg"
convert "$work/rgb.ppm" -colorspace CMYK -profile /usr/share/color/icc/ISOcoated_v2_bas.ICC \
    -quality 70 "$work/cmyk-profile.jpg" 2>/dev/null ||
    convert "$work/rgb.ppm" -colorspace CMYK -quality 70 "$work/cmyk-profile.jpg"
for jpg in rgb gray-progressive cmyk-profile; do
    # The decode path (first byte even) and the marker walk (odd).
    { printf '\x00'; cat "$work/$jpg.jpg"; } > "$seeds/PDFDCTFuzz/$jpg"
    { printf '\x01'; cat "$work/$jpg.jpg"; } > "$seeds/PDFDCTFuzz/$jpg-markers"
    cp "$work/$jpg.jpg" "$seeds/VhPixMapJpegFuzz/"
done
opj_compress -n 3 -i "$work/rgb.ppm" -o "$seeds/JPXDecodeFuzz/rgb.jp2" >/dev/null
opj_compress -n 3 -r 10 -i "$work/gray.pgm" -o "$seeds/JPXDecodeFuzz/gray.j2k" >/dev/null
convert "$work/rgb.ppm" "$work/rgb.tif"
tiffcp -c lzw:2 "$work/rgb.tif" "$seeds/VhPixMapTiffFuzz/rgb-lzw-predictor.tif"
tiffcp -c zip "$work/rgb.tif" "$seeds/VhPixMapTiffFuzz/rgb-deflate.tif"
tiffcp -c packbits -s -r 4 "$work/rgb.tif" "$seeds/VhPixMapTiffFuzz/rgb-packbits-strips.tif"
tiffcp -c none -t -w 16 -l 16 "$work/rgb.tif" "$seeds/VhPixMapTiffFuzz/rgb-tiled.tif"
convert "$work/rgb.ppm" -colorspace CMYK -depth 16 -compress none \
    "$seeds/VhPixMapTiffFuzz/cmyk16.tif"
convert "$work/gray.pgm" -depth 8 -compress lzw "$seeds/VhPixMapTiffFuzz/gray-lzw.tif"
link VhPixMapTiffFuzz tests/data/filekinds/tiny-le.tif tests/data/filekinds/tiny-be.tif \
    tests/data/pixmap/many-extra-samples.tif
# The streaming conversion: TIFFs of a few strips.
strips="$seeds/VhConvertPixMapStripsFuzz"
mkdir -p "$strips"
convert -size 40x30 gradient:red-blue -depth 8 "$work/strips.tif"
tiffcp -c lzw:2 -r 7 "$work/strips.tif" "$strips/rgb-lzw-7rows.tif"
tiffcp -c none -r 1 "$work/strips.tif" "$strips/rgb-1row.tif"
tiffcp -c zip -r 3 "$work/strips.tif" "$strips/rgb-deflate-3rows.tif"
convert "$work/strips.tif" -colorspace CMYK -depth 16 -compress none "$work/strips-cmyk16.tif"
tiffcp -c none -r 4 "$work/strips-cmyk16.tif" "$strips/cmyk16-4rows.tif"
convert -size 24x18 gradient:white-black -colorspace Gray -depth 8 "$work/strips-gray.tif"
tiffcp -c packbits -r 5 "$work/strips-gray.tif" "$strips/gray-packbits-5rows.tif"
convert "$work/rgb.ppm" "$seeds/VhPixMapPSDFuzz/rgb.psd"
convert "$work/rgb.ppm" -colorspace CMYK -depth 16 "$seeds/VhPixMapPSDFuzz/cmyk16.psd"
convert "$work/gray.pgm" -compress RLE "$seeds/VhPixMapPSDFuzz/gray-rle.psd"
link VhPixMapPSDFuzz tests/data/filekinds/tiny.psd
link VhPixMapJpegFuzz tests/data/filekinds/tiny.jpg

# Profiles and tags: Debian's free profiles (icc-profiles-free) and the tag seeds of the tests.
mkdir -p "$seeds/VhICCProfileFuzz"
for profile in Gray.icc LStar-RGB.icc sRGB.icc compatibleWithAdobeRGB1998.icc CineonLog_M.icc; do
    cp "/usr/share/color/icc/$profile" "$seeds/VhICCProfileFuzz/"
done
link VhICCProfileFuzz tests/data/color/FOGRA29L-argyll.icc
link VhICCTagFuzz tests/data/icc/tagseeds/*
# 'vcgt' data: the table form with 16-bit and 8-bit entries and the formula form, laid out from
# the published tag format.
python3 -c 'import struct, sys; sys.stdout.buffer.write(struct.pack(">IHHH", 0, 3, 256, 2) + b"".join(struct.pack(">H", round(i * 65535 / 255) ^ (c * 9)) for c in range(3) for i in range(256)) + bytes(21))' |
    put VhVcgtFuzz table16
python3 -c 'import struct, sys; sys.stdout.buffer.write(struct.pack(">IHHH", 0, 3, 256, 1) + bytes(i for c in range(3) for i in range(256)))' |
    put VhVcgtFuzz table8
python3 -c 'import struct, sys; sys.stdout.buffer.write(struct.pack(">I9i", 1, 144179, 0, 65536, 65536, 3277, 62259, 131072, 0, 65536))' |
    put VhVcgtFuzz formula

# Measurement and chart texts.
link VhColorChartTextFuzz tests/data/it8/*.ti[123] tests/data/cgatsxml/*.xml
link VhCxFFuzz tests/data/cxf/*.cxf
link VhProfileTargetDataFuzz tests/data/it8/argyll_cmyk.ti3 tests/data/it8/argyll_rgb.ti3
cp "$seeds/VhCSCFileFuzz/"* "$seeds/VhColorChartTextFuzz/"
printf 'numPatches 2\nPatchesColorspace 1129142603\nPatches1 1 255 0 0 0\nPatches2 2 0 127.5 0 0\nnumAcquiredPatches 2\n95.1 -0.5 2.25\n50 60 -70\n' |
    put VhPSNFileFuzz cmyk-lab
printf 'numPatches 1 PatchesColorspace 1380401696 Patches 1 255 128 0\n' | put VhPSNFileFuzz rgb
# Multi-measurement files: three blocks (one unreadable) and the same cut in the middle.
mmd_chart='CGATS.17\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 3\nBEGIN_DATA\n1 0 0 0 2 0 0\n2 128 128 128 50 1 2\n3 255 255 255 96 -1 -2\nEND_DATA\n'
printf "<mmd>\n<source_longname>First</source_longname><catch_IS12642>${mmd_chart}</catch_IS12642>\n<source_longname>Broken</source_longname><catch_IS12642>no chart</catch_IS12642>\n<source_longname>Third</source_longname><catch_IS12642>${mmd_chart}</catch_IS12642>\n</mmd>\n" |
    put MeasCoMultiMeasurementFuzz three-blocks.mmd
head -c 300 "$seeds/MeasCoMultiMeasurementFuzz/three-blocks.mmd" | put MeasCoMultiMeasurementFuzz cut-block.mmd

# Report graphics, recordings, scripts, formulas, fonts, strings.
link VhGraphScriptFuzz tests/data/report/charts/*.graph
for graph in tests/data/report/charts/*.graph; do
    [ "$(stat -c %s "$graph")" -le 8192 ] && link Graph2DocWriterFuzz "$graph"
done
link VhReportRecordingFuzz tests/data/report/*.rec
printf 'r -100 -100 0 100 100 100\nc 1 0 0 1\nm 0.1 0.2 0.3 l 0 0 0 l 0.4 0 0\np 0 0 50 p 100 100 100\nglBegin 2\nglVertex 0,5 12.9 -2\nglEnd\n' |
    put VhSceneScriptFuzz lines-and-points
printf 'x=0.25; y=2^3^2; if(x-0.5,avg(1,2,6),max(1,2,6)) # comment\r\nsum(1;2\n3); 0x1F*(1+2)\n' |
    put VhEvaluateFuzz numbers
printf 'a=4; [a 1; 3 4]*[1; 1]\n[1 2 3; 4 5 6]\n' | put VhEvaluateFuzz matrices
printf 'Nominal;Cyan;Magenta;Yellow;Black\r\n0%%;0;0;0;0\r\n10%%;4.5;4.6;4.2;5\r\n20%%;8.5;8;8.1;9\r\n30%%;11;11.5;11.2;12\r\n40%%;13.5;13;13.2;14\r\n50%%;14;14.5;14.2;15\r\n60%%;13.5;13;13.8;14\r\n70%%;12;12.5;12.1;13\r\n80%%;9.5;9;9.4;10\r\n90%%;5.5;5;5.2;6\r\n100%%;0;0;0;0\r\n' |
    put VhPsoToneValueTextFuzz layout-a
printf 'TVI;25;50;75\nCyan;12;15;10\nMagenta;13;16;11\nYellow;11;14;9\nBlack;14;17;12' |
    put VhPsoToneValueTextFuzz layout-b
printf '3 0 50 100 0 14 0\r\n3\t0 50 100 0 18 0\n3 0 50 100 0 10,5 0\n' | put VhPsoToneValueTextFuzz aims
# Found by fuzzing: an aim count far beyond any index.
printf '%s\n' "$(printf '4%.0s' $(seq 64))" | put VhPsoToneValueTextFuzz huge-count
# Print-standard jobs: a job text, a zero byte and a sheet specification.
printf 'Customer = Demo\r\nMachine = Press1\r\nName = Run7\r\nSheetSpecName = Offset\r\nNumberOfSheets = 2\r\n\0000 = \r\n{\r\n\tTypeName = StripA\r\n\tType = 1\r\n\tPage = 1\r\n\tDescription = front\r\n}\r\n1 = \r\n{\r\n\tTypeName = StripT\r\n\tIsTVI = true\r\n}\r\n' |
    put VhPSOJobFuzz job
printf 'Customer = ..\nMachine = "/etc"\nName = "a/../../b"\nSheetSpecName = "../x"\n\0000 = \n{\n\tTypeName = "../../T"\n\tDescription = ..\n}\n' |
    put VhPSOJobFuzz climbing
printf 'Customer = link\nMachine = .\nNumberOfSheets = 0\n' | put VhPSOJobFuzz nosheets
printf 'StartFontMetrics 4.1\r\nFontName Seed-Regular\r\nFontBBox -50 -200 1000 900\r\nStartCharMetrics 4\nC 32 ; WX 250 ; N space ;\nC 65 ; WX 600 ; N A ; B 0 0 580 700 ;\nC 66 ; WX 500 ; N B ; L B A ;\nC -1 ; WX 700 ; N Adieresis ;\nEndCharMetrics\nStartKernData\nStartKernPairs 2\nKPX A B -50\nKPX A Adieresis -30\nEndKernPairs\nEndKernData\nEndFontMetrics\n' |
    put VhFontMetricAFMFuzz seed.afm
# Type 1 programs: clear text, a private dictionary under eexec (binary, then hexadecimal) and the
# zeros of the end.
python3 - "$seeds/VhType1ProgramFuzz" <<'PY'
import os, sys
folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
def eexec(plain):
    r, out = 55665, bytearray()
    for p in plain:
        c = p ^ (r >> 8)
        out.append(c)
        r = ((c + r) * 52845 + 22719) & 0xFFFF
    return bytes(out)
clear = b'%!PS-AdobeFont-1.0: Seed-Regular 1.0\n/FontName /Seed-Regular def\ncurrentfile eexec\r'
private = eexec(b'\x00\x00\x00\x00dup /Private 8 dict dup begin /StdVW [88] def end')
trailer = (b'0' * 64 + b'\n') * 8 + b'cleartomark\n'
with open(os.path.join(folder, 'binary.t1'), 'wb') as f:
    f.write(clear + private + trailer)
with open(os.path.join(folder, 'hex.t1'), 'wb') as f:
    f.write(clear + private.hex().encode() + b'\n' + trailer)
# Found by the fault hunt: a stem of more digits than an integer holds.
digits = eexec(b'\x00\x00\x00\x00dup /Private 8 dict dup begin /StdVW [1215752191000000000000] def end')
with open(os.path.join(folder, 'stem-digits.t1'), 'wb') as f:
    f.write(clear + digits + trailer)
PY
# Strings: the first byte chooses the plain (even) or scrambled (odd) form and the language.
printf '\x00Half =\n{\n\tger = Halb\n\teng = Half\n}\n"a/b" =\n{\n\teng = "two\rlines"\n}\n' |
    put VhStringDBFuzz plain
printf '\x00_DBInfo =\n{\n\tLanguage = ger\n}\nK =\n{\n\teng = k\n}\n' | put VhStringDBFuzz info
# String tools: a length byte, a flags byte, then the text.
printf '\x18\x01/home/user/Profiles/A rather long profile name $(a) $b.icc' |
    put VhStringToolsFuzz path

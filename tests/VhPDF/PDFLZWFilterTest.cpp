/*
 * Tests LZWDecode and PredictorDecode, alone and stacked. For LZW a small encoder here follows the
 * decoder's table step by step, so that both change code width at the same code; PngFilter does
 * the matching work for PNG rows. Independent data comes from tiffcp, whose LZW strips must equal
 * its uncompressed ones, and from qpdf, whose cross-reference streams need Flate below a PNG
 * predictor. The last tests cover parameter limits, sources that deliver little at a time, null
 * buffers and bad tags.
 */
#include "PDFFilterTestTools.h"
#include "PDFFlateFilter.h"
#include "PDFLZWFilter.h"
#include "PDFPredictorFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace
{

// A plain LZW encoder, written from the format's description, whose code widths follow the
// decoder's rule for the given EarlyChange; the codes it wrote go to `emitted` when given.
std::string LzwEncode(const std::string& input, int early, bool clearFirst, bool endCode,
                      std::vector<int>* emitted = nullptr)
{
    std::vector<bool> bits;
    int width = 9;
    // Two counters are needed because the decoder runs one entry behind: the encoder makes an
    // entry with each code it emits, the decoder only from the second code on.
    int decoderNext = 258;
    int encoderNext = 258;
    bool first = true;
    std::map<std::pair<int, uint8_t>, int> table;
    // Writes the highest bit first, in the width valid at that moment.
    const auto put = [&](int code) {
        for (int bit = width - 1; bit >= 0; --bit)
            bits.push_back(((code >> bit) & 1) != 0);
    };
    const auto emit = [&](int code) {
        put(code);
        if (emitted) emitted->push_back(code);
        if (first)
        {
            first = false;
            return;
        }
        if (decoderNext < 4096) ++decoderNext;
        // With early 1 the width grows from 9 to 10 once decoderNext reaches 511, since 1 + 511 =
        // 512 needs ten bits; with early 0 it waits for 512. Twelve bits is the limit, even when
        // the table is full.
        if (((early + decoderNext) >> width) > 0 && width < 12) ++width;
    };
    // The clear and end codes go through put and not emit, because they add no table entry and
    // must not move the counters.
    if (clearFirst) put(256);
    // -1 means that no string is pending. Otherwise w is the code of the longest known string that
    // ends at the current byte.
    int w = -1;
    for (const char ch : input)
    {
        const auto c = uint8_t(ch);
        if (w == -1)
        {
            w = c;
            continue;
        }
        // Strings are keyed by the code of their beginning and one more byte. With "aaa", 'a' is
        // emitted as 97 and entry 258 becomes "aa"; the next two bytes then match 258, which is
        // emitted before the decoder has made that entry.
        const auto found = table.find({w, c});
        if (found != table.end())
        {
            w = found->second;
            continue;
        }
        emit(w);
        // Once 4095 is taken no entry is added and no clear code is sent, so the rest is coded
        // with the full table.
        if (encoderNext < 4096) table[{w, c}] = encoderNext++;
        w = c;
    }
    if (w != -1) emit(w);
    if (endCode) put(257);
    // Rounds up to whole bytes. The zero bits that fill the last byte number at most seven, too
    // few for even the shortest code, so they cannot be read as one when the end code is left out.
    std::string out((bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) out[i / 8] = char(out[i / 8] | (0x80 >> (i % 8)));
    return out;
}

std::string Noise(size_t n, uint32_t seed)
{
    std::string text;
    for (size_t i = 0; i < n; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        // About one byte in six is an 'x' and the others are close to random, so some strings
        // repeat while the table still fills quickly. The seed fixes the bytes of each case.
        text += char((seed >> 24) % 6 == 0 ? 'x' : char(seed >> 20));
    }
    return text;
}

std::string LzwDecode(const std::string& data, int early)
{
    auto* decoder = new LZWDecode();
    // The setter is skipped for 1, so those cases also check that 1 is the decoder's default.
    if (early != 1) decoder->SetEarlyChange(early);
    return PDFDecodeWith(decoder, data);
}

// One PNG-filtered row: the tag, then each byte minus its prediction.
std::string PngFilter(const std::string& row, const std::string& above, int tag, size_t bpp)
{
    std::string out(1, char(tag));
    for (size_t i = 0; i < row.size(); ++i)
    {
        // Left and upper left lie bpp bytes back, at the same channel of the pixel before, and
        // count as 0 in the first pixel. Predictions use the unfiltered bytes, which the decoder
        // has rebuilt by the time it needs them. The row above must be at least as long as this
        // one.
        const int left = i >= bpp ? uint8_t(row[i - bpp]) : 0;
        const int up = uint8_t(above[i]);
        const int corner = i >= bpp ? uint8_t(above[i - bpp]) : 0;
        int predicted = 0;
        if (tag == 1) predicted = left;
        if (tag == 2) predicted = up;
        if (tag == 3) predicted = (left + up) / 2;
        if (tag == 4)
        {
            // Paeth takes the neighbour nearest to left + up - corner. The comparisons settle ties
            // in the order left, up, corner, and the decoder must settle them the same way to get
            // the bytes back.
            const int p = left + up - corner;
            const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - corner);
            predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
        }
        out += char(uint8_t(row[i]) - predicted);
    }
    return out;
}

std::string Predict(const std::string& data, int predictor, int colors, int columns, int bpc)
{
    return PDFDecodeWith(new PredictorDecode(predictor, colors, columns, bpc), data);
}

// A little-endian TIFF of one strip without compression, as the oracle's starting point.
std::string MakeTiff(int width, int height, int samples, int bits)
{
    const uint32_t n = uint32_t(width * height * samples * bits / 8);
    // The length is given because the fourth byte of the header is zero and would end a C string.
    std::string tiff("II*\0", 4);
    const auto put16 = [&](uint32_t v) { tiff += char(v & 0xFF); tiff += char(v >> 8); };
    const auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
    // The directory follows the pixel data, which itself starts right after the eight header
    // bytes; that is why tag 273 below holds 8.
    put32(8 + n);
    for (uint32_t i = 0; i < n; ++i)
        tiff += char((i * 37 + i / uint32_t(width * samples) * 11) % 256);
    // Each row is tag, type, count and value, with type 3 for 16-bit and 4 for 32-bit numbers.
    // TIFF wants the tags in ascending order, and the entry count written next must match the
    // number of rows.
    const uint32_t tags[][4] = {{256, 3, 1, uint32_t(width)}, {257, 3, 1, uint32_t(height)},
                                {258, 3, 1, uint32_t(bits)},  {259, 3, 1, 1},
                                {262, 3, 1, samples == 3 ? 2u : 1u}, {273, 4, 1, 8},
                                {277, 3, 1, uint32_t(samples)}, {278, 3, 1, uint32_t(height)},
                                {279, 4, 1, n}};
    put16(9);
    for (const auto& tag : tags)
    {
        put16(tag[0]);
        put16(tag[1]);
        put32(tag[2]);
        // A 16-bit value can be written as 32 bits here because in little-endian order its two
        // bytes come first in the field.
        put32(tag[3]);
    }
    put32(0);
    return tiff;
}

// The decimal number after the first mark that follows the label; -1 when there is none.
long NumberAfter(const std::string& text, const std::string& label, const std::string& mark)
{
    const size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    // Starting at the mark skips what stands between: in "StripOffsets (273) LONG (4) 1<8>" the
    // mark "<" leads to 8 and not to the type or the count.
    const size_t start = text.find(mark, at + label.size());
    if (start == std::string::npos) return -1;
    return std::strtol(text.c_str() + start + mark.size(), nullptr, 10);
}

// The bytes of the single strip of a TIFF file, found through tiffdump.
std::string Strip(const std::string& name)
{
    PDFRunTool("tiffdump " + name + " > dump.txt");
    const std::string dump = PDFTestFile("dump.txt");
    const long offset = NumberAfter(dump, "StripOffsets (273)", "<");
    const long count = NumberAfter(dump, "StripByteCounts (279)", "<");
    if (offset < 0 || count < 0)
    {
        // A function that returns a value cannot use the ASSERT macros, so the failure is recorded
        // with the dump and an empty strip is returned.
        ADD_FAILURE() << dump;
        return {};
    }
    return PDFTestFile(name).substr(size_t(offset), size_t(count));
}

} // namespace

TEST(PDFLZWFilterTest, EncoderCasesDecodeToTheirInput)
{
    struct Case
    {
        const char* name;
        std::string input;
        int early;
        bool clearFirst;
        bool endCode;
    };
    const Case cases[] = {
        {"empty with end code", "", 1, true, true},
        {"code equal to the next free code", std::string(40, 'a'), 1, true, true},
        {"no clear code at the start", "abababababcbcbcbcb", 1, false, true},
        {"early change 1 widens after code 510", Noise(3000, 1), 1, true, true},
        {"early change 0 widens after code 511", Noise(3000, 2), 0, true, true},
        {"full table keeps 12-bit codes", Noise(60000, 3), 1, true, true},
        {"full table with early change 0", Noise(60000, 4), 0, true, true},
        {"no end code ends at the last whole code", Noise(5000, 5), 1, true, false},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const std::string encoded = LzwEncode(row.input, row.early, row.clearFirst, row.endCode);
        EXPECT_TRUE(LzwDecode(encoded, row.early) == row.input);
        // Short inputs are left out because the two width rules first differ at the 254th code;
        // before that both settings decode alike.
        if (row.input.size() > 1000)
        {
            // Widths that change one code off go wrong, as garbage or as a too long string.
            std::string wrong;
            // 1 - early swaps the settings 1 and 0. A wrong width may raise an error or yield
            // other bytes, and either proves that the setting has an effect.
            const int32_t code = VhErrorCodeOf([&] { wrong = LzwDecode(encoded, 1 - row.early); });
            EXPECT_TRUE(code == VhDecodeErr || (code == 0 && wrong != row.input));
        }
    }
}

// The table's last entry, 4095, is made and used: random text of four letters repeats its
// strings often enough that this one's comes back after the table is full.
TEST(PDFLZWFilterTest, TheLastTableEntryIsUsed)
{
    std::string input;
    for (uint32_t i = 0, seed = 17; i < 24000; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        input += char('a' + (seed >> 16) % 4);
    }
    for (const int early : {1, 0})
    {
        SCOPED_TRACE(early);
        std::vector<int> emitted;
        const std::string encoded = LzwEncode(input, early, true, true, &emitted);
        // Makes sure the input really reaches code 4095; without it the round trip could pass and
        // prove nothing about the last entry.
        ASSERT_NE(std::find(emitted.begin(), emitted.end(), 4095), emitted.end());
        EXPECT_TRUE(LzwDecode(encoded, early) == input);
    }
}

TEST(PDFLZWFilterTest, HostileCodesAndEmptyInput)
{
    EXPECT_EQ(LzwDecode("", 1), "");
    // Whatever follows the end-of-data code is not data.
    EXPECT_EQ(LzwDecode(LzwEncode("abc", 1, true, true) + LzwEncode("xyz", 1, true, true), 1),
              "abc");
    // A decoder that lost its inner stream cannot refill.
    {
        const VhObjectPtr<VhFilter> decoder(new LZWDecode(), true);
        // The data is long enough that sixteen bytes leave much of it undecoded, so the later read
        // of 2000 bytes has to go back to the inner stream, which is gone by then.
        decoder->Attach(PDFBufferOf(LzwEncode(Noise(3000, 6), 1, true, true)), true);
        char first[16] = {};
        uint32_t got = 0;
        decoder->Read(first, sizeof(first), &got);
        ASSERT_EQ(got, sizeof(first));
        decoder->Detach();
        std::string rest(2000, '\0');
        EXPECT_EQ(VhErrorCodeOf([&] { decoder->Read(rest.data(), 2000, &got); }), VhArgErr);
    }
    // 258 right after a clear names an empty table slot; expanding it later must stay bounded.
    std::string bits;
    for (int i = 0; i < 600; ++i)
        bits += char(0x81);
    const int32_t code = VhErrorCodeOf([&] { LzwDecode(bits, 1); });
    // Both a normal end and a decode error are accepted; the test asks only that decoding such
    // codes finishes in one of these ways.
    EXPECT_TRUE(code == 0 || code == VhDecodeErr) << code;
}

TEST(PDFLZWFilterTest, TiffcpStripsDecodeToTheUncompressedStrip)
{
    struct Case
    {
        const char* name;
        int samples;
        int bits;
        bool bigEndian;
        bool predictor;
    };
    // The 16-bit rows with a predictor are big-endian because PredictorDecode adds 16-bit samples
    // high byte first. Without a predictor the bytes pass through unchanged and either order will
    // do.
    const Case cases[] = {
        {"gray 8", 1, 8, false, false},      {"gray 8 predicted", 1, 8, false, true},
        {"rgb 8", 3, 8, false, false},       {"rgb 8 predicted", 3, 8, true, true},
        {"gray 16 little-endian", 1, 16, false, false},
        {"gray 16 predicted", 1, 16, true, true}, {"rgb 16 predicted", 3, 16, true, true},
        {"rgb 16", 3, 16, true, false},
    };
    constexpr int kWidth = 67;
    constexpr int kHeight = 41;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const std::string order = row.bigEndian ? "-B " : "-L ";
        PDFWriteTestFile("in.tif", MakeTiff(kWidth, kHeight, row.samples, row.bits));
        // 1000 rows a strip is more than the 41 of the image, so each output has the single strip
        // that Strip expects. Both files get the same byte order, or the 16-bit samples could not
        // be compared byte by byte.
        PDFRunTool("tiffcp " + order + "-r 1000 -c " + (row.predictor ? "lzw:2" : "lzw") +
                   " in.tif lzw.tif && tiffcp " + order + "-r 1000 -c none in.tif none.tif");
        const std::string expected = Strip("none.tif");
        // Guards against comparing two empty strips; for 16-bit rgb the size is 67 * 41 * 3 * 2 =
        // 16482.
        ASSERT_EQ(expected.size(), size_t(kWidth * kHeight * row.samples * row.bits / 8));
        auto* lzw = new LZWDecode();
        lzw->Attach(PDFBufferOf(Strip("lzw.tif")), true);
        VhFilter* top = lzw;
        if (row.predictor)
        {
            top = new PredictorDecode(2, row.samples, kWidth, row.bits);
            // The predictor takes over the LZW decoder, so only the top of the chain is held and
            // released.
            top->Attach(lzw, true);
        }
        const VhObjectPtr<VhFilter> held(top, true);
        EXPECT_TRUE(PDFReadAll(*top) == expected);
    }
}

TEST(PDFLZWFilterTest, QpdfCrossReferenceStreamsDecodeLikeQpdf)
{
    PDFWriteTestFile("page.ps", "%!PS\n/Helvetica findfont 20 scalefont setfont\n"
                                "72 700 moveto (Cross reference) show\n0.2 0.5 0.8 setrgbcolor\n"
                                "100 100 200 200 rectfill showpage\n");
    PDFRunTool("ps2pdf page.ps page.pdf && qpdf --object-streams=generate page.pdf xref.pdf");
    const std::string pdf = PDFTestFile("xref.pdf");
    const size_t type = pdf.find("/Type /XRef");
    ASSERT_NE(type, std::string::npos);
    // Searches backwards from the type entry to the header of the object that contains it. The
    // number then runs from the last line break to this point: "12 0 obj" on its own line gives
    // "12".
    const size_t obj = pdf.rfind(" 0 obj", type);
    ASSERT_NE(obj, std::string::npos);
    const std::string number = pdf.substr(pdf.find_last_of("\n\r", obj) + 1, obj - pdf.find_last_of("\n\r", obj) - 1);
    PDFRunTool("qpdf --show-object=" + number + " xref.pdf > dict.txt && qpdf --show-object=" +
               number + " --raw-stream-data xref.pdf > raw && qpdf --show-object=" + number +
               " --filtered-stream-data xref.pdf > plain");
    const std::string dict = PDFTestFile("dict.txt");
    // The predictor below is set up by hand with 12, so the file must really use it; the column
    // count is taken from the dictionary because it depends on the file.
    ASSERT_NE(dict.find("/Predictor 12"), std::string::npos) << dict;
    const long columns = NumberAfter(dict, "/Columns", " ");
    ASSERT_GT(columns, 0) << dict;
    auto* flate = new FlateDecode();
    flate->Attach(PDFBufferOf(PDFTestFile("raw")), true);
    auto* predictor = new PredictorDecode(12, 1, int(columns), 8);
    predictor->Attach(flate, true);
    const VhObjectPtr<VhFilter> held(predictor, true);
    // Reads of seven bytes need not fit the row length, so the decoder has to keep the rest of a
    // row from one call to the next.
    EXPECT_TRUE(PDFReadAll(*predictor, 7) == PDFTestFile("plain"));
}

TEST(PDFLZWFilterTest, PredictorCases)
{
    struct Case
    {
        const char* name;
        int predictor;
        int colors;
        int columns;
        int bpc;
        std::string encoded;
        std::string plain;
    };
    // Both rows hold three pixels of three bytes. Their mix of small and large values makes sums
    // and differences wrap past 255.
    const std::string rowA("\x10\x20\x30\x40\x50\x60\xF0\xF8\xFF", 9);
    const std::string rowB("\x11\x22\x33\xFF\x00\x80\x07\x70\x01", 9);
    const std::string zero(9, '\0');
    std::string pngAllTags;
    const std::string rows[] = {rowA, rowB, rowA, rowB, rowA, rowB};
    // i % 5 gives the tags 0, 1, 2, 3, 4 and 0 again, each row predicted from the unfiltered row
    // before it.
    for (int i = 0; i < 6; ++i)
        pngAllTags += PngFilter(rows[i], i == 0 ? zero : rows[i - 1], i % 5, 3);
    const std::string plainAll = rowA + rowB + rowA + rowB + rowA + rowB;
    const std::string pngTwoBytes = PngFilter(rowA.substr(0, 8), zero, 4, 2) +
                                    PngFilter(rowB.substr(0, 8), rowA.substr(0, 8), 3, 2);
    // Paeth ties of a one-byte pixel: the second byte has left 80, up 110 and upper left 100, so
    // |p - left| = |p - upper left| < |p - up| and left wins; the third has left 125, up 80 and
    // upper left 110, so |p - up| = |p - upper left| < |p - left| and up wins.
    const std::string tieAbove("\x64\x6E\x50", 3);
    const std::string tieRow("\x50\x7D\x07", 3);
    // And a first pixel over a byte of 1: p = up, so up wins over left.
    const std::string lowAbove("\x01\x02\x03", 3);
    const std::string lowRow("\x09\x08\x07", 3);
    const std::string pngPaethTies =
        PngFilter(tieAbove, std::string(3, '\0'), 0, 1) + PngFilter(tieRow, tieAbove, 4, 1) +
        PngFilter(lowAbove, tieRow, 0, 1) + PngFilter(lowRow, lowAbove, 4, 1);
    // Average in the first pixel, over odd bytes: (0 + up) / 2 rounds down.
    const std::string pngAverageOdd = PngFilter(rowB, zero, 0, 3) + PngFilter(rowA, rowB, 3, 3);
    // Eight bytes a pixel (four 16-bit colours) and one (a 1-bit pixel still steps a byte).
    const std::string wide("\x01\x02\x03\x04\x05\x06\x07\x08\x11\x12\x13\x14\x15\x16\x17\x18", 16);
    // With tag 1 and a distance of eight, the first pixel is stored as it is and the second as
    // eight bytes of 0x10, for example 0x11 - 0x01.
    const std::string pngWidePixels = PngFilter(wide, std::string(16, '\0'), 1, 8);
    const std::string pngBitPixels = PngFilter(rowA.substr(0, 2), zero, 1, 1);
    // TIFF sums stay within one sample. At 16 bits FFFE + 0003 wraps to 0001, and adding 0100
    // gives 0101. At 2 bits 0x55 is 1, 1, 1, 1, which adds up to 1, 2, 3, 0, or 0x6C. The
    // nine-pixel rows start afresh in a new byte. The huge row would take 250000000 bytes, yet its
    // three bytes must come out. Its literal is split after \x02 because the letters abc would
    // otherwise be read as more hex digits.
    const Case cases[] = {
        {"PNG tags 0 to 4 from row to row, first row over zeros", 12, 3, 3, 8, pngAllTags,
         plainAll},
        {"Predictor 15 reads the tags the same", 15, 3, 3, 8, pngAllTags, plainAll},
        {"PNG with two bytes a pixel", 10, 1, 4, 16, pngTwoBytes,
         rowA.substr(0, 8) + rowB.substr(0, 8)},
        {"PNG short last row", 12, 3, 3, 8,
         PngFilter(rowA, zero, 1, 3) + PngFilter(rowB, rowA, 2, 3).substr(0, 5),
         rowA + rowB.substr(0, 4)},
        {"TIFF 8 bits", 2, 3, 3, 8, std::string("\x01\x02\x03\x01\x01\x01\xFF\x00\x10", 9),
         std::string("\x01\x02\x03\x02\x03\x04\x01\x03\x14", 9)},
        {"TIFF 16 bits wraps big-endian", 2, 1, 3, 16, std::string("\xFF\xFE\x00\x03\x01\x00", 6),
         std::string("\xFF\xFE\x00\x01\x01\x01", 6)},
        {"TIFF 1 bit works modulo 2", 2, 1, 10, 1, std::string("\xC0\x40", 2),
         std::string("\x80\x40", 2)},
        {"TIFF 4 bits", 2, 2, 3, 4, std::string("\x12\x11\xF0", 3), std::string("\x12\x23\x13", 3)},
        {"PNG Paeth ties", 12, 1, 3, 8, pngPaethTies, tieAbove + tieRow + lowAbove + lowRow},
        {"PNG Average of the first pixel over odd bytes", 12, 3, 3, 8, pngAverageOdd, rowB + rowA},
        {"PNG with eight bytes a pixel", 12, 4, 2, 16, pngWidePixels, wide},
        {"PNG with 1-bit pixels", 12, 1, 16, 1, pngBitPixels, rowA.substr(0, 2)},
        {"TIFF 2 bits", 2, 1, 4, 2, std::string("\x55\xC0", 2), std::string("\x6C\xFF", 2)},
        {"TIFF 1 bit, rows of nine pixels in two bytes", 2, 1, 9, 1,
         std::string("\xC0\x80\x40\x00", 4), std::string("\x80\x80\x7F\x80", 4)},
        {"Predictor 1 passes", 1, 3, 1, 8, "abcdefg", "abcdefg"},
        {"Predictor 9 passes", 9, 1, 3, 8, "abcdefg", "abcdefg"},
        {"Predictor 5 passes", 5, 1, 1, 8, "abcdefg", "abcdefg"},
        {"junk parameters pass with Predictor 1", 1, -5, 2000000000, 77, "abcdefg", "abcdefg"},
        {"junk parameters pass with Predictor 9", 9, -5, 2000000000, 77, "abcdefg", "abcdefg"},
        {"empty input", 12, 1, 4, 8, "", ""},
        {"a huge announced row holding three bytes", 12, 1, 2000000000, 1,
         "\x02"
         "abc",
         "abc"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Predictors 1, 5 and 9 hand the data on unchanged, and for 1 and 9 even impossible
        // colours and depths are not refused.
        EXPECT_EQ(Predict(row.encoded, row.predictor, row.colors, row.columns, row.bpc), row.plain);
    }
}

namespace
{
struct PredictorParameters
{
    const char* name;
    int predictor;
    int colors;
    int columns;
    int bpc;
};

// Hands its bytes over at most two at a time, as a decoder below may.
class PredictorTrickle : public VhBuffer
{
public:
    // A short count here does not mean the end of the data, so a decoder on top must go on asking
    // until a read brings nothing.
    void Read(void* buffer, uint32_t count, uint32_t* countRead) override
    {
        VhBuffer::Read(buffer, count < 2 ? count : 2, countRead);
    }
};
} // namespace

// The limits themselves are allowed: 32 colours, one column, a row of exactly 2^28 bytes.
TEST(PDFLZWFilterTest, PredictorParametersAtTheirLimits)
{
    // 4194304 columns of 32 colours at two bytes each make 268435456 bytes, exactly 2^28. One
    // column more adds 64 bytes and must be refused.
    const PredictorParameters cases[] = {
        {"32 colours", 2, 32, 1, 8},
        {"one column", 12, 1, 1, 8},
        {"a row of 2^28 bytes", 12, 32, 4194304, 16},
    };
    for (const PredictorParameters& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf(
                      [&] { PredictorDecode(row.predictor, row.colors, row.columns, row.bpc); }),
                  0);
    }
    EXPECT_EQ(VhErrorCodeOf([] { PredictorDecode(12, 32, 4194305, 16); }), VhArgErr);
    // 32 colours of one byte: the second pixel adds the first, byte by byte.
    std::string pixels(64, '\x01');
    std::string sums(32, '\x01');
    sums += std::string(32, '\x02');
    EXPECT_EQ(Predict(pixels, 2, 32, 2, 8), sums);
}

TEST(PDFLZWFilterTest, PredictorRowsArriveInPieces)
{
    const std::string rowA("\x10\x20\x30\x40\x50\x60\xF0\xF8\xFF", 9);
    const std::string rowB("\x11\x22\x33\xFF\x00\x80\x07\x70\x01", 9);
    const std::string encoded =
        PngFilter(rowA, std::string(9, '\0'), 1, 3) + PngFilter(rowB, rowA, 2, 3);
    auto* trickle = new PredictorTrickle();
    trickle->Write(encoded.data(), uint32_t(encoded.size()), nullptr);
    trickle->Seek(0, VhSeekStart);
    const VhObjectPtr<VhFilter> decoder(new PredictorDecode(12, 3, 3, 8), true);
    decoder->Attach(trickle, true);
    // PDFReadAll stops at the first read that brings less than it asked for. The decoder therefore
    // has to gather each ten-byte row from several small reads itself; if it passed a short read
    // on, the second row would be missing.
    EXPECT_EQ(PDFReadAll(*decoder), rowA + rowB);
}

// Both decoders refuse to read into no buffer, read nothing into none without complaint, and
// may be asked without a place for the count.
TEST(PDFLZWFilterTest, DecodersTakeNoNullBufferButANullCount)
{
    const std::string lzw = LzwEncode("abcabc", 1, true, true);
    const std::string png = PngFilter("abcd", std::string(4, '\0'), 0, 1);
    struct Row
    {
        const char* name;
        std::function<VhFilter*()> make;
        // A reference, so the strings lzw and png must live as long as the rows do.
        const std::string& data;
    };
    const Row rows[] = {
        {"LZW", [] { return new LZWDecode(); }, lzw},
        {"predictor", [] { return new PredictorDecode(12, 1, 4, 8); }, png},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhObjectPtr<VhFilter> decoder(row.make(), true);
        decoder->Attach(PDFBufferOf(row.data), true);
        // Starting from 7 shows that the decoder itself wrote the 0. The count must be cleared
        // even when the call fails.
        uint32_t got = 7;
        decoder->Read(nullptr, 0, &got);
        EXPECT_EQ(got, 0u);
        got = 7;
        EXPECT_EQ(VhErrorCodeOf([&] { decoder->Read(nullptr, 1, &got); }), VhArgErr);
        EXPECT_EQ(got, 0u);
        char first[2] = {};
        // The refused call must not have used up data, so the first bytes still arrive, and
        // leaving out the count does no harm.
        decoder->Read(first, 2, nullptr);
        EXPECT_EQ(std::string(first, 2), "ab");
    }
}

TEST(PDFLZWFilterTest, BadPredictorParametersAndTags)
{
    // Each row breaks one rule, and the constructor must refuse it before any data is read. In the
    // last two the row size no longer fits in 32 bits, so a product that wrapped could look small
    // enough to pass.
    const PredictorParameters cases[] = {
        {"no colours", 12, 0, 4, 8},
        {"33 colours", 2, 33, 4, 8},
        {"depth 3", 10, 1, 4, 3},
        {"depth 32", 2, 1, 4, 32},
        {"no columns", 12, 1, 0, 8},
        {"negative columns", 2, 1, -7, 8},
        {"row above 2^28 bytes", 12, 32, 100000000, 16},
        {"row that overflows 32 bits", 2, 32, 2147483647, 16},
    };
    for (const PredictorParameters& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf([&] { PredictorDecode(row.predictor, row.colors, row.columns, row.bpc); }),
                  VhArgErr);
    }
    // PNG knows the tags 0 to 4. The parameters are valid here, so the error comes from reading
    // the row that starts with 5.
    const VhError bad = VhErrorOf([] { Predict(std::string("\x05\x01\x02", 3), 12, 1, 2, 8); });
    EXPECT_EQ(bad.GetCode(), VhArgErr);
    EXPECT_STREQ(bad.GetText(), "Invalid PNG predictor");
}

/*
 * Tests JPEG 2000 decoding and encoding for PDF against the OpenJPEG command-line tools. Planes
 * makes repeatable planar samples, Interleave puts them into the pixel order the filters use, and
 * JPXDecodeEncode runs pixels through JPXEncode. Files from opj_compress must decode byte for
 * byte, while those from JPXEncode are lossy and are held to a mean error. Steps hand data on
 * through named files, so the order of writing, running a tool and reading back matters.
 */
#include "JPXDecode.h"
#include "PDFFilterTestTools.h"
#include "PDFFilterFactory.h"
#include "PDFTestFiles.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int kJPXDecodeWidth = 96;
constexpr int kJPXDecodeHeight = 64;

// Planar samples of a smooth picture, big-endian when 16-bit: the oracle's raw input.
std::string Planes(int components, int bits, int width = kJPXDecodeWidth,
                   int height = kJPXDecodeHeight)
{
    std::string raw;
    for (int c = 0; c < components; ++c)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Stored in one byte, the sum wraps at 256: the fifth plane reaches 95 + 63 + 120
                // = 278, kept as 22. Four planes stop at 248, so the mean-error test, which has no
                // more than four, sees no such jump.
                const int value = x + y + c * 30;
                // In 16-bit samples this is the high byte. The low byte follows another pattern,
                // so a mix-up of byte order shows in the comparison.
                if (bits == 16) raw += char(value);
                raw += char(bits == 16 ? (x * 31 + c) % 256 : value);
            }
    return raw;
}

// Interleaves planar samples; swap turns two-byte samples the other way round.
std::string Interleave(const std::string& planar, int components, int bytes, bool swap)
{
    // Needs at least one component and planes of equal size. With one-byte samples, the planes
    // "ab" and "cd" become "acbd".
    const size_t plane = planar.size() / size_t(components);
    std::string out;
    for (size_t i = 0; i < plane; i += size_t(bytes))
        for (int c = 0; c < components; ++c)
        {
            const std::string sample = planar.substr(size_t(c) * plane + i, size_t(bytes));
            out += swap ? std::string(sample.rbegin(), sample.rend()) : sample;
        }
    return out;
}

std::string JPXDecodeEncode(int components, uint32_t colorType, const std::string& pixels)
{
    const VhObjectPtr<VhBuffer> out(new VhBuffer(), true);
    {
        const VhObjectPtr<JPXEncode> encoder(new JPXEncode(), true);
        encoder->SetParameters(kJPXDecodeWidth, kJPXDecodeHeight, components, colorType, 90);
        encoder->Attach(out.Get(), false);
        // Rows here are 96, 288 or 384 bytes, so pieces of 333 run across row ends and the encoder
        // has to join them. An RGB picture of 18432 bytes takes 55 full pieces and one of 117.
        for (size_t at = 0; at < pixels.size(); at += 333)
            encoder->Write(pixels.data() + at, uint32_t(std::min<size_t>(333, pixels.size() - at)),
                           nullptr);
        encoder->Detach();
    }
    return std::string(reinterpret_cast<const char*>(out->GetData()), out->GetSize());
}

// The enumerated colour space of the file's colour specification box.
uint32_t ColourBoxSpace(const std::string& file)
{
    // After the box type come three one-byte fields and then the four-byte number, hence the
    // offset of 7 and the need for 11 bytes. 0 means that the box is absent or cut short.
    const size_t at = file.find("colr");
    if (at == std::string::npos || at + 11 > file.size()) return 0;
    uint32_t space = 0;
    // The number is big-endian: bytes 00 00 00 10 give 16.
    for (int i = 0; i < 4; ++i)
        space = (space << 8) | uint8_t(file[at + 7 + size_t(i)]);
    return space;
}

} // namespace

TEST(JPXDecodeTest, OpjCompressFilesDecodeToTheSamplesOfOpjDecompress)
{
    struct Case
    {
        const char* name;
        int components;
        int bits;
        const char* extension;
    };
    // A jp2 file wraps the codestream in boxes, while a j2k file is the bare codestream, without a
    // colour box to consult. Both have to give the same samples.
    const Case cases[] = {
        {"gray jp2", 1, 8, "jp2"},
        {"rgb jp2", 3, 8, "jp2"},
        {"four components jp2", 4, 8, "jp2"},
        {"gray 16 jp2", 1, 16, "jp2"},
        {"gray j2k", 1, 8, "j2k"},
        {"rgb j2k", 3, 8, "j2k"},
        {"four components j2k", 4, 8, "j2k"},
        {"gray 16 j2k", 1, 16, "j2k"},
        // More components than the encoder's colour spaces have, as DeviceN images hold.
        {"five components jp2", 5, 8, "jp2"},
        {"five components j2k", 5, 8, "j2k"},
        {"five components 16 jp2", 5, 16, "jp2"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        PDFWriteTestFile("in.raw", Planes(row.components, row.bits));
        const std::string format =
            std::to_string(kJPXDecodeWidth) + "," + std::to_string(kJPXDecodeHeight) + "," +
            std::to_string(row.components) + "," + std::to_string(row.bits) + ",u";
        const std::string file = std::string("image.") + row.extension;
        PDFRunTool("opj_compress -i in.raw -o " + file + " -F " + format + " > /dev/null && "
                   "opj_decompress -i " + file + " -o out.raw > /dev/null");
        // The oracle writes its raw samples in little-endian order.
        const std::string expected =
            Interleave(PDFTestFile("out.raw"), row.components, row.bits / 8, row.bits == 16);
        // Five components of 16 bits make 96 * 64 * 5 * 2 = 61440 bytes. A wrong size ends the
        // test before the comparisons.
        ASSERT_EQ(expected.size(),
                  size_t(kJPXDecodeWidth * kJPXDecodeHeight * row.components * row.bits / 8));
        EXPECT_TRUE(PDFDecodeWith(new JPXDecode(), PDFTestFile(file)) == expected);
        // Compares the reference with the input, which proves that the tools' round trip was
        // lossless and that the planes were not reordered.
        EXPECT_TRUE(expected == Interleave(Planes(row.components, row.bits), row.components,
                                           row.bits / 8, false));
    }
}

// A DeviceN image of five colourants compressed as JPEG 2000 in a PDF file that qpdf checks and
// poppler lists as such: its stream decodes to the samples of OpenJPEG's own decompressor.
TEST(JPXDecodeTest, FiveComponentImageInAPdfDecodes)
{
    // Here the decoder is reached through the /Filter name in the document and is not constructed
    // by the test, so the hooks go in first.
    PDFInstallFilterHooks();
    PDFWriteTestFile("in.raw", Planes(5, 8));
    PDFRunTool("opj_compress -i in.raw -o five.jp2 -F " + std::to_string(kJPXDecodeWidth) + "," +
               std::to_string(kJPXDecodeHeight) +
               ",5,8,u > /dev/null && "
               "opj_decompress -i five.jp2 -o five.raw > /dev/null");
    const std::string jp2 = PDFTestFile("five.jp2");
    const std::string size =
        std::to_string(kJPXDecodeWidth) + " " + std::to_string(kJPXDecodeHeight);
    // Position decides the object number: the first entry is object 1, so the image is 4, the page
    // content 5 and the colour function 6, as the references expect. The function pops the fifth
    // colourant and leaves four for DeviceCMYK. The matrix in the page content repeats the picture
    // size as plain numbers.
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size +
            "] /Resources << /XObject << /Im1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /XObject /Subtype /Image /Width " + std::to_string(kJPXDecodeWidth) +
            " /Height " + std::to_string(kJPXDecodeHeight) +
            " /ColorSpace [/DeviceN [/Cyan /Magenta /Yellow /Black /Orange] /DeviceCMYK 6 0 R]"
            " /BitsPerComponent 8 /Filter /JPXDecode /Length " +
            std::to_string(jp2.size()) + " >>\nstream\n" + jp2 + "\nendstream",
        "<< /Length 29 >>\nstream\nq 96 0 0 64 0 0 cm /Im1 Do Q\nendstream",
        "<< /FunctionType 4 /Domain [0 1 0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1] /Length 7 >>"
        "\nstream\n{ pop }\nendstream",
    };
    std::string pdf = "%PDF-1.5\n";
    std::string table = "xref\n0 7\n0000000000 65535 f \n";
    for (size_t i = 0; i < std::size(objects); ++i)
    {
        // The offset is taken before the object is appended. The header line has 9 bytes, so the
        // first entry reads 0000000009.
        table += VhString::Format("%010d 00000 n \n", int32_t(pdf.size())).CStr();
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // pdf.size() is evaluated before anything is appended, so it is the offset at which the xref
    // table starts.
    pdf += table + "trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n" + std::to_string(pdf.size()) +
           "\n%%EOF\n";
    PDFWriteTestFile("five.pdf", pdf);
    PDFRunTool("qpdf --check five.pdf > /dev/null");
    // The last line of the listing is the row of the only image; the lines above it are headings.
    // Words 5, 6 and 8 are its colour, component count and encoding.
    const VhCommandResult listed = VhRunCommand(
        "pdfimages -list " + VhQuoted(VhTestFolder() / "five.pdf") + " | tail -n 1", true);
    std::istringstream columns(listed.output);
    std::vector<std::string> words;
    for (std::string word; columns >> word;)
        words.push_back(word);
    ASSERT_GE(words.size(), 9u) << listed.output;
    EXPECT_EQ(words[5], "devn");
    EXPECT_EQ(words[6], "5");
    EXPECT_EQ(words[8], "jpx");

    const PDFTestFiles::DocPtr doc = PDFTestFiles::OpenBytes(pdf);
    const PDFObj image = doc->GetObject(4);
    ASSERT_EQ(image.GetType(), PDFObjStream);
    const VhObjectPtr<VhStream> decoded(image.OpenStream(PDFStreamDecoded, 0), true);
    EXPECT_TRUE(PDFReadAll(*decoded) == Interleave(PDFTestFile("five.raw"), 5, 1, false));
}

TEST(JPXDecodeTest, SubsampledComponentsAreUpsampled)
{
    // Chroma planes of half the size in each direction.
    std::string raw = Planes(1, 8);
    const std::string half = Planes(2, 8, kJPXDecodeWidth / 2, kJPXDecodeHeight / 2);
    raw += half;
    PDFWriteTestFile("in.raw", raw);
    PDFRunTool("opj_compress -i in.raw -o sub.jp2 -n 2 -F " + std::to_string(kJPXDecodeWidth) +
               "," + std::to_string(kJPXDecodeHeight) + ",3,8,u@1x1:2x2:2x2 > /dev/null");
    std::string expected;
    const size_t plane = half.size() / 2;
    for (int y = 0; y < kJPXDecodeHeight; ++y)
        for (int x = 0; x < kJPXDecodeWidth; ++x)
        {
            expected += raw[size_t(y * kJPXDecodeWidth + x)];
            // Each small sample fills a square of 2 by 2 pixels without blending: pixel x = 5, y =
            // 3 takes index 1 * 48 + 2 = 50 of the half-size plane.
            for (size_t c = 0; c < 2; ++c)
                expected += half[c * plane + size_t((y / 2) * (kJPXDecodeWidth / 2) + x / 2)];
        }
    EXPECT_TRUE(PDFDecodeWith(new JPXDecode(), PDFTestFile("sub.jp2")) == expected);
}

TEST(JPXDecodeTest, OurJp2FilesNameTheirColourSpace)
{
    struct Case
    {
        const char* name;
        int components;
        uint32_t colorType;
        uint32_t space;
    };
    const Case cases[] = {{"rgb", 3, 0x52474220u, 16},
                          {"gray", 1, 0x47524159u, 17},
                          {"cmyk", 4, 0x434D594Bu, 12},
                          {"lab", 3, 0x4C616220u, 14}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const std::string pixels = Interleave(Planes(row.components, 8), row.components, 1, false);
        const std::string file = JPXDecodeEncode(row.components, row.colorType, pixels);
        EXPECT_EQ(ColourBoxSpace(file), row.space);
        // A tenth of the plain size, give or take the headers.
        EXPECT_LT(file.size(), pixels.size() / 5);
        PDFWriteTestFile("ours.jp2", file);
        PDFRunTool("opj_decompress -i ours.jp2 -o back.raw > /dev/null");
        const std::string decoded = PDFDecodeWith(new JPXDecode(), file);
        // The loop below indexes pixels by the decoded length, so unequal sizes must stop the test
        // here.
        ASSERT_EQ(decoded.size(), pixels.size());
        double error = 0;
        // The casts matter where char is signed: without them the neighbours 127 and 128 would
        // count as 255 apart.
        for (size_t i = 0; i < decoded.size(); ++i)
            error += std::abs(int(uint8_t(decoded[i])) - int(uint8_t(pixels[i])));
        EXPECT_LT(error / double(decoded.size()), 6.0);
    }
}

TEST(JPXDecodeTest, BadDataAndBadParameters)
{
    for (const std::string& data : {std::string(), std::string("not JPEG 2000 at all")})
        EXPECT_EQ(VhErrorCodeOf([&] { PDFDecodeWith(new JPXDecode(), data); }), VhGeneralErr);
    const std::string file =
        JPXDecodeEncode(1, 0x47524159u, std::string(kJPXDecodeWidth * kJPXDecodeHeight, '\x40'));
    // The first 60 bytes still hold the 12-byte jp2 signature box, so this input looks like JPEG
    // 2000 at its start and fails with a different code from the two above.
    EXPECT_EQ(VhErrorCodeOf([&] { PDFDecodeWith(new JPXDecode(), file.substr(0, 60)); }), VhArgErr);

    struct Case
    {
        const char* name;
        int components;
        uint32_t colorType;
    };
    const Case cases[] = {{"five components", 5, 0x434D594Bu}, {"no components", 0, 0x47524159u},
                          {"another signature", 3, 0x48535620u}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const VhObjectPtr<JPXEncode> encoder(new JPXEncode(), true);
        encoder->SetParameters(kJPXDecodeWidth, kJPXDecodeHeight, row.components, row.colorType,
                               90);
        encoder->Attach(new VhBuffer(), true);
        // SetParameters and Attach run outside the check and have to accept the bad values; the
        // error is expected from the first Write, even with only three bytes.
        EXPECT_EQ(VhErrorCodeOf([&] { encoder->Write("abc", 3, nullptr); }), VhArgErr);
    }
}

TEST(JPXDecodeTest, RowsEndWithAShortCount)
{
    const std::string pixels = Interleave(Planes(3, 8), 3, 1, false);
    const VhObjectPtr<JPXDecode> decoder(new JPXDecode(), true);
    decoder->Attach(PDFBufferOf(JPXDecodeEncode(3, 0x52474220u, pixels)), true);
    std::string row(kJPXDecodeWidth * 3, '\0');
    uint32_t got = 0;
    decoder->Read(row.data(), uint32_t(row.size()), &got);
    EXPECT_EQ(got, row.size());
    EXPECT_EQ(PDFReadAll(*decoder).size(), pixels.size() - row.size());
    // At the end of the picture Read reports a count of 0 and no error. got still held 288 from
    // the first row, so the 0 has to come from this call.
    decoder->Read(row.data(), 1, &got);
    EXPECT_EQ(got, 0u);
}

TEST(JPXDecodeTest, TwoThreadsDecodeAtOnce)
{
    const std::string pixels = Interleave(Planes(3, 8), 3, 1, false);
    const std::string file = JPXDecodeEncode(3, 0x52474220u, pixels);
    const std::string expected = PDFDecodeWith(new JPXDecode(), file);
    std::string results[2];
    std::thread threads[2];
    // i is captured by value because the loop goes on changing it. The rest is shared by
    // reference: file is only read, and each thread writes its own entry of results, so no lock is
    // needed.
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread([&, i] {
            // Each round builds a new decoder. Only the result of the fifth round is compared, as
            // each one overwrites the last.
            for (int round = 0; round < 5; ++round)
                results[i] = PDFDecodeWith(new JPXDecode(), file);
        });
    // Both threads must have ended before results is read and before the locals they refer to go
    // away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(results[0] == expected);
    EXPECT_TRUE(results[1] == expected);
}

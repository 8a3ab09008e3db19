/*
 * Checks the JPEG decoding and encoding filters against the usual command line tools. For
 * decoding, a generated picture is written to in.ppm, compressed by cjpeg and compared with
 * djpeg's samples or the original ones; for encoding, our output is examined by jpeginfo, jpegtran
 * and exiftool and decoded again. Further tests cover damaged data, detaching early, saved markers
 * and missing parameters.
 */
#include "PDFDCTFilter.h"
#include "PDFFilterTestTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace
{

// Neither side is a multiple of 8, so the blocks at the right and bottom edges are only partly
// filled by the picture.
constexpr int kPDFDCTFilterWidth = 53;
constexpr int kPDFDCTFilterHeight = 37;

// Smooth gradients with an edge, as a binary PPM.
std::string Picture()
{
    std::string ppm = "P6\n" + std::to_string(kPDFDCTFilterWidth) + " " +
                      std::to_string(kPDFDCTFilterHeight) + "\n255\n";
    for (int y = 0; y < kPDFDCTFilterHeight; ++y)
        for (int x = 0; x < kPDFDCTFilterWidth; ++x)
        {
            // With these sizes the gradients stay within a byte: at most 52 * 4 = 208 across and
            // 36 * 6 = 216 down. The third component jumps from 40 to 200 at x = 26.
            ppm += char(x * 4);
            ppm += char(y * 6);
            ppm += char(x > 25 ? 200 : 40);
        }
    return ppm;
}

// The samples of a binary PNM file, without its header.
std::string PnmSamples(const std::string& pnm)
{
    std::istringstream in(pnm);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // Exactly one whitespace byte separates the header from the samples. Skipping more would be
    // wrong, as a sample may have the value of a space or newline. For "P6", "53 37" and "255" the
    // samples start at byte 13.
    in.get();
    return pnm.substr(size_t(in.tellg()));
}

std::string PDFDCTFilterBytes(VhBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// Copies the data of each marker, so the tests can look at it after ForEachMarker has returned.
struct SavedMarkers : DCTMarkerVisitor
{
    std::vector<std::pair<int32_t, std::string>> markers;
    void Visit(int32_t code, uint32_t length, const uint8_t* data) override
    {
        markers.emplace_back(code, std::string(reinterpret_cast<const char*>(data), length));
    }
};

} // namespace

TEST(PDFDCTFilterTest, DecodesLikeDjpeg)
{
    struct Case
    {
        const char* name;
        const char* options;
    };
    const Case cases[] = {
        {"baseline", "-quality 85"},
        {"progressive", "-progressive"},
        {"gray", "-grayscale"},
        {"subsampled", "-sample 2x2"},
        {"rgb without transform", "-rgb"},
    };
    PDFWriteTestFile("in.ppm", Picture());
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // The && keeps djpeg from running on a file left by an earlier row if cjpeg fails.
        PDFRunTool(std::string("cjpeg ") + row.options + " in.ppm > a.jpg && djpeg -pnm a.jpg > a.pnm");
        // The match is byte for byte, so inverse transform, upsampling and color conversion must
        // agree with the installed djpeg. The filter delivers samples only, hence the header is
        // removed.
        EXPECT_TRUE(PDFDecodeWith(new DCTDecode(), PDFTestFile("a.jpg")) ==
                    PnmSamples(PDFTestFile("a.pnm")));
    }
}

TEST(PDFDCTFilterTest, AdobeTransformZeroComesOutUnconverted)
{
    PDFWriteTestFile("in.ppm", Picture());
    // With -rgb, cjpeg stores the components untransformed and says so in an Adobe marker. A
    // decoder that converted from YCbCr anyway would be off by far more than the 8 allowed below
    // for rounding.
    PDFRunTool("cjpeg -rgb -quality 100 in.ppm > rgb.jpg");
    const std::string decoded = PDFDecodeWith(new DCTDecode(), PDFTestFile("rgb.jpg"));
    const std::string original = PnmSamples(Picture());
    // Equal sizes are required before the loop, which indexes original by the length of decoded.
    ASSERT_EQ(decoded.size(), original.size());
    int worst = 0;
    for (size_t i = 0; i < decoded.size(); ++i)
        worst = std::max(worst, std::abs(int(uint8_t(decoded[i])) - int(uint8_t(original[i]))));
    EXPECT_LE(worst, 8);
}

TEST(PDFDCTFilterTest, BrokenDataIsAJpegError)
{
    PDFWriteTestFile("in.ppm", Picture());
    PDFRunTool("cjpeg in.ppm > a.jpg");
    const std::string jpeg = PDFTestFile("a.jpg");
    // A file cut in half or after 200 bytes must raise the same error as data that is no JPEG, so
    // callers don't take a partial picture for a complete one.
    const std::string cases[] = {"", "not a jpeg at all", jpeg.substr(0, jpeg.size() / 2),
                                 jpeg.substr(0, 200)};
    for (const std::string& data : cases)
    {
        SCOPED_TRACE(data.size());
        const VhError error = VhErrorOf([&] { PDFDecodeWith(new DCTDecode(), data); });
        EXPECT_EQ(error.GetCode(), VhFormatErr);
        EXPECT_STREQ(error.GetText(), "JPEG error");
    }
}

TEST(PDFDCTFilterTest, DetachingBeforeTheLastLineIsAJpegError)
{
    PDFWriteTestFile("in.ppm", Picture());
    PDFRunTool("cjpeg in.ppm > a.jpg");
    const VhObjectPtr<DCTDecode> decoder(new DCTDecode(), true);
    decoder->Attach(PDFBufferOf(PDFTestFile("a.jpg")), true);
    char line[kPDFDCTFilterWidth * 3];
    // Reads one line of 53 * 3 = 159 bytes out of 37 lines.
    decoder->Read(line, sizeof line, nullptr);
    EXPECT_EQ(VhErrorCodeOf([&] { decoder->Detach(); }), VhFormatErr);
    // Although Detach throws, it must still have let go of the source.
    EXPECT_EQ(decoder->GetStream(), nullptr);
}

TEST(PDFDCTFilterTest, SavedMarkersAreVisitedInFileOrder)
{
    PDFWriteTestFile("in.ppm", Picture());
    PDFRunTool("cjpeg in.ppm > a.jpg && wrjpgcom -comment 'made for a test' a.jpg > c.jpg");
    const VhObjectPtr<DCTDecode> decoder(new DCTDecode(), true);
    decoder->Attach(PDFBufferOf(PDFTestFile("c.jpg")), true);
    SavedMarkers saved;
    // Visiting the markers before the first Read must not use up picture data; the size check at
    // the end still expects 53 * 37 * 3 = 5883 bytes.
    decoder->ForEachMarker(saved);
    ASSERT_EQ(saved.markers.size(), 2u);
    EXPECT_EQ(saved.markers[0].first, 0xE0);
    // The explicit length 5 keeps the zero byte that ends the JFIF identifier.
    EXPECT_EQ(saved.markers[0].second.substr(0, 5), std::string("JFIF\0", 5));
    EXPECT_EQ(saved.markers[1].first, 0xFE);
    EXPECT_EQ(saved.markers[1].second, "made for a test");
    EXPECT_EQ(PDFReadAll(*decoder).size(), size_t(kPDFDCTFilterWidth * kPDFDCTFilterHeight * 3));
}

TEST(PDFDCTFilterTest, EncodedDataPassesJpeginfoWithoutSubsamplingAt72Dpi)
{
    struct Case
    {
        const char* name;
        uint32_t colorType;
        int components;
    };
    const Case cases[] = {{"rgb", 0x52474220u, 3}, {"gray", 0x47524159u, 1}, {"cmyk", 0x434D594Bu, 4}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const VhObjectPtr<VhBuffer> out(new VhBuffer(), true);
        {
            const VhObjectPtr<DCTEncode> encoder(new DCTEncode(), true);
            // The parameters have to be set before the first Write, because the sample data carry
            // no size or component count.
            encoder->SetParameters(kPDFDCTFilterWidth, kPDFDCTFilterHeight, row.components,
                                   row.colorType, 90);
            encoder->Attach(out.Get(), false);
            std::string pixels;
            for (int i = 0; i < kPDFDCTFilterWidth * kPDFDCTFilterHeight * row.components; ++i)
                pixels += char((i * 7) % 251);
            // Odd pieces cross the line ends.
            for (size_t at = 0; at < pixels.size(); at += 100)
                encoder->Write(pixels.data() + at, uint32_t(std::min<size_t>(100, pixels.size() - at)),
                               nullptr);
            // Detach completes the file, so it comes before the buffer is examined.
            encoder->Detach();
        }
        PDFWriteTestFile("ours.jpg", PDFDCTFilterBytes(*out));
        // jpeginfo converts to RGB, which CMYK data cannot be; jpegtran reads every coefficient.
        if (row.components == 4)
        {
            PDFRunTool("jpegtran ours.jpg > copy.jpg 2> info.txt");
            // Messages from jpegtran go to the error stream, so an empty info.txt means it read
            // the coefficients without a warning.
            EXPECT_EQ(PDFTestFile("info.txt"), "");
        }
        else
        {
            PDFRunTool("jpeginfo -c ours.jpg > info.txt");
            EXPECT_NE(PDFTestFile("info.txt").find(" OK"), std::string::npos);
        }
        const std::string decoded = PDFDecodeWith(new DCTDecode(), PDFDCTFilterBytes(*out));
        // Only the size is compared, because JPEG is lossy and these pixels change abruptly.
        EXPECT_EQ(decoded.size(),
                  size_t(kPDFDCTFilterWidth * kPDFDCTFilterHeight * row.components));
        if (row.components == 3)
        {
            PDFRunTool("exiftool -s -s -s -n -YCbCrSubSampling -XResolution -YResolution "
                       "-ResolutionUnit ours.jpg > exif.txt");
            // With -n the values are numeric: "1 1" means no chroma subsampling, and unit 1 means
            // dots per inch.
            EXPECT_EQ(PDFTestFile("exif.txt"), "1 1\n72\n72\n1\n");
        }
    }
}

// Attach accepts an encoder without parameters; the error is raised by the first Write.
TEST(PDFDCTFilterTest, EncoderWithoutParametersFailsOnTheFirstWrite)
{
    const VhObjectPtr<DCTEncode> encoder(new DCTEncode(), true);
    encoder->Attach(new VhBuffer(), true);
    EXPECT_EQ(VhErrorCodeOf([&] { encoder->Write("abc", 3, nullptr); }), VhFormatErr);
}

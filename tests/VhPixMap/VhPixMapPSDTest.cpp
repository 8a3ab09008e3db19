/*
 * Checks reading and writing of Photoshop documents, including the large version 2 format. Valid
 * files come from convert or are put together byte by byte with the big-endian helpers, which also
 * give the damaged headers and rows for the failure table. Loaded or written samples are turned by
 * RawOf into the byte layout that MagickRaw returns and compared by ExpectSameBytes. Other tests
 * write in strips, send a profile through the file, make a write fail over an old file, and
 * register the class so that it is found by file.
 */
#include "VhPixMapPSD.h"

#include "VhColors.h"
#include "VhImageFileTestTools.h"
#include "VhModuleMgr.h"
#include "VhPixMapTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace
{
// The convert commands repeat this size as 13x7. With 8-bit RGB it gives 13 * 7 * 3 = 273 sample
// bytes, which the truncated cases fall short of.
constexpr int32_t kPixMapPSDWidth = 13;
constexpr int32_t kPixMapPSDHeight = 7;

VhObjectPtr<VhPixMapPSD> ReadPsd(const fs::path& path)
{
    VhObjectPtr<VhPixMapPSD> image(new VhPixMapPSD, true);
    image->Read(VhSpecOf(path), nullptr);
    return image;
}

std::string PixMapPSDMakeRaw(const fs::path& folder, const char* name, int32_t channels)
{
    VhWriteTestFile(folder / name, VhPatternRaw(kPixMapPSDWidth, kPixMapPSDHeight, channels, 8));
    return VhQuoted(folder / name);
}

// A header with empty colour-mode, resource and layer sections, then the compression field.
std::string Header(const std::string& signature, uint32_t version, uint32_t channels,
                   uint32_t height, uint32_t width, uint32_t depth, uint32_t mode)
{
    // The fixed part has 26 bytes, then come the section lengths. Version 2 stores the layer
    // length in 8 bytes instead of 4, hence the extra zero word. The compression field is left to
    // the caller.
    return signature + Be16(version) + std::string(6, '\0') + Be16(channels) + Be32(height) +
           Be32(width) + Be16(depth) + Be16(mode) + Be32(0) + Be32(0) +
           (version == 2 ? Be32(0) : std::string()) + Be32(0);
}

// What ImageMagick reads from the file, as raw 8-bit samples.
// frame 0 is the merged image, 1 the first layer; environment goes before the command.
std::string MagickRaw(const fs::path& path, const char* kind, int32_t bits = 8, int32_t frame = 0,
                      const std::string& environment = "")
{
    // The 16-bit samples are requested high byte first, the order in which RawOf writes them.
    return VhRunCommand(environment + "convert " + VhQuoted(path) + "[" + std::to_string(frame) +
                        "] -depth " + std::to_string(bits) + " -endian MSB " + kind + ":-")
        .output;
}

VhObjectPtr<VhPixMapPSD> PixMapPSDPatternImage(VhColorType type, int32_t format,
                                               int32_t width = kPixMapPSDWidth)
{
    VhObjectPtr<VhPixMapPSD> image(new VhPixMapPSD, true);
    image->Create(width, kPixMapPSDHeight, type, format, 0, 0);
    VhFillPattern(*image);
    return image;
}

// Compares without printing kilobytes of samples.
void ExpectSameBytes(const std::string& got, const std::string& want)
{
    // mismatch walks the second string by the length of the first, so the lengths must agree. A
    // failure here leaves this helper but not the calling test.
    ASSERT_EQ(got.size(), want.size());
    const auto difference = std::mismatch(got.begin(), got.end(), want.begin());
    EXPECT_TRUE(difference.first == got.end())
        << "first difference at byte " << (difference.first - got.begin());
}

// The image's samples as the raw bytes ImageMagick gives for it.
std::string RawOf(VhPixMap& image, bool complemented)
{
    const int32_t bits = image.GetBytesPerSample() * 8;
    std::string raw;
    for (const uint32_t sample : VhSamplesOf(image))
    {
        // Complementing uses the full range of the depth: an 8-bit 200 becomes 55, a 16-bit 200
        // becomes 65335.
        const uint32_t v = complemented ? (bits == 16 ? 65535u : 255u) - sample : sample;
        // The high byte goes first, so 0x1234 becomes 12 34; for 8-bit samples the low byte alone
        // is written.
        if (bits == 16) raw += char(v >> 8);
        raw += char(v & 0xFF);
    }
    return raw;
}
} // namespace

TEST(VhPixMapPSD, ReadsImageMagickDocumentsInTheEnginesPolarity)
{
    const fs::path folder = VhTestFolder();
    struct Row
    {
        const char* name;
        std::string source;
        const char* options;
        VhColorType type;
        const char* raw;
        bool complemented;
    };
    const std::string rgb = "rgb:" + PixMapPSDMakeRaw(folder, "rgb.raw", 3);
    // Raw and run-length files take different paths through the reader, so RGB and grey appear
    // with both. Grey is complemented because the engine keeps it as ink.
    const Row rows[] = {
        {"RGB run-length", rgb, "-compress RLE", VhColorTypeRGB, "rgb", false},
        {"RGB raw", rgb, "", VhColorTypeRGB, "rgb", false},
        {"CMYK run-length", "cmyk:" + PixMapPSDMakeRaw(folder, "cmyk.raw", 4), "-compress RLE",
         VhColorTypeCMYK, "cmyk", false},
        {"gray run-length", "gray:" + PixMapPSDMakeRaw(folder, "g.raw", 1), "-compress RLE",
         VhColorTypeGray, "gray", true},
        {"gray raw", "gray:" + PixMapPSDMakeRaw(folder, "g.raw", 1), "", VhColorTypeGray, "gray",
         true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path path = folder / "in.psd";
        ASSERT_EQ(VhRunCommand("convert -size 13x7 -depth 8 " + row.source + " " + row.options +
                               " " + VhQuoted(path))
                      .status,
                  0);
        VhObjectPtr<VhPixMapPSD> image;
        // The error is caught here so that a failing row reports its message instead of ending in
        // an uncaught exception.
        const VhError error = VhErrorOf([&] { image = ReadPsd(path); });
        ASSERT_EQ(error.GetCode(), 0) << error.GetText();
        EXPECT_EQ(image->GetColorType(), row.type);
        ExpectSameBytes(RawOf(*image, row.complemented), MagickRaw(path, row.raw));
    }

    // Alpha makes a fourth channel of an RGB document, kept with ink polarity.
    const fs::path alpha = folder / "alpha.psd";
    ASSERT_EQ(
        VhRunCommand("convert -size 13x7 -depth 8 rgba:" + PixMapPSDMakeRaw(folder, "a.raw", 4) +
                     " -compress RLE " + VhQuoted(alpha))
            .status,
        0);
    VhObjectPtr<VhPixMapPSD> image = ReadPsd(alpha);
    EXPECT_EQ(image->GetColorType(), VhNColorType(4));
    // The four channels are stored under a general type, so this flag is what still tells the
    // image apart as RGB plus one more.
    EXPECT_TRUE(image->GetInfo().GetBool("RGBX", false));
    const std::vector<uint32_t> samples = VhSamplesOf(*image);
    // ImageMagick blends its merged image with the alpha; its layer holds the samples.
    const std::string magick = MagickRaw(alpha, "rgba", 8, 1);
    ASSERT_EQ(samples.size(), magick.size());
    // Each fourth sample is the alpha, so a fully opaque 255 is kept as 0; the three colours
    // compare directly.
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], i % 4 == 3 ? 255u - uint8_t(magick[i]) : uint8_t(magick[i])) << i;
}

TEST(VhPixMapPSD, ReadsIndexedDocumentsAsRgb)
{
    const fs::path folder = VhTestFolder();
    // The palette is not interleaved: 256 reds come first, then 256 greens, then 256 blues.
    std::string palette(768, '\0');
    for (int i = 0; i < 256; ++i)
    {
        palette[size_t(i)] = char(i);
        palette[size_t(256 + i)] = char(255 - i);
        palette[size_t(512 + i)] = char(i * 7);
    }
    // Mode 2 is indexed colour. The palette fills the colour-mode section, two empty sections
    // follow, and compression 0 announces raw rows.
    std::string file = "8BPS" + Be16(1) + std::string(6, '\0') + Be16(1) + Be32(kPixMapPSDHeight) +
                       Be32(kPixMapPSDWidth) + Be16(8) + Be16(2) + Be32(768) + palette + Be32(0) +
                       Be32(0) + Be16(0) + VhPatternRaw(kPixMapPSDWidth, kPixMapPSDHeight, 1, 8);
    VhWriteTestFile(folder / "indexed.psd", file);
    VhObjectPtr<VhPixMapPSD> image = ReadPsd(folder / "indexed.psd");
    EXPECT_EQ(image->GetColorType(), VhColorTypeRGB);
    const std::vector<uint32_t> samples = VhSamplesOf(*image);
    ASSERT_EQ(samples.size(), size_t(kPixMapPSDWidth) * kPixMapPSDHeight * 3);
    for (int32_t y = 0; y < kPixMapPSDHeight; ++y)
        for (int32_t x = 0; x < kPixMapPSDWidth; ++x)
        {
            const uint32_t index = VhPatternSample(x, y, 0, 8);
            const size_t at = (size_t(y) * kPixMapPSDWidth + size_t(x)) * 3;
            // Three different curves show a mix-up of the planes: index 40 has to give 40, 215 and
            // 280 % 256 = 24.
            ASSERT_EQ(samples[at], index);
            ASSERT_EQ(samples[at + 1], 255 - index);
            ASSERT_EQ(samples[at + 2], (index * 7) % 256);
        }
}

TEST(VhPixMapPSD, WrittenDocumentsOpenInImageMagick)
{
    const fs::path folder = VhTestFolder();
    // The system policy of ImageMagick stops at 16 000 pixels a side; the large document needs
    // more.
    VhWriteTestFile(folder / "policy.xml",
                    "<policymap><policy domain=\"resource\" name=\"width\" value=\"64KP\"/>"
                    "</policymap>");
    // Placed before each command that must open the wide document; without it the system limit
    // would refuse 30001 pixels.
    const std::string environment = "MAGICK_CONFIGURE_PATH=" + VhQuoted(folder) + " ";
    struct Row
    {
        const char* name;
        VhColorType type;
        int32_t format;
        int32_t compression;
        int32_t width;
        const char* raw;
        bool complemented;
        int32_t version;
        double resolution;
    };
    // Width 30001 is one more than a version 1 document allows, so that row expects version 2
    // although the file name still ends in psd. Setting 5 checks that an unusual compression
    // number still gives a readable file.
    const Row rows[] = {
        {"RGB 16 raw", VhColorTypeRGB, VhPixMapFormat16, 1, kPixMapPSDWidth, "rgb", false, 1, 300},
        {"CMYK 8 run-length", VhColorTypeCMYK, VhPixMapFormat8, 1, kPixMapPSDWidth, "cmyk", false,
         1, 72},
        {"gray 8 raw", VhColorTypeGray, VhPixMapFormat8, 0, kPixMapPSDWidth, "gray", true, 1, 150},
        {"gray 8, compression setting 5", VhColorTypeGray, VhPixMapFormat8, 5, kPixMapPSDWidth,
         "gray", true, 1, 72},
        {"RGB 8 PSB 30001 wide", VhColorTypeRGB, VhPixMapFormat8, 1, 30001, "rgb", false, 2, 72},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhPixMapPSD> image = PixMapPSDPatternImage(row.type, row.format, row.width);
        image->SetCompression(row.compression);
        image->SetXResolution(row.resolution);
        image->SetYResolution(row.resolution);
        const fs::path path = folder / "out.psd";
        image->Write(VhSpecOf(path), nullptr);
        // Nothing above sets a version, so the number seen here was chosen from the image's size.
        EXPECT_EQ(image->GetVersion(), row.version);
        const int32_t bits = row.format == VhPixMapFormat16 ? 16 : 8;
        ExpectSameBytes(MagickRaw(path, row.raw, bits, 0, environment),
                        RawOf(*image, row.complemented));
        const std::string density =
            VhRunCommand(environment + "identify -format '%x' " + VhQuoted(path) + "[0]").output;
        // atof stops at the first character that is not part of the number, so a unit printed
        // after it does no harm.
        EXPECT_NEAR(std::atof(density.c_str()), row.resolution, 0.01) << density;

        VhObjectPtr<VhPixMapPSD> back = ReadPsd(path);
        EXPECT_EQ(back->GetColorType(), row.type);
        EXPECT_EQ(back->GetFormat(), row.format);
        EXPECT_EQ(back->GetWidth(), row.width);
        EXPECT_TRUE(VhSamplesOf(*back) == VhSamplesOf(*image));
        EXPECT_NEAR(back->GetXResolution(), row.resolution, 0.01);
        // The resolution travels as an image resource, but 72 is expected to be left out, so such
        // a file comes back without resources.
        EXPECT_EQ(back->GetImageResources() == nullptr, row.resolution == 72);
    }
}

TEST(VhPixMapPSD, StripwiseWritingMatchesTheImage)
{
    const fs::path folder = VhTestFolder();
    VhObjectPtr<VhPixMapPSD> image = PixMapPSDPatternImage(VhDeviceColorType(5), VhPixMapFormat8);
    // Five channels do not tell by themselves what the first four are, so the mode is set before
    // the file is opened for writing.
    image->SetColorMode(4);
    const fs::path path = folder / "strips.psd";
    image->OpenWrite(VhSpecOf(path));
    // Seven rows in steps of three give strips at 0, 3 and 6 with 3, 3 and 1 rows.
    for (int32_t r = 0; r < kPixMapPSDHeight; r += 3)
    {
        const int32_t count = std::min(3, kPixMapPSDHeight - r);
        const uint8_t* rows =
            image->LockRange(image->GetRowOffset(r), image->GetRowBytes() * uint64_t(count));
        // The rows are copied out so that the lock can end before WriteRows runs, and so that it
        // gets a buffer separate from the image.
        std::vector<uint8_t> copy(rows, rows + image->GetRowBytes() * uint64_t(count));
        image->UnlockData();
        image->WriteRows(copy.data(), r, count, true);
    }
    // The file is complete after this call, so reading it back has to wait until here.
    image->CloseWrite();
    VhObjectPtr<VhPixMapPSD> back = ReadPsd(path);
    EXPECT_EQ(back->GetColorMode(), 4);
    // The fifth channel must survive together with the mode; either one alone would not describe
    // the image.
    EXPECT_EQ(back->GetColorType(), VhDeviceColorType(5));
    EXPECT_EQ(VhSamplesOf(*back), VhSamplesOf(*image));
    // ImageMagick sees CMYK and one extra channel.
    EXPECT_EQ(MagickRaw(path, "cmyk").size(), size_t(kPixMapPSDWidth) * kPixMapPSDHeight * 4);
}

TEST(VhPixMapPSD, RefusesBrokenDocuments)
{
    const fs::path folder = VhTestFolder();
    const std::string pixels(size_t(kPixMapPSDWidth) * kPixMapPSDHeight * 3, 'x');
    // Ends just before the compression field, so each row of the table can add its own field and
    // data.
    const std::string rgb = Header("8BPS", 1, 3, kPixMapPSDHeight, kPixMapPSDWidth, 8, 3);
    // In run-length coding a count byte of 1 announces two plain bytes, so the row can give at
    // most two of its four samples. The literal is split because 01ab would otherwise be read as
    // one long hex number.
    std::string packed = Header("8BPS", 1, 1, 1, 4, 8, 1) + Be16(1) + Be16(2) +
                         "\x01"
                         "ab";
    struct Row
    {
        const char* name;
        std::string bytes;
        int32_t code;
    };
    // Two kinds of refusal are told apart. VhFormatErr stands for contradictory, out-of-range or
    // truncated data, such as a row table with 1 of 21 entries or 263 of 273 sample bytes.
    // VhUndefProc stands for valid documents of a kind that is not handled: bitmap, duotone, depth
    // 1 and zip. The first row is a good file, which shows that the shared header is not what
    // makes the others fail.
    const Row rows[] = {
        {"good raw", rgb + Be16(0) + pixels, 0},
        {"signature",
         Header("8BPX", 1, 3, kPixMapPSDHeight, kPixMapPSDWidth, 8, 3) + Be16(0) + pixels,
         VhFormatErr},
        {"version 3",
         Header("8BPS", 3, 3, kPixMapPSDHeight, kPixMapPSDWidth, 8, 3) + Be16(0) + pixels,
         VhFormatErr},
        {"no channels", Header("8BPS", 1, 0, kPixMapPSDHeight, kPixMapPSDWidth, 8, 3) + Be16(0),
         VhFormatErr},
        {"57 channels", Header("8BPS", 1, 57, kPixMapPSDHeight, kPixMapPSDWidth, 8, 7) + Be16(0),
         VhFormatErr},
        {"30001 wide PSD", Header("8BPS", 1, 3, 1, 30001, 8, 3) + Be16(1), VhFormatErr},
        {"zero high", Header("8BPS", 1, 3, 0, kPixMapPSDWidth, 8, 3) + Be16(0), VhFormatErr},
        {"depth 1", Header("8BPS", 1, 1, kPixMapPSDHeight, kPixMapPSDWidth, 1, 0) + Be16(0),
         VhUndefProc},
        {"bitmap", Header("8BPS", 1, 1, kPixMapPSDHeight, kPixMapPSDWidth, 8, 0) + Be16(0),
         VhUndefProc},
        {"duotone", Header("8BPS", 1, 1, kPixMapPSDHeight, kPixMapPSDWidth, 8, 8) + Be16(0),
         VhUndefProc},
        {"RGB of two channels",
         Header("8BPS", 1, 2, kPixMapPSDHeight, kPixMapPSDWidth, 8, 3) + Be16(0), VhFormatErr},
        {"raw data cut", rgb + Be16(0) + pixels.substr(10), VhFormatErr},
        {"row table cut", rgb + Be16(1) + Be16(3), VhFormatErr},
        {"row beyond the file", Header("8BPS", 1, 1, 1, 4, 8, 1) + Be16(1) + Be16(40) + "ab",
         VhFormatErr},
        {"row decodes short", packed, VhFormatErr},
        {"zip", rgb + Be16(2) + pixels, VhUndefProc},
        {"resources beyond the file", rgb.substr(0, 30) + Be32(1000), VhFormatErr},
        {"cut in the header", rgb.substr(0, 12), VhFormatErr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path path = folder / "bad.psd";
        VhWriteTestFile(path, row.bytes);
        // Declared outside the lambda, unlike in ReadPsd, because the image has to be examined
        // after its read has failed.
        VhObjectPtr<VhPixMapPSD> image(new VhPixMapPSD, true);
        const VhError error = VhErrorOf([&] { image->Read(VhSpecOf(path), nullptr); });
        EXPECT_EQ(error.GetCode(), row.code) << error.GetText();
        if (row.code != 0)
        {
            // A refused file must not leave a partly filled store behind.
            EXPECT_EQ(image->GetData(), nullptr);
        }
    }
}

TEST(VhPixMapPSD, ProfileAndResourcesTravel)
{
    const fs::path folder = VhTestFolder();
    VhObjectPtr<VhPixMapPSD> image = PixMapPSDPatternImage(VhColorTypeRGB, VhPixMapFormat8);
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(VhSpecOf("/usr/share/color/icc/sRGB.icc"), VhICCReadAll);
    image->SetProfile(profile.Get(), false);
    const fs::path path = folder / "profile.psd";
    image->Write(VhSpecOf(path), nullptr);
    // Writing places the profile among the image's own resources, where a caller can find it
    // afterwards.
    EXPECT_GE(image->GetImageResources()->FindResource(VhPSICCProfile), 0);
    const std::string description = "exiftool -s3 -ProfileDescription ";
    // Both outputs come from the same tool, so the check does not depend on the wording of the
    // description.
    EXPECT_EQ(VhRunCommand(description + VhQuoted(path)).output,
              VhRunCommand(description + "/usr/share/color/icc/sRGB.icc").output);
    VhObjectPtr<VhPixMapPSD> back = ReadPsd(path);
    ASSERT_NE(back->GetProfile(false), nullptr);
    EXPECT_EQ(back->GetProfile(false)->GetHeader().colorSpace, profile->GetHeader().colorSpace);
}

TEST(VhPixMapPSD, FailedWriteKeepsTheOldFile)
{
    const fs::path folder = VhTestFolder();
    const fs::path path = folder / "old.psd";
    VhWriteTestFile(path, "old content");
    VhObjectPtr<VhPixMapPSD> image = PixMapPSDPatternImage(VhColorTypeRGB, VhPixMapFormat8);
    // Ten bytes stand in for the 273 that the size calls for, so the write fails once the samples
    // run out.
    image->SetData(image->NewStore(10, 0), true, VhPixMapFormat8);
    EXPECT_NE(VhErrorCodeOf([&] { image->Write(VhSpecOf(path), nullptr); }), 0);
    EXPECT_EQ(VhReadTestFile(path), "old content");
    // The old file is the one entry left in the folder, so the failed write has removed whatever
    // it had begun.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    VhObjectPtr<VhPixMapPSD> xyz(new VhPixMapPSD, true);
    xyz->Create(2, 2, VhColorTypeXYZ, VhPixMapFormat8, 0, 0);
    // This image is refused for its colour type, not for missing samples, and the old file must
    // survive that as well.
    EXPECT_EQ(VhErrorCodeOf([&] { xyz->Write(VhSpecOf(path), nullptr); }), VhUndefProc);
    EXPECT_EQ(VhReadTestFile(path), "old content");
}

TEST(VhPixMapPSD, MadeForPhotoshopFilesOnceRegistered)
{
    const fs::path folder = VhTestFolder();
    VhObjectPtr<VhPixMapPSD> image = PixMapPSDPatternImage(VhColorTypeGray, VhPixMapFormat8);
    image->Write(VhSpecOf(folder / "a.psd"), nullptr);
    // Until this call the class is unknown to CreateForFile, while the direct Write above works
    // without it.
    VhPixMapPSDRegister(VhModuleMgrRegisterCallback);
    VhPixMap* made = VhPixMap::CreateForFile(VhSpecOf(folder / "a.psd"));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->ClassName(), "VhPixMapPSD");
    // The plain pointer carries a reference that no smart pointer will release.
    made->Release();
    // The registry outlives the test, so the entry is taken out again under its registered name.
    VhModuleMgr::GetInstance()->Unregister("PixMapPSD");
}

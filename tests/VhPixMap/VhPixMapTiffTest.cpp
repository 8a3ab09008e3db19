/*
 * Checks the TIFF image class against other programs as well as against itself. Most images carry
 * a pattern whose samples are computed from position, channel and depth, so an expected value can
 * be worked out anywhere without a reference file. Files from ImageMagick, tiffcp and a Python
 * script are read and compared with that pattern; files the class writes are inspected with
 * tiffinfo, tiffdump, convert and exiftool and then read back. Reading and writing by strips needs
 * OpenRead or OpenWrite first, and is held against Read and Write of the whole image. The command
 * line tools must be installed for the tests to pass.
 */
#include "VhPixMapTiff.h"

#include "VhBuffer.h"
#include "VhColors.h"
#include "VhGlobalData.h"
#include "VhImageFileTestTools.h"
#include "VhModuleMgr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Seven rows divide evenly by neither 2 nor 3, so files with two or three rows a strip end in a
// shorter strip. Convert spells the size out as 13x7, and has to change together with these two
// numbers.
constexpr int32_t kPixMapTiffWidth = 13;
constexpr int32_t kPixMapTiffHeight = 7;

using Expected = std::function<uint32_t(int32_t x, int32_t y, int32_t c, int32_t bits)>;

// The sample comes through unchanged. The functions here share one signature so that a table row
// can name the one that fits.
uint32_t Plain(int32_t x, int32_t y, int32_t c, int32_t bits)
{
    return VhPatternSample(x, y, c, bits);
}

// The engine's gray runs the other way from a MinIsBlack file, so an 8-bit sample of 10 is
// expected as 245.
uint32_t Complemented(int32_t x, int32_t y, int32_t c, int32_t bits)
{
    return (bits == 16 ? 65535u : 255u) - VhPatternSample(x, y, c, bits);
}

// Signed a and b of CIELab become the engine's offset encoding.
uint32_t LabShifted(int32_t x, int32_t y, int32_t c, int32_t bits)
{
    const uint32_t v = VhPatternSample(x, y, c, bits);
    if (c == 0) return v;
    // Adding half the range modulo the range turns two's complement into an offset: the byte 0
    // becomes 128, and 255, which means -1, becomes 127. Doing it twice gives the first value
    // back, so the same step serves for reading and writing.
    return bits == 16 ? (v + 0x8000u) % 65536u : (v + 128u) % 256u;
}

// Inks from the fifth on are stored the other way round.
uint32_t InksFromFifthComplemented(int32_t x, int32_t y, int32_t c, int32_t bits)
{
    // The channel index counts from 0, so index 4 is the fifth ink. With six inks the first four
    // pass as they are and the last two are inverted.
    return c >= 4 ? Complemented(x, y, c, bits) : Plain(x, y, c, bits);
}

// The raw pattern files ImageMagick reads, and the hand-laid TIFFs of the committed writer.
fs::path MakeSources()
{
    const fs::path folder = VhTestFolder();
    VhWriteTestFile(folder / "g8.raw", VhPatternRaw(kPixMapTiffWidth, kPixMapTiffHeight, 1, 8));
    VhWriteTestFile(folder / "g16.raw", VhPatternRaw(kPixMapTiffWidth, kPixMapTiffHeight, 1, 16));
    VhWriteTestFile(folder / "rgb8.raw", VhPatternRaw(kPixMapTiffWidth, kPixMapTiffHeight, 3, 8));
    VhWriteTestFile(folder / "rgb16.raw", VhPatternRaw(kPixMapTiffWidth, kPixMapTiffHeight, 3, 16));
    // This file and the next hold the same bytes. They differ in the meaning the convert command
    // gives them, alpha or black for the fourth sample.
    VhWriteTestFile(folder / "rgba8.raw", VhPatternRaw(kPixMapTiffWidth, kPixMapTiffHeight, 4, 8));
    VhWriteTestFile(folder / "cmyk8.raw", VhPatternRaw(kPixMapTiffWidth, kPixMapTiffHeight, 4, 8));
    const std::string writer = std::string(VH_TEST_DATA_DIR) + "/pixmap/make_tiffs.py";
    // An EXPECT, because the fatal ASSERT macros need a function that returns void. If the script
    // fails, the tests go on and fail later at the files they cannot open.
    EXPECT_EQ(VhRunCommand("python3 " + VhQuoted(writer) + " " + VhQuoted(folder)).status, 0);
    return folder;
}

// Builds the shell command without running it. Raw files have no header, so size, depth and byte
// order are given as options, high byte first for 16 bits. The leading cd lets the file names stay
// bare, also in a tiffcp command appended with &&.
std::string Convert(const fs::path& folder, const std::string& input, int32_t bits,
                    const std::string& options, const std::string& output)
{
    return "cd " + VhQuoted(folder) + " && convert -size 13x7 -depth " + std::to_string(bits) +
           " -endian MSB " + input + " " + options + " " + output;
}

// An error in Read leaves through this function, so callers that expect one wrap the call in
// VhErrorOf or VhErrorCodeOf.
VhObjectPtr<VhPixMapTiff> ReadTiff(const fs::path& path)
{
    VhObjectPtr<VhPixMapTiff> image(new VhPixMapTiff, true);
    image->Read(VhSpecOf(path), nullptr);
    return image;
}

void ExpectPattern(VhPixMap& image, const Expected& expected, int32_t channels, int32_t bits)
{
    const std::vector<uint32_t> samples = VhSamplesOf(image);
    // Guards the indexing below. A failed ASSERT ends this helper but not the test that called it.
    ASSERT_EQ(samples.size(), size_t(kPixMapTiffWidth) * kPixMapTiffHeight * size_t(channels));
    int32_t wrong = 0;
    for (int32_t y = 0; y < kPixMapTiffHeight; ++y)
        for (int32_t x = 0; x < kPixMapTiffWidth; ++x)
            for (int32_t c = 0; c < channels; ++c)
            {
                const uint32_t want = expected(x, y, c, bits);
                // Samples lie row by row with the channels of a pixel side by side: for three
                // channels, channel 1 of pixel (2, 1) is at (1 * 13 + 2) * 3 + 1 = 46.
                const uint32_t got =
                    samples[(size_t(y) * kPixMapTiffWidth + size_t(x)) * channels + c];
                // Names the first three wrong samples and stays quiet about the rest, so a wholly
                // wrong image does not flood the log.
                if (got != want && ++wrong <= 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << ": " << got
                                  << " instead of " << want;
            }
}

VhObjectPtr<VhICCProfile> RealProfile(const char* name)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(VhSpecOf(fs::path("/usr/share/color/icc") / name), VhICCReadAll);
    return profile;
}

// Serialises the profile so that it can be compared with bytes exiftool extracts or with another
// profile object. The size is passed explicitly because a profile contains zero bytes.
std::string PixMapTiffProfileBytes(VhICCProfile& profile)
{
    VhObjectPtr<VhBuffer> buffer(new VhBuffer, true);
    profile.Write(*buffer, 0, false);
    return buffer->ToString().CStr()
               ? std::string(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetSize())
               : std::string();
}

// The engine's side of the comparison: an image in a plain format filled with the pattern, without
// going through a file.
VhObjectPtr<VhPixMapTiff> PixMapTiffPatternImage(VhColorType type, int32_t format)
{
    VhObjectPtr<VhPixMapTiff> image(new VhPixMapTiff, true);
    image->Create(kPixMapTiffWidth, kPixMapTiffHeight, type, format, 0, 0);
    VhFillPattern(*image);
    return image;
}
} // namespace

// Each row makes a file with a known encoding, reads it and checks type, depth, size, resolution,
// compression and samples. The expected function describes what reading must do to the samples,
// such as inverting MinIsBlack gray or shifting a and b of CIELab.
TEST(VhPixMapTiff, ReadsFilesOfOtherWriters)
{
    const fs::path folder = MakeSources();
    struct Row
    {
        const char* name;
        std::string command;
        const char* file;
        VhColorType type;
        int32_t bits;
        Expected expected;
        // In pixels per inch, whatever unit the file uses: 100 per centimetre is expected as 254.
        double resolution;
        // The number the TIFF tag holds: 1 for none, 5 for LZW, 8 for ZIP and 32773 for PackBits.
        int32_t compression;
        // Without an expected pattern ImageMagick's reading of the file is the oracle.
        const char* magickRaw = nullptr;
    };
    const std::string inch = "-units PixelsPerInch -density 300";
    // The rows with alpha expect plain RGB, so the fourth sample of each pixel has to be skipped
    // and not taken for colour. Where the command is "true" the shell does nothing, since
    // MakeSources has already made the file.
    const Row rows[] = {
        {"gray 8 MinIsBlack", Convert(folder, "gray:g8.raw", 8, inch + " -compress none", "a.tif"),
         "a.tif", VhColorTypeGray, 8, Complemented, 300, 1},
        {"gray 16 MinIsBlack ZIP",
         Convert(folder, "gray:g16.raw", 16, inch + " -compress zip", "b.tif"), "b.tif",
         VhColorTypeGray, 16, Complemented, 300, 8},
        {"gray 16 MinIsWhite",
         Convert(folder, "gray:g16.raw", 16,
                 inch + " -define quantum:polarity=min-is-white -compress lzw", "c.tif"),
         "c.tif", VhColorTypeGray, 16, Plain, 300, 5},
        {"gray 8 MinIsWhite",
         Convert(folder, "gray:g8.raw", 8,
                 inch + " -define quantum:polarity=min-is-white -compress none", "c8.tif"),
         "c8.tif", VhColorTypeGray, 8, Plain, 300, 1},
        {"RGB 8 LZW in centimetres",
         Convert(folder, "rgb:rgb8.raw", 8, "-units PixelsPerCentimeter -density 100 -compress lzw",
                 "d.tif"),
         "d.tif", VhColorTypeRGB, 8, Plain, 254, 5},
        {"RGB 16 PackBits", Convert(folder, "rgb:rgb16.raw", 16, inch + " -compress RLE", "e.tif"),
         "e.tif", VhColorTypeRGB, 16, Plain, 300, 32773},
        {"RGB with alpha", Convert(folder, "rgba:rgba8.raw", 8, inch + " -compress none", "f.tif"),
         "f.tif", VhColorTypeRGB, 8, Plain, 300, 1},
        {"RGB with alpha, LZW, three rows a strip",
         Convert(folder, "rgba:rgba8.raw", 8, inch + " -compress none", "f0.tif") +
             " && tiffcp -c lzw -r 3 f0.tif f2.tif",
         "f2.tif", VhColorTypeRGB, 8, Plain, 300, 5},
        {"CMYK LZW", Convert(folder, "cmyk:cmyk8.raw", 8, inch + " -compress lzw", "g.tif"),
         "g.tif", VhColorTypeCMYK, 8, Plain, 300, 5},
        {"palette",
         Convert(folder, "rgb:rgb8.raw", 8, inch + " -type Palette -compress none", "h.tif"),
         "h.tif", VhColorTypeRGB, 8, nullptr, 300, 1, "rgb"},
        {"tiffcp ZIP, three rows a strip",
         Convert(folder, "rgb:rgb8.raw", 8, inch + " -compress none", "i0.tif") +
             " && tiffcp -c zip -r 3 i0.tif i.tif",
         "i.tif", VhColorTypeRGB, 8, Plain, 300, 8},
        {"tiffcp PackBits CMYK, one row a strip",
         Convert(folder, "cmyk:cmyk8.raw", 8, inch + " -compress none", "j0.tif") +
             " && tiffcp -c packbits -r 1 j0.tif j.tif",
         "j.tif", VhColorTypeCMYK, 8, Plain, 300, 32773},
        {"six inks", "true", "inks6.tif", VhDeviceColorType(6), 8, InksFromFifthComplemented, 300,
         1},
        {"CIELab 8", "true", "lab8.tif", VhColorTypeLab, 8, LabShifted, 300, 1},
        {"CIELab 16", "true", "lab16.tif", VhColorTypeLab, 16, LabShifted, 300, 1},
        {"ICCLab 8 taken as it stands", "true", "icclab8.tif", VhColorTypeLab, 8, Plain, 300, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(VhRunCommand(row.command).status, 0) << row.command;
        VhObjectPtr<VhPixMapTiff> image;
        // The image is declared outside the lambda so that it is still there after the error has
        // been caught.
        const VhError error = VhErrorOf([&] { image = ReadTiff(folder / row.file); });
        ASSERT_EQ(error.GetCode(), 0) << error.GetText();
        EXPECT_EQ(image->GetColorType(), row.type);
        EXPECT_EQ(image->GetFormat(), row.bits == 16 ? VhPixMapFormat16 : VhPixMapFormat8);
        EXPECT_EQ(image->GetWidth(), kPixMapTiffWidth);
        EXPECT_EQ(image->GetHeight(), kPixMapTiffHeight);
        // The tolerance leaves room for resolutions that are stored as fractions or converted from
        // centimetres.
        EXPECT_NEAR(image->GetXResolution(), row.resolution, 1e-3);
        EXPECT_NEAR(image->GetYResolution(), row.resolution, 1e-3);
        EXPECT_EQ(image->GetCompression(), row.compression);
        if (row.expected)
        {
            ExpectPattern(*image, row.expected, image->GetChannelCount(), row.bits);
            continue;
        }
        // Reducing an image to a palette may change its colours, so the pattern does not say what
        // to expect. ImageMagick expands the same file to 8-bit samples, and the engine has to
        // agree with it.
        const VhCommandResult raw = VhRunCommand("convert " + VhQuoted(folder / row.file) +
                                                 " -depth 8 " + row.magickRaw + ":-");
        const std::vector<uint32_t> samples = VhSamplesOf(*image);
        ASSERT_EQ(raw.output.size(), samples.size());
        // The output is a string of char, which may be signed; without the cast a sample of 200
        // could compare as -56.
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(samples[i], uint8_t(raw.output[i])) << "sample " << i;
    }
}

// The image says it can stream only between OpenRead and CloseRead. A second CloseRead has nothing
// to close and raises VhPtrInvalid.
TEST(VhPixMapTiff, InkNamesAndStreamingFlag)
{
    const fs::path folder = MakeSources();
    VhObjectPtr<VhPixMapTiff> image(new VhPixMapTiff, true);
    image->OpenRead(VhSpecOf(folder / "inks6.tif"));
    EXPECT_TRUE(image->GetInfo().GetBool("SupportsStreaming", false));
    const VhRefArray<VhString>& names = image->GetInkNames();
    ASSERT_EQ(names.GetCount(), 6);
    EXPECT_STREQ(names.GetAt(0).CStr(), "Cyan");
    EXPECT_STREQ(names.GetAt(5).CStr(), "Green");
    image->CloseRead();
    // The default passed is the opposite of the expected value, here and in the check after
    // OpenRead, so an absent entry cannot pass for the right answer.
    EXPECT_FALSE(image->GetInfo().GetBool("SupportsStreaming", true));
    EXPECT_EQ(VhErrorCodeOf([&] { image->CloseRead(); }), VhPtrInvalid);
}

// Sorts refusals into three codes: VhWrongDataType for a proper TIFF with an unsupported layout,
// VhIOErr for content that cannot be read as it claims, and VhFileNotOpen for a file that is not
// there.
TEST(VhPixMapTiff, RefusesWhatItCannotRead)
{
    const fs::path folder = MakeSources();
    VhWriteTestFile(folder / "text.tif", "this is no TIFF file at all");
    // Cutting a good file to 300 bytes leaves its beginning intact, so the error has to come up
    // while the strips are read.
    VhWriteTestFile(folder / "cut.tif", VhReadTestFile(folder / "lab8.tif").substr(0, 300));
    fs::copy_file(fs::path(VH_TEST_DATA_DIR) / "pixmap" / "many-extra-samples.tif",
                  folder / "many.tif", fs::copy_options::overwrite_existing);
    struct Row
    {
        const char* name;
        const char* file;
        int32_t code;
    };
    const Row rows[] = {
        {"YCbCr", "ycbcr.tif", VhWrongDataType},
        {"separate planes", "planar.tif", VhWrongDataType},
        {"16-bit palette", "palette16.tif", VhWrongDataType},
        {"not a TIFF", "text.tif", VhIOErr},
        {"missing", "missing.tif", VhFileNotOpen},
        {"strips cut off", "cut.tif", VhIOErr},
        // Read a scan line at a time, never a whole strip of the samples it drops.
        {"65535 samples a pixel", "many.tif", VhIOErr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhPixMapTiff> image(new VhPixMapTiff, true);
        const VhError error = VhErrorOf([&] { image->Read(VhSpecOf(folder / row.file), nullptr); });
        EXPECT_EQ(error.GetCode(), row.code) << error.GetText();
        // After a failed read the image is empty again, even when the failure came after the size
        // was known. Callers never see a half-filled store.
        EXPECT_EQ(image->GetData(), nullptr);
        EXPECT_EQ(image->GetWidth(), 0);
    }
}

// Writes one image for each row and then asks other programs what is in the file, before the class
// reads it back. A mistake made alike in writing and reading would pass the read-back alone.
TEST(VhPixMapTiff, WrittenFilesPassLibtiffAndImageMagick)
{
    const fs::path folder = VhTestFolder();
    struct Row
    {
        const char* name;
        VhColorType type;
        int32_t format;
        int32_t compression;
        const char* magickRaw;
        // The samples ImageMagick is expected to report. Gray is written as min-is-white, and
        // ImageMagick turns it round, so the row expects the complement of what the engine holds.
        Expected fileSamples;
        const char* photometric;
    };
    const Row rows[] = {
        {"gray 8", VhColorTypeGray, VhPixMapFormat8, 5, "gray", Complemented, "min-is-white"},
        {"RGB 16", VhColorTypeRGB, VhPixMapFormat16, 5, "rgb", Plain, "RGB color"},
        {"CMYK 8 with the setting of a ZIP file", VhColorTypeCMYK, VhPixMapFormat8, 8, "cmyk",
         Plain, "separated"},
        {"Lab 8", VhColorTypeLab, VhPixMapFormat8, 5, nullptr, Plain, "CIE L*a*b*"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhPixMapTiff> image = PixMapTiffPatternImage(row.type, row.format);
        // Asking for a compression is no promise: the CMYK row asks for 8, and the file must not
        // come out as LZW, while the rows asking for 5 must.
        image->SetCompression(row.compression);
        // A resolution of 0 is not written as such. The file gets 72 pixels per inch, as both
        // tiffinfo and the read-back have to show.
        image->SetXResolution(0);
        image->SetYResolution(0);
        const std::vector<uint32_t> before = VhSamplesOf(*image);
        const fs::path path = folder / "out.tif";
        image->Write(VhSpecOf(path), nullptr);
        // Writing must leave the image as it was, in format and in samples, although Lab for one
        // is encoded differently in the file.
        EXPECT_EQ(image->GetFormat(), row.format);
        EXPECT_EQ(VhSamplesOf(*image), before);

        // With -D tiffinfo reads the image data too, so a strip libtiff cannot decode shows up and
        // not just a bad tag.
        const VhCommandResult info = VhRunCommand("tiffinfo -D " + VhQuoted(path), true);
        EXPECT_EQ(info.status, 0);
        EXPECT_EQ(info.output.find("Warning"), std::string::npos) << info.output;
        EXPECT_NE(info.output.find(row.photometric), std::string::npos) << info.output;
        EXPECT_NE(info.output.find("Resolution: 72, 72 pixels/inch"), std::string::npos);
        EXPECT_EQ(info.output.find("LZW") != std::string::npos, row.compression == 5);
        const VhCommandResult dump = VhRunCommand("tiffdump " + VhQuoted(path));
        EXPECT_EQ(dump.output.find("Compression (259) SHORT (3) 1<5>") != std::string::npos,
                  row.compression == 5);
        // The Lab row has no raw format to ask ImageMagick for; its samples are checked by reading
        // the file back.
        if (row.magickRaw)
        {
            const int32_t bits = row.format == VhPixMapFormat16 ? 16 : 8;
            const VhCommandResult raw =
                VhRunCommand("convert " + VhQuoted(path) + " -depth " + std::to_string(bits) +
                             " -endian MSB " + row.magickRaw + ":-");
            std::string expected;
            const int32_t channels = image->GetChannelCount();
            for (int32_t y = 0; y < kPixMapTiffHeight; ++y)
                for (int32_t x = 0; x < kPixMapTiffWidth; ++x)
                    for (int32_t c = 0; c < channels; ++c)
                    {
                        const uint32_t v = row.fileSamples(x, y, c, bits);
                        // Puts the high byte first to match -endian MSB, so 0x1234 is appended as
                        // 12 34. For 8 bits the low byte alone is added.
                        if (bits == 16) expected += char(v >> 8);
                        expected += char(v & 0xFF);
                    }
            EXPECT_EQ(raw.output, expected);
        }
        VhObjectPtr<VhPixMapTiff> back = ReadTiff(path);
        EXPECT_EQ(back->GetColorType(), row.type);
        EXPECT_EQ(VhSamplesOf(*back), before);
        EXPECT_EQ(back->GetXResolution(), 72);
    }
}

// The inversion of the last two inks happens once on writing and once on reading, so the samples
// must come back unchanged. Photometric 5 is the TIFF value for separated inks.
TEST(VhPixMapTiff, SixInksWriteAndReadBack)
{
    const fs::path folder = VhTestFolder();
    VhObjectPtr<VhPixMapTiff> image = PixMapTiffPatternImage(VhDeviceColorType(6), VhPixMapFormat8);
    const std::vector<uint32_t> before = VhSamplesOf(*image);
    image->Write(VhSpecOf(folder / "inks.tif"), nullptr);
    VhObjectPtr<VhPixMapTiff> back = ReadTiff(folder / "inks.tif");
    EXPECT_EQ(back->GetPhotometric(), 5);
    EXPECT_EQ(back->GetColorType(), VhDeviceColorType(6));
    EXPECT_EQ(VhSamplesOf(*back), before);
}

// Sets the same facts in two places on purpose, to see which one ends up in the file: the profile
// and the resolution of the image win over those in its Photoshop resources.
TEST(VhPixMapTiff, ProfileResourcesAndPropertiesTravel)
{
    const fs::path folder = VhTestFolder();
    VhObjectPtr<VhPixMapTiff> image = PixMapTiffPatternImage(VhColorTypeRGB, VhPixMapFormat8);
    VhObjectPtr<VhICCProfile> profile = RealProfile("sRGB.icc");
    image->SetProfile(profile.Get(), false);
    VhObjectPtr<VhPhotoShopImageResource> resources(new VhPhotoShopImageResource, true);
    // Plants a profile resource of four bytes. The written file must not carry it, since the real
    // profile travels in a tag of its own and two of them could contradict each other.
    resources->SetResourceData(resources->AddResource(VhPSICCProfile, ""), 4, "abcd");
    // Differs from the 300 set on the image below. Reading back must give 300 from the resources
    // too.
    resources->SetResolution(150, 150);
    image->SetImageResources(resources.Get(), false);
    image->SetXResolution(300);
    image->SetYResolution(300);
    image->SetProperty("Artist", VhNamedProperty(VhString("Ada")));
    // Passing true hands the new buffer over to the property, so nothing has to be released here.
    image->SetProperty("XMP", VhNamedProperty(new VhBuffer("<x:xmpmeta/>", 12), true));
    const fs::path path = folder / "profile.tif";
    image->Write(VhSpecOf(path), nullptr);

    const VhCommandResult icc = VhRunCommand("exiftool -icc_profile -b " + VhQuoted(path));
    EXPECT_EQ(icc.output, PixMapTiffProfileBytes(*profile));
    const VhCommandResult artist = VhRunCommand("exiftool -s3 -Artist " + VhQuoted(path));
    EXPECT_EQ(artist.output, "Ada\n");

    VhObjectPtr<VhPixMapTiff> back = ReadTiff(path);
    ASSERT_NE(back->GetProfile(false), nullptr);
    EXPECT_EQ(PixMapTiffProfileBytes(*back->GetProfile(false)), PixMapTiffProfileBytes(*profile));
    ASSERT_NE(back->GetImageResources(), nullptr);
    EXPECT_EQ(back->GetImageResources()->FindResource(VhPSICCProfile), -1);
    double horizontal = 0;
    double vertical = 0;
    ASSERT_TRUE(back->GetImageResources()->GetResolution(horizontal, vertical));
    EXPECT_NEAR(horizontal, 300, 0.01);
    EXPECT_STREQ(back->GetProperty("Artist").text.CStr(), "Ada");
    const VhNamedProperty xmp = back->GetProperty("XMP");
    // Kind 2 marks a property that holds a data object and not text. The check has to stop the
    // test here, because the next statement uses that object.
    ASSERT_EQ(xmp.kind, 2);
    EXPECT_STREQ(static_cast<VhBuffer*>(xmp.data->CastTo("VhBuffer"))->ToString().CStr(),
                 "<x:xmpmeta/>");
}

// Reads a file strip by strip into a file store and compares it with the same file read in one go.
// With two rows a strip the loop starts at rows 0, 2, 4 and 6, and the last strip has one row.
TEST(VhPixMapTiff, StripwiseRowsIntoFileStoreEqualRead)
{
    const fs::path folder = MakeSources();
    ASSERT_EQ(VhRunCommand(Convert(folder, "rgb:rgb16.raw", 16, "-compress none", "s0.tif") +
                           " && tiffcp -c lzw -r 2 s0.tif s.tif")
                  .status,
              0);
    VhObjectPtr<VhPixMapTiff> whole = ReadTiff(folder / "s.tif");
    VhObjectPtr<VhPixMapTiff> streamed(new VhPixMapTiff, true);
    streamed->OpenRead(VhSpecOf(folder / "s.tif"));
    ASSERT_TRUE(streamed->GetInfo().GetBool("SupportsStreaming", false));
    const int32_t rows = streamed->GetRowsPerStrip();
    EXPECT_EQ(rows, 2);
    VhObjectPtr<VhPixMapData> store(new VhPixMapDataFile, true);
    // 13 pixels of three 16-bit samples make 78 bytes a row, 546 for the image.
    const uint64_t rowBytes = uint64_t(kPixMapTiffWidth) * 3 * 2;
    store->Allocate(rowBytes * kPixMapTiffHeight, 0);
    for (int32_t r = 0; r < kPixMapTiffHeight; r += rows)
    {
        const int32_t count = std::min(rows, kPixMapTiffHeight - r);
        // Locks just the window of the current strip, and the loop unlocks it before moving on to
        // the next.
        uint8_t* data = store->LockWrite(rowBytes * uint64_t(r), rowBytes * uint64_t(count));
        streamed->ReadRows(data, r, count);
        store->Unlock();
    }
    // Row 1 lies inside a strip, and reading has to start where a strip starts. The buffer holds
    // more rows than are asked for, so the refusal is about the position and not about space.
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  {
                      std::vector<uint8_t> spare(rowBytes * 4);
                      streamed->ReadRows(spare.data(), 1, 2);
                  }),
              VhArgErr);
    streamed->CloseRead();
    std::vector<uint8_t> fromStore(rowBytes * kPixMapTiffHeight);
    store->ReadBytes(fromStore.data(), 0, fromStore.size());
    std::vector<uint8_t> fromRead(rowBytes * kPixMapTiffHeight);
    whole->GetData()->ReadBytes(fromRead.data(), 0, fromRead.size());
    EXPECT_EQ(fromStore, fromRead);
}

// An image of a size and colour type without a store is written by its strips alone, into the
// same file Write makes of the same pixels; the strips handed over keep their samples.
TEST(VhPixMapTiff, StripsWrittenWithoutAStoreMakeTheFileWriteMakes)
{
    // Each row takes another path through the encoding step, from samples written as they are to
    // inks that are complemented.
    struct StripWriteRow
    {
        const char* name;
        VhColorType type;
        int32_t format;
        int32_t compression;
    };
    const StripWriteRow rows[] = {
        {"RGB, 8 bits, LZW", VhColorTypeRGB, VhPixMapFormat8, 5},
        {"CMYK, 16 bits, uncompressed", VhColorTypeCMYK, VhPixMapFormat16, 1},
        {"grey, written white is zero", VhColorTypeGray, VhPixMapFormat8, 5},
        {"Lab, a and b shifted in the file", VhColorTypeLab, VhPixMapFormat16, 1},
        {"six inks, the last two complemented", VhDeviceColorType(6), VhPixMapFormat8, 5},
    };
    const fs::path folder = VhTestFolder();
    for (const StripWriteRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhPixMapTiff> whole = PixMapTiffPatternImage(row.type, row.format);
        whole->SetCompression(row.compression);
        const std::string pixels = PixelBytes(*whole);
        whole->Write(VhSpecOf(folder / "whole.tif"), nullptr);

        VhObjectPtr<VhPixMapTiff> strips(new VhPixMapTiff, true);
        // Gives size and format without a store, which is all OpenWrite needs. The pixels arrive
        // through WriteRows.
        strips->SetSize(kPixMapTiffWidth, kPixMapTiffHeight, row.type, row.format);
        strips->SetCompression(row.compression);
        strips->OpenWrite(VhSpecOf(folder / "strips.tif"));
        // Asked for after OpenWrite, because with no file open the call raises VhPtrInvalid.
        // Inside this block the name hides the table of rows.
        const int32_t rows = strips->GetRowsPerStrip();
        const uint64_t rowBytes = strips->GetRowBytes();
        // A copy of its own, so that the later comparison with the first string shows whether
        // WriteRows changed the samples it was given while encoding them.
        std::string handed = pixels;
        for (int32_t r = 0; r < kPixMapTiffHeight; r += rows)
            strips->WriteRows(reinterpret_cast<const uint8_t*>(handed.data()) + r * rowBytes, r,
                              std::min(rows, kPixMapTiffHeight - r), true);
        strips->CloseWrite();
        EXPECT_EQ(handed, pixels);
        // Comparing whole files works as long as the writer puts nothing in them that differs
        // between two runs, such as a time or the file's own name.
        EXPECT_EQ(VhReadTestFile(folder / "strips.tif"), VhReadTestFile(folder / "whole.tif"));
    }
    VhObjectPtr<VhPixMapTiff> empty(new VhPixMapTiff, true);
    // An image without pixels is refused before a file is created, so no empty file is left
    // behind.
    empty->SetSize(0, 0, VhColorTypeRGB, VhPixMapFormat8);
    EXPECT_EQ(VhErrorCodeOf([&] { empty->OpenWrite(VhSpecOf(folder / "empty.tif")); }),
              VhBufferError);
    EXPECT_FALSE(fs::exists(folder / "empty.tif"));
}

TEST(VhPixMapTiff, FailedWriteKeepsTheOldFile)
{
    const fs::path folder = VhTestFolder();
    const fs::path path = folder / "old.tif";
    VhWriteTestFile(path, "old content");
    VhObjectPtr<VhPixMapTiff> image = PixMapTiffPatternImage(VhColorTypeRGB, VhPixMapFormat8);
    // A store shorter than the image fails half-way through the strips.
    image->SetData(image->NewStore(10, 0), true, VhPixMapFormat8);
    // The image needs 13 * 7 * 3 = 273 bytes and the store has 10. Only the failure is checked,
    // not its code.
    EXPECT_NE(VhErrorCodeOf([&] { image->Write(VhSpecOf(path), nullptr); }), 0);
    EXPECT_EQ(VhReadTestFile(path), "old content");
    // The folder must hold the old file and nothing else, so a failed write has to remove whatever
    // it had begun.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    if (geteuid() == 0) return; // The superuser writes into read-only folders.
    VhObjectPtr<VhPixMapTiff> good = PixMapTiffPatternImage(VhColorTypeRGB, VhPixMapFormat8);
    // Forbids new entries in the folder, while the old file itself could still be opened for
    // writing. The expected failure thus shows that Write begins with a new file and leaves the
    // old one alone until the end.
    chmod(folder.c_str(), 0555);
    EXPECT_EQ(VhErrorCodeOf([&] { good->Write(VhSpecOf(path), nullptr); }), VhFileNotOpen);
    // Put back right after the call; otherwise nothing in the folder could be removed or replaced
    // any more.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(VhReadTestFile(path), "old content");
}

TEST(VhPixMapTiff, FormatsAndTables)
{
    VhObjectPtr<VhPixMapTiff> image = PixMapTiffPatternImage(VhColorTypeGray, VhPixMapFormat16);
    EXPECT_EQ(image->GetCompression(), 5);
    const std::vector<uint32_t> plain = VhSamplesOf(*image);
    image->ConvertFormat(VhPixMapFormatTiff16);
    EXPECT_EQ(image->GetFormat(), VhPixMapFormatTiff16);
    EXPECT_EQ(image->GetPhotometric(), 0);
    // Format 0 goes back to the plain format of the same depth, so 16-bit TIFF samples become
    // 16-bit plain ones and not 8-bit ones.
    image->ConvertFormat(0);
    EXPECT_EQ(image->GetFormat(), VhPixMapFormat16);
    EXPECT_EQ(VhSamplesOf(*image), plain);

    VhObjectPtr<VhPixMapTiff> lab = PixMapTiffPatternImage(VhColorTypeLab, VhPixMapFormat8);
    lab->ConvertFormat(VhPixMapFormatTiff8);
    const std::vector<uint32_t> encoded = VhSamplesOf(*lab);
    // Sample 1 is channel a of the first pixel. In the TIFF encoding it is shifted by 128, so a
    // pattern value of 10 would be stored as 138.
    EXPECT_EQ(encoded[1], (VhPatternSample(0, 0, 1, 8) + 128) % 256);
    EXPECT_EQ(lab->GetPhotometric(), 8);

    // The two functions are inverse for the known pairs, 700 with kind 1 and 34665 with kind 0,
    // and give -1 for anything else.
    EXPECT_EQ(VhPixMapTiff::TagToMetadataKind(700), 1);
    EXPECT_EQ(VhPixMapTiff::TagToMetadataKind(34665), 0);
    EXPECT_EQ(VhPixMapTiff::TagToMetadataKind(1), -1);
    EXPECT_EQ(VhPixMapTiff::MetadataKindToTag(0), 34665);
    EXPECT_EQ(VhPixMapTiff::MetadataKindToTag(1), 700);
    EXPECT_EQ(VhPixMapTiff::MetadataKindToTag(2), -1);
    // No file is open, and both strip calls say so with VhPtrInvalid. WriteRows does so even with
    // a null buffer.
    EXPECT_EQ(VhErrorCodeOf([&] { image->GetRowsPerStrip(); }), VhPtrInvalid);
    EXPECT_EQ(VhErrorCodeOf([&] { image->WriteRows(nullptr, 0, 1, false); }), VhPtrInvalid);
}

// Registration goes through a callback, and a null callback is allowed and does nothing. Once
// registered, the class is what CreateForFile makes for a TIFF file.
TEST(VhPixMapTiff, MadeForTiffFilesOnceRegistered)
{
    const fs::path folder = MakeSources();
    VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
    VhPixMapTiffRegister(nullptr);
    VhPixMap* image = VhPixMap::CreateForFile(VhSpecOf(folder / "lab8.tif"));
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->ClassName(), "VhPixMapTiff");
    image->Read(VhSpecOf(folder / "lab8.tif"), nullptr);
    EXPECT_EQ(image->GetColorType(), VhColorTypeLab);
    // CreateForFile returned a plain pointer with a reference the test owns. It has to be given
    // back while the class is still registered.
    image->Release();
    // Other tests in the same process may register this name themselves, or expect that no class
    // answers to it.
    VhModuleMgr::GetInstance()->Unregister("PixMapTiff");
}

// Reads a good and a damaged file at the same time on two threads. If errors were kept in one
// place for all images, the failure of one thread could turn up in the other, or get lost.
TEST(VhPixMapTiff, ErrorsStayWithTheImageThatMetThem)
{
    const fs::path folder = MakeSources();
    VhWriteTestFile(folder / "cut.tif", VhReadTestFile(folder / "lab8.tif").substr(0, 300));
    fs::copy_file(fs::path(VH_TEST_DATA_DIR) / "pixmap" / "many-extra-samples.tif",
                  folder / "many.tif", fs::copy_options::overwrite_existing);
    // Both threads count into atomics, and the counts are checked once the threads have ended.
    std::atomic<int32_t> goodFailures{0};
    std::atomic<int32_t> badSuccesses{0};
    std::thread good([&] {
        for (int i = 0; i < 40; ++i)
            if (VhErrorCodeOf([&] { ReadTiff(folder / "lab8.tif"); }) != 0) ++goodFailures;
    });
    std::thread bad([&] {
        for (int i = 0; i < 40; ++i)
            if (VhErrorCodeOf([&] { ReadTiff(folder / "cut.tif"); }) == 0) ++badSuccesses;
    });
    // The threads use local variables by reference, so both have to end before the counters are
    // read and before the function returns.
    good.join();
    bad.join();
    EXPECT_EQ(goodFailures, 0);
    EXPECT_EQ(badSuccesses, 0);
}

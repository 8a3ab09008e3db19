/*
 * Checks reading and writing of JPEG files against convert, cjpeg, exiftool, identify and compare.
 * Reading tests let a tool make the file and compare the loaded samples, resolution or profile
 * with that tool's view; writing tests let the tools inspect the result and then load it again
 * through ReadJpeg. The ICC helpers take a file apart into its profile markers or build such
 * markers, so that broken sequences can be spliced into a good file. Failures are checked by error
 * code, by the old file left in place and by what reaches stderr.
 */
#include "VhPixMapJpeg.h"

#include "VhBuffer.h"
#include "VhColors.h"
#include "VhDebug.h"
#include "VhGlobalData.h"
#include "VhImageFileTestTools.h"
#include "VhModuleMgr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace
{
// The convert commands below spell this size out as 13x7, so they must change together with these
// constants. Neither side is a multiple of 8, so the last JPEG blocks are partly filled.
constexpr int32_t kPixMapJpegWidth = 13;
constexpr int32_t kPixMapJpegHeight = 7;

// Errors from Read pass through to the caller; the failure tests rely on that and wrap this call
// in VhErrorCodeOf or VhErrorOf.
VhObjectPtr<VhPixMapJpeg> ReadJpeg(const fs::path& path)
{
    VhObjectPtr<VhPixMapJpeg> image(new VhPixMapJpeg, true);
    image->Read(VhSpecOf(path), nullptr);
    return image;
}

std::string PixMapJpegMakeRaw(const fs::path& folder, const char* name, int32_t channels)
{
    VhWriteTestFile(folder / name, VhPatternRaw(kPixMapJpegWidth, kPixMapJpegHeight, channels, 8));
    return VhQuoted(folder / name);
}

// Serialises the profile into memory, so that two profiles can be compared byte for byte with each
// other and with exiftool's extract.
std::string PixMapJpegProfileBytes(VhICCProfile& profile)
{
    VhObjectPtr<VhBuffer> buffer(new VhBuffer, true);
    profile.Write(*buffer, 0, false);
    return std::string(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetSize());
}

VhObjectPtr<VhICCProfile> ReadProfileFile(const char* path)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(VhSpecOf(path), VhICCReadAll);
    return profile;
}

// The APP2 ICC markers of a JPEG file as (sequence, count, payload length).
std::vector<std::array<uint32_t, 3>> IccMarkers(const std::string& file)
{
    std::vector<std::array<uint32_t, 3>> markers;
    // The first two bytes are the start-of-image marker, which has no length field.
    size_t at = 2;
    while (at + 4 <= file.size() && uint8_t(file[at]) == 0xFF)
    {
        const uint8_t code = uint8_t(file[at + 1]);
        // The length is stored high byte first and counts its own two bytes, but not the marker's
        // two.
        const size_t length = size_t(uint8_t(file[at + 2])) << 8 | uint8_t(file[at + 3]);
        // After the start of scan come compressed data instead of length-prefixed segments, so the
        // walk has to end there.
        if (code == 0xDA) break;
        // The 12-byte name, whose last byte is zero, begins at offset 4, which puts the sequence
        // number at 16 and the count at 17. Name, number and count are the 14 bytes subtracted
        // from the payload: a length of 65535 leaves 65519.
        if (code == 0xE2 && file.compare(at + 4, 11, "ICC_PROFILE") == 0)
            markers.push_back(
                {uint8_t(file[at + 16]), uint8_t(file[at + 17]), uint32_t(length - 2 - 14)});
        at += 2 + length;
    }
    return markers;
}

std::string IccMarker(int sequence, int count, const std::string& payload)
{
    // The explicit 12 keeps the zero byte that ends the identifier; number and count follow it as
    // one byte each.
    const std::string data =
        std::string("ICC_PROFILE\0", 12) + char(sequence) + char(count) + payload;
    // The length has 16 bits and includes itself, so a payload may have at most 65535 - 2 - 14 =
    // 65519 bytes.
    const size_t length = data.size() + 2;
    return std::string("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + data;
}
} // namespace

TEST(VhPixMapJpeg, ReadsImageMagickFilesInTheEnginesPolarity)
{
    const fs::path folder = VhTestFolder();
    struct Row
    {
        const char* name;
        std::string source;
        const char* raw;
        VhColorType type;
        bool complemented;
    };
    const Row rows[] = {
        {"gray", "gray:" + PixMapJpegMakeRaw(folder, "g.raw", 1), "gray", VhColorTypeGray, true},
        {"RGB", "rgb:" + PixMapJpegMakeRaw(folder, "rgb.raw", 3), "rgb", VhColorTypeRGB, false},
        {"Adobe CMYK", "cmyk:" + PixMapJpegMakeRaw(folder, "cmyk.raw", 4), "cmyk", VhColorTypeCMYK,
         false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path path = folder / "in.jpg";
        ASSERT_EQ(VhRunCommand("convert -size 13x7 -depth 8 " + row.source + " -quality 95 " +
                               VhQuoted(path))
                      .status,
                  0);
        // Expected values come from decoding the finished JPEG, not from the raw input, so the
        // loss from compression does not count as a difference.
        const std::string decoded =
            VhRunCommand("convert " + VhQuoted(path) + " -depth 8 " + row.raw + ":-").output;
        VhObjectPtr<VhPixMapJpeg> image = ReadJpeg(path);
        EXPECT_EQ(image->GetColorType(), row.type);
        EXPECT_EQ(image->GetFormat(), VhPixMapFormat8);
        const std::vector<uint32_t> samples = VhSamplesOf(*image);
        // The loop below indexes decoded with the sample count, so unequal lengths must stop the
        // test first.
        ASSERT_EQ(samples.size(), decoded.size());
        int32_t worst = 0;
        for (size_t i = 0; i < samples.size(); ++i)
        {
            // ImageMagick shows grey as light, the engine as ink.
            const int32_t want = row.complemented ? 255 - uint8_t(decoded[i]) : uint8_t(decoded[i]);
            worst = std::max(worst, std::abs(int32_t(samples[i]) - want));
        }
        // Two decoders may round differently, so one step of difference is accepted. For grey, a
        // decoded 200 stands for 55 parts of ink, and 54 to 56 would pass.
        EXPECT_LE(worst, 1);
    }
}

TEST(VhPixMapJpeg, WritesCmykWithJfifAndAdobeMarkersMatchingTheSource)
{
    const fs::path folder = VhTestFolder();
    constexpr int32_t width = 48;
    constexpr int32_t height = 40;
    VhObjectPtr<VhPixMapJpeg> image(new VhPixMapJpeg, true);
    image->Create(width, height, VhColorTypeCMYK, VhPixMapFormat8, 0, 0);
    std::string raw;
    for (int32_t y = 0; y < height; ++y)
    {
        uint8_t* row = image->LockRowForWrite(y);
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < 4; ++c)
            {
                // The largest value is 2 * 47 + 2 * 39 + 20 * 3 = 232, so no sample wraps around.
                // The gentle slope keeps compression loss low, which the PSNR limit below depends
                // on.
                const auto v = uint8_t(2 * x + 2 * y + 20 * c);
                row[x * 4 + c] = v;
                raw += char(v);
            }
        image->UnlockData();
    }
    VhWriteTestFile(folder / "source.cmyk", raw);
    // Taken before writing, to show that Write leaves the samples in memory unchanged whatever it
    // does to them for the file.
    const std::vector<uint32_t> before = VhSamplesOf(*image);
    const fs::path path = folder / "out.jpg";
    image->Write(VhSpecOf(path), nullptr);
    EXPECT_EQ(image->GetFormat(), VhPixMapFormat8);
    EXPECT_EQ(VhSamplesOf(*image), before);
    ASSERT_NE(image->GetImageResources(), nullptr);
    const int32_t flag = image->GetImageResources()->FindResource(VhPSCopyrightFlag);
    ASSERT_GE(flag, 0);
    EXPECT_EQ(image->GetImageResources()->GetResourceData(flag)[0], 1);

    const VhCommandResult tags =
        VhRunCommand("exiftool -s -JFIFVersion -ColorTransform -CopyrightFlag " + VhQuoted(path));
    EXPECT_NE(tags.output.find("JFIFVersion"), std::string::npos) << tags.output;
    EXPECT_NE(tags.output.find("ColorTransform"), std::string::npos) << tags.output;
    EXPECT_NE(tags.output.find("CopyrightFlag"), std::string::npos) << tags.output;
    const VhCommandResult sampling =
        VhRunCommand("identify -format '%[jpeg:sampling-factor]' " + VhQuoted(path));
    // The same 1x1 for each of the four channels means that none is stored at reduced resolution.
    EXPECT_EQ(sampling.output, "1x1,1x1,1x1,1x1");
    // Compares the written file with the raw source; compare reports the metric on stderr, and the
    // text has to arrive in psnr.output for the check below.
    const VhCommandResult psnr = VhRunCommand(
        "compare -metric PSNR -size 48x40 -depth 8 cmyk:" + VhQuoted(folder / "source.cmyk") + " " +
            VhQuoted(path) + " null:",
        true);
    // Text that does not start with a number makes atof return 0, so an error message from compare
    // fails this check too.
    EXPECT_GE(std::atof(psnr.output.c_str()), 35.0) << psnr.output;

    VhObjectPtr<VhPixMapJpeg> back = ReadJpeg(path);
    EXPECT_EQ(back->GetColorType(), VhColorTypeCMYK);
    // No resolution was set above, so 72 is the value an untouched image carries through the file.
    EXPECT_EQ(back->GetXResolution(), 72);
}

TEST(VhPixMapJpeg, ProfileTravelsInThreeMarkersAndReadsBack)
{
    const fs::path folder = VhTestFolder();
    VhObjectPtr<VhPixMapJpeg> image(new VhPixMapJpeg, true);
    image->Create(kPixMapJpegWidth, kPixMapJpegHeight, VhColorTypeCMYK, VhPixMapFormat8, 0, 0);
    VhFillPattern(*image);
    // Ghostscript's CMYK profile with only its first colorant-to-Lab table: about 150 000 bytes.
    VhObjectPtr<VhICCProfile> profile =
        ReadProfileFile("/usr/share/color/icc/ghostscript/default_cmyk.icc");
    // Removing these tags brings the size between two and three full markers, the range that the
    // two assertions below demand.
    profile->RemoveTags({0x41324230, 0x41324231, 0x41324232, 0x42324131, 0x42324132}, true);
    const std::string bytes = PixMapJpegProfileBytes(*profile);
    // Above 131038 bytes two markers cannot hold the profile, and up to 196557 three can.
    ASSERT_GT(bytes.size(), 2u * 65519u);
    ASSERT_LE(bytes.size(), 3u * 65519u);
    image->SetProfile(profile.Get(), false);
    image->SetXResolution(300);
    image->SetYResolution(300);
    const fs::path path = folder / "profile.jpg";
    image->Write(VhSpecOf(path), nullptr);

    const auto markers = IccMarkers(VhReadTestFile(path));
    ASSERT_EQ(markers.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Sequence numbers start at 1, not 0, and each marker repeats the total count.
        EXPECT_EQ(markers[i][0], i + 1);
        EXPECT_EQ(markers[i][1], 3u);
    }
    EXPECT_EQ(markers[0][2], 65519u);
    // The first marker is full and the last takes the rest: a profile of 150000 bytes would leave
    // 150000 - 131038 = 18962.
    EXPECT_EQ(markers[2][2], bytes.size() - 2 * 65519u);
    const VhCommandResult verbose = VhRunCommand("exiftool -v3 " + VhQuoted(path));
    EXPECT_NE(verbose.output.find("ICC_Profile directory"), std::string::npos);
    // exiftool joins the pieces on its own, so equal bytes prove the order and the cuts
    // independently of the reader tested next.
    EXPECT_EQ(VhRunCommand("exiftool -icc_profile -b " + VhQuoted(path)).output, bytes);

    VhObjectPtr<VhPixMapJpeg> back = ReadJpeg(path);
    ASSERT_NE(back->GetProfile(false), nullptr);
    EXPECT_EQ(PixMapJpegProfileBytes(*back->GetProfile(false)), bytes);
    EXPECT_EQ(back->GetXResolution(), 300);

    // exiftool cuts profiles into its own segments.
    const fs::path other = folder / "exiftool.jpg";
    ASSERT_EQ(
        VhRunCommand("convert -size 13x7 -depth 8 cmyk:" + PixMapJpegMakeRaw(folder, "c.raw", 4) +
                     " " + VhQuoted(other) + " && exiftool -q -overwrite_original '-icc_profile<=" +
                     "/usr/share/color/icc/ghostscript/default_cmyk.icc' " + VhQuoted(other))
            .status,
        0);
    VhObjectPtr<VhPixMapJpeg> fromExiftool = ReadJpeg(other);
    ASSERT_NE(fromExiftool->GetProfile(false), nullptr);
    // The header's size field must match the complete profile, embedded here without the tag
    // removal used above.
    EXPECT_EQ(fromExiftool->GetProfile(false)->GetHeader().size, 187484u);
}

TEST(VhPixMapJpeg, BrokenProfileSequencesGiveNoProfile)
{
    const fs::path folder = VhTestFolder();
    const fs::path plain = folder / "plain.jpg";
    ASSERT_EQ(VhRunCommand("convert -size 13x7 -depth 8 gray:" +
                           PixMapJpegMakeRaw(folder, "g.raw", 1) + " " + VhQuoted(plain))
                  .status,
              0);
    const std::string file = VhReadTestFile(plain);
    const std::string gray = VhReadTestFile("/usr/share/color/icc/Gray.icc");
    // Both halves together give a whole valid profile, so a row can fail only through the numbers
    // in its markers.
    const std::string first = gray.substr(0, gray.size() / 2);
    const std::string second = gray.substr(gray.size() / 2);
    struct Row
    {
        const char* name;
        std::string markers;
        bool profile;
    };
    // The pieces may come in either order, because their numbers decide. A gap, a repeat, a zero
    // or two different counts makes the sequence unusable.
    const Row rows[] = {
        {"whole", IccMarker(1, 2, first) + IccMarker(2, 2, second), true},
        {"out of order", IccMarker(2, 2, second) + IccMarker(1, 2, first), true},
        {"number missing", IccMarker(1, 3, first) + IccMarker(3, 3, second), false},
        {"number twice", IccMarker(1, 2, first) + IccMarker(2, 2, second) + IccMarker(2, 2, second),
         false},
        {"number zero", IccMarker(0, 2, first) + IccMarker(2, 2, second), false},
        {"counts disagree", IccMarker(1, 2, first) + IccMarker(2, 3, second), false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path path = folder / "marked.jpg";
        // The markers go directly behind the two-byte start-of-image marker, ahead of the segments
        // the tool wrote.
        VhWriteTestFile(path, file.substr(0, 2) + row.markers + file.substr(2));
        VhObjectPtr<VhPixMapJpeg> image = ReadJpeg(path);
        // Reading itself must succeed in each row: a bad sequence costs the profile, not the
        // image.
        EXPECT_EQ(image->GetProfile(false) != nullptr, row.profile);
    }
}

TEST(VhPixMapJpeg, ResolutionQualityAndFailures)
{
    const fs::path folder = VhTestFolder();
    const std::string source = "gray:" + PixMapJpegMakeRaw(folder, "g.raw", 1);
    ASSERT_EQ(VhRunCommand("convert -size 13x7 -depth 8 " + source +
                           " -units PixelsPerCentimeter -density 118 " +
                           VhQuoted(folder / "cm.jpg") + " && convert -size 13x7 -depth 8 " +
                           source + " pgm:- | cjpeg > " + VhQuoted(folder / "none.jpg"))
                  .status,
              0);
    // 118 pixels per centimetre times 2.54 is 299.72 per inch.
    EXPECT_NEAR(ReadJpeg(folder / "cm.jpg")->GetXResolution(), 299.72, 1e-9);
    // The PGM piped into cjpeg carries no density, and the reader then reports 72.
    EXPECT_EQ(ReadJpeg(folder / "none.jpg")->GetYResolution(), 72);

    VhObjectPtr<VhPixMapJpeg> image(new VhPixMapJpeg, true);
    EXPECT_EQ(image->GetQuality(), 90);
    // SetQuality returns the value it kept, held within 0 to 100: 150 becomes 100 and -5 becomes
    // 0.
    EXPECT_EQ(image->SetQuality(150), 100);
    EXPECT_EQ(image->SetQuality(-5), 0);
    EXPECT_EQ(image->GetQuality(), 0);
    // 225 is 0xE1, the APP1 marker, and pairs with kind 0 in both directions. Kind 1 and marker
    // 237 (0xED, APP13) have no partner here and give -1.
    EXPECT_EQ(VhPixMapJpeg::MetadataKindToMarker(0), 225);
    EXPECT_EQ(VhPixMapJpeg::MetadataKindToMarker(1), -1);
    EXPECT_EQ(VhPixMapJpeg::MarkerToMetadataKind(225), 0);
    EXPECT_EQ(VhPixMapJpeg::MarkerToMetadataKind(237), -1);

    const std::string good = VhReadTestFile(folder / "none.jpg");
    VhWriteTestFile(folder / "cut.jpg", good.substr(0, 200));
    VhWriteTestFile(folder / "junk.jpg", "not a JPEG file");
    EXPECT_EQ(VhErrorCodeOf([&] { ReadJpeg(folder / "junk.jpg"); }), VhFormatErr);
    EXPECT_EQ(VhErrorOf([&] { ReadJpeg(folder / "junk.jpg"); }).GetText(),
              std::string("JPEG error"));
    EXPECT_EQ(VhErrorCodeOf([&] { ReadJpeg(folder / "missing.jpg"); }), VhFileNotOpen);
    // Which error a file cut after 200 bytes raises is left open; the read just must not pass as a
    // success.
    EXPECT_NE(VhErrorCodeOf([&] { ReadJpeg(folder / "cut.jpg"); }), 0);

    VhObjectPtr<VhPixMapJpeg> lab(new VhPixMapJpeg, true);
    lab->Create(kPixMapJpegWidth, kPixMapJpegHeight, VhColorTypeLab, VhPixMapFormat8, 0, 0);
    EXPECT_EQ(VhErrorCodeOf([&] { lab->Write(VhSpecOf(folder / "lab.jpg"), nullptr); }),
              VhWrongDataType);

    // A write that fails half-way keeps the old file and leaves nothing beside it.
    const fs::path old = folder / "old" / "old.jpg";
    VhWriteTestFile(old, "old content");
    VhObjectPtr<VhPixMapJpeg> broken(new VhPixMapJpeg, true);
    broken->Create(kPixMapJpegWidth, kPixMapJpegHeight, VhColorTypeRGB, VhPixMapFormat8, 0, 0);
    // The store has 10 bytes where 13 x 7 RGB pixels need 273, so writing runs out of samples.
    broken->SetData(broken->NewStore(10, 0), true, VhPixMapFormat8);
    EXPECT_NE(VhErrorCodeOf([&] { broken->Write(VhSpecOf(old), nullptr); }), 0);
    EXPECT_EQ(VhReadTestFile(old), "old content");
    // A count of one means that no temporary file stayed behind next to the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(old.parent_path()), fs::directory_iterator()),
              1);
}

// libjpeg's messages go to the error channel: with it off, a broken file prints nothing.
TEST(VhPixMapJpeg, BrokenFilesPrintNothingWithTheErrorChannelOff)
{
    const fs::path folder = VhTestFolder();
    ASSERT_EQ(VhRunCommand("convert -size 13x7 gradient: pgm:- | cjpeg > " +
                           VhQuoted(folder / "good.jpg"))
                  .status,
              0);
    const std::string good = VhReadTestFile(folder / "good.jpg");
    VhWriteTestFile(folder / "cut.jpg", good.substr(0, good.size() / 2));
    VhWriteTestFile(folder / "junk.jpg", "not a JPEG file");
    // Channel settings outlive the test, so the former state is kept and put back after the
    // capture.
    const bool wasOn = VhDebugIsOn(3);
    VhDebugSetChannel(3, false);
    ::testing::internal::CaptureStderr();
    for (const char* name : {"cut.jpg", "junk.jpg"})
    {
        // Whether the read throws is not the point here; the error is swallowed so that both files
        // run and the printed text can be checked.
        try
        {
            ReadJpeg(folder / name);
        }
        catch (const VhError&)
        {
        }
    }
    // Ends the capture, so it has to come before the comparison and after both reads.
    const std::string printed = ::testing::internal::GetCapturedStderr();
    VhDebugSetChannel(3, wasOn);
    EXPECT_EQ(printed, "");
}

TEST(VhPixMapJpeg, ResourcesAndApp1MarkersTravel)
{
    const fs::path folder = VhTestFolder();
    VhObjectPtr<VhPixMapJpeg> image(new VhPixMapJpeg, true);
    image->Create(kPixMapJpegWidth, kPixMapJpegHeight, VhColorTypeRGB, VhPixMapFormat8, 0, 0);
    VhFillPattern(*image);
    VhObjectPtr<VhPhotoShopImageResource> resources(new VhPhotoShopImageResource, true);
    // One JPEG segment holds fewer than 65536 bytes, so 70000 force the resource data to be split
    // and joined again on reading.
    const std::string big(70000, 'r');
    resources->SetResourceData(resources->AddResource(4000, "big"), int32_t(big.size()),
                               big.data());
    image->SetImageResources(resources.Get(), false);
    // The explicit 6 keeps the two zero bytes after the name, which a plain C string would lose.
    const std::string exif = std::string("Exif\0\0", 6) + "II*\0" + std::string(20, '\0');
    // Nothing here releases the new buffer, so it is passed with true; the resources above, still
    // held by their smart pointer, go with false.
    image->AddMetadata(0, new VhBuffer(exif.data(), uint32_t(exif.size())), true);
    const fs::path path = folder / "res.jpg";
    image->Write(VhSpecOf(path), nullptr);

    VhObjectPtr<VhPixMapJpeg> back = ReadJpeg(path);
    ASSERT_NE(back->GetImageResources(), nullptr);
    const int32_t index = back->GetImageResources()->FindResource(4000);
    ASSERT_GE(index, 0);
    EXPECT_EQ(back->GetImageResources()->GetResourceSize(index), 70000);
    int32_t app13 = 0;
    int32_t app1 = 0;
    for (int32_t i = 0; i < back->GetMetadataCount(); ++i)
    {
        if (back->GetMetadataKind(i) == -1) ++app13;
        // Kind 0 is the number that stands for APP1; the data segments written for the resources
        // come back as kind -1 and are counted above.
        if (back->GetMetadataKind(i) == 0)
        {
            ++app1;
            EXPECT_EQ(back->GetMetadataStream(i)->CastTo("VhBuffer") != nullptr, true);
        }
    }
    EXPECT_EQ(app13, 3);
    EXPECT_EQ(app1, 1);
}

TEST(VhPixMapJpeg, MadeForJpegFilesOnceRegistered)
{
    const fs::path folder = VhTestFolder();
    ASSERT_EQ(VhRunCommand("convert -size 13x7 -depth 8 gray:" +
                           PixMapJpegMakeRaw(folder, "g.raw", 1) + " " + VhQuoted(folder / "a.jpg"))
                  .status,
              0);
    // CreateForFile can pick this class once it is registered, so this call has to come first.
    VhPixMapJpegRegister(VhModuleMgrRegisterCallback);
    VhPixMap* image = VhPixMap::CreateForFile(VhSpecOf(folder / "a.jpg"));
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->ClassName(), "VhPixMapJpeg");
    // CreateForFile returns a plain pointer, so the reference is given back by hand.
    image->Release();
    // The registry is shared by the whole process; without this the class would stay available to
    // tests that run later.
    VhModuleMgr::GetInstance()->Unregister("PixMapJpeg");
}

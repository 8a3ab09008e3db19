/*
 * Checks flips, quarter turns and resizing of pixel maps by comparing raw sample bytes with
 * results worked out elsewhere. ImageMagick supplies the expected flips and turns, numpy the
 * expected halving, and a few tiny images have answers written by hand. A generated image goes
 * through PixelBytes into in.raw, an outside command turns that file into a second one, and its
 * bytes are compared with the image after the method under test has run. Those methods change the
 * image in place, so the outside result is computed first.
 */
#include "VhPixMap.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhObjectPtr.h"
#include "VhPixMapTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using PixMapGeometryPixMap = VhObjectPtr<VhPixMap>;

// ImageMagick's raw sample format of a colour type.
const char* RawKind(VhColorType type)
{
    // Types other than grey and CMYK fall through to rgb, so a new test image with another channel
    // count needs its own line here; otherwise convert would split the samples into the wrong
    // pixels.
    if (type == VhColorTypeGray) return "gray";
    if (type == VhColorTypeCMYK) return "cmyk";
    return "rgb";
}

// ImageMagick's result of the operation on the image's raw samples (host order is LSB here).
std::string Magick(VhPixMap& image, const std::string& operation)
{
    const fs::path folder = VhTestFolder();
    // Format 2 means two bytes per sample here; each other format is handed over as 8-bit.
    const std::string depth = image.GetFormat() == 2 ? "16" : "8";
    const std::string kind = RawKind(image.GetColorType());
    VhWriteTestFile(folder / "in.raw", PixelBytes(image));
    // A raw file has no header, so size, depth and byte order must all be given before the input
    // name.
    const std::string options = "-size " + std::to_string(image.GetWidth()) + "x" +
                                std::to_string(image.GetHeight()) + " -depth " + depth +
                                " -endian LSB ";
    // Depth and byte order are repeated after the operation because they now govern the output:
    // 16-bit results must come back low byte first, as PixelBytes delivers them.
    RunTool("/usr/bin/convert " + options + kind + ":" + VhQuoted(folder / "in.raw") + " " +
            operation + " -depth " + depth + " -endian LSB " + kind + ":" +
            VhQuoted(folder / "out.raw"));
    return VhReadTestFile(folder / "out.raw");
}
} // namespace

TEST(VhPixMapGeometry, FlipsAndRotationsEqualImageMagick)
{
    struct Operation
    {
        const char* magick;
        std::function<void(VhPixMap&)> run;
    };
    const Operation operations[] = {
        {"-flip", [](VhPixMap& p) { p.FlipVertical(); }},
        {"-flop", [](VhPixMap& p) { p.FlipHorizontal(); }},
        {"-transpose", [](VhPixMap& p) { p.Transpose(); }},
        {"-rotate 90", [](VhPixMap& p) { p.RotateRight(); }},
        {"-rotate 180", [](VhPixMap& p) { p.Rotate180(); }},
        {"-rotate 270", [](VhPixMap& p) { p.RotateLeft(); }},
    };
    struct Image
    {
        const char* name;
        VhColorType type;
        int32_t format;
    };
    const Image images[] = {
        {"8-bit RGB", VhColorTypeRGB, 1},
        {"16-bit RGB", VhColorTypeRGB, 2},
        {"8-bit grey", VhColorTypeGray, 1},
        {"16-bit CMYK", VhColorTypeCMYK, 2},
    };
    for (const Image& image : images)
        for (const Operation& operation : operations)
        {
            SCOPED_TRACE(std::string(image.name) + " " + operation.magick);
            // Seven by four is not square, so a turn that forgot to swap the sides would show up
            // in the width and in the bytes.
            PixMapGeometryPixMap pixmap = RandomImage(7, 4, image.type, image.format, 11);
            // Unequal resolutions reveal whether a quarter turn swaps them: 300 by 150 has to
            // become 150 by 300.
            pixmap->SetXResolution(300);
            pixmap->SetYResolution(150);
            // Must come before run, which overwrites the samples that ImageMagick needs as input.
            const std::string expected = Magick(*pixmap, operation.magick);
            operation.run(*pixmap);
            // Transpose and the turns by 90 and 270 degrees swap the sides, so the width goes from
            // 7 to 4; the three operations named here keep it at 7.
            const bool turned = std::string(operation.magick) != "-flip" &&
                                std::string(operation.magick) != "-flop" &&
                                std::string(operation.magick) != "-rotate 180";
            EXPECT_EQ(pixmap->GetWidth(), turned ? 4 : 7);
            EXPECT_EQ(pixmap->GetXResolution(), turned ? 150 : 300);
            EXPECT_EQ(pixmap->GetFormat(), image.format);
            EXPECT_TRUE(PixelBytes(*pixmap) == expected);
        }
}

TEST(VhPixMapGeometry, FourRightTurnsRestoreTheImageOnBothStores)
{
    for (const int32_t limit : {-1, 0})
    {
        SCOPED_TRACE(limit);
        // The limit is set before the image is made and stays in force during the turns, so both
        // happen under the same setting.
        VhGlobalDataSetLong("DefaultAllocationLimit", limit);
        PixMapGeometryPixMap pixmap = RandomImage(5, 3, VhColorTypeRGB, 2, 3);
        const std::string before = PixelBytes(*pixmap);
        // The sides go 5x3, 3x5, 5x3, 3x5 and back to 5x3, so the bytes can be compared without
        // any outside tool.
        for (int k = 0; k < 4; ++k)
            pixmap->RotateRight();
        EXPECT_EQ(PixelBytes(*pixmap), before);
    }
    VhGlobalDataReset();

    PixMapGeometryPixMap pair(new VhPixMap, true);
    pair->Create(2, 1, VhColorTypeGray, 1, 0, -1);
    SetPixelBytes(*pair, "AB");
    // Turning right puts the left pixel on top, so the row A B becomes a column read as A, B; the
    // width, not the bytes, shows the turn.
    pair->RotateRight();
    EXPECT_EQ(pair->GetWidth(), 1);
    EXPECT_EQ(PixelBytes(*pair), "AB");
    pair->RotateLeft();
    EXPECT_EQ(pair->GetWidth(), 2);
    EXPECT_EQ(PixelBytes(*pair), "AB");
    // Turning the row A B left brings the right pixel to the top, giving B, A. This tells a left
    // turn from a right one.
    pair->RotateLeft();
    EXPECT_EQ(PixelBytes(*pair), "BA");
}

// A file class whose TIFF encoding stores 8-bit samples inverted.
class InvertedTiff : public VhPixMap
{
public:
    void ConvertFormat(int32_t format) override
    {
        // Requests for format 0 and for plain 8-bit both decode; all others go to the base class.
        if (GetFormat() == VhPixMapFormatTiff8 && (format == 0 || format == VhPixMapFormat8))
        {
            uint8_t* bytes = LockDataForWrite();
            for (uint64_t i = 0; i < GetDataSize(); ++i)
                bytes[i] = uint8_t(255 - bytes[i]);
            UnlockData();
            // The same store is attached again under the new format. Retain takes an extra
            // reference for the call with true, whereas the test below passes false for a store it
            // has not retained.
            VhPixMapData* store = GetData();
            store->Retain();
            SetData(store, true, VhPixMapFormat8);
            return;
        }
        VhPixMap::ConvertFormat(format);
    }
};

TEST(VhPixMapGeometry, TransposeDecodesEncodedSamplesFirst)
{
    VhObjectPtr<InvertedTiff> tiff(new InvertedTiff, true);
    tiff->Create(2, 1, VhColorTypeGray, VhPixMapFormatTiff8, 0, -1);
    // The explicit length is needed because the first sample is a zero byte, which would end a
    // plain C string.
    SetPixelBytes(*tiff, std::string("\x00\x10", 2));
    // Decoding turns 00 into FF and 10 into EF (255 - 16 = 239). A row of two becomes a column in
    // the same order, so the byte values change through decoding alone.
    tiff->Transpose();
    EXPECT_EQ(tiff->GetFormat(), 1);
    EXPECT_EQ(PixelBytes(*tiff), "\xFF\xEF");
    tiff->Create(2, 1, VhColorTypeGray, VhPixMapFormatTiff8, 0, 5);
    // Mirroring moves whole samples without reading their values, so the encoded format is
    // expected to stay.
    tiff->FlipHorizontal();
    EXPECT_EQ(tiff->GetFormat(), VhPixMapFormatTiff8);
    PixMapGeometryPixMap odd(new VhPixMap, true);
    odd->Create(2, 2, VhColorTypeGray, 1, 0, 0);
    // Relabels the existing data with format 7, for which flipping must report an error.
    odd->SetData(odd->GetData(), false, 7);
    EXPECT_EQ(VhErrorCodeOf([&] { odd->FlipVertical(); }), VhUndefProc);
}

TEST(VhPixMapGeometry, ResizingTwoDimensions)
{
    PixMapGeometryPixMap line(new VhPixMap, true);
    line->Create(2, 1, VhColorTypeGray, 1, 0, -1);
    SetPixelBytes(*line, std::string("\x00\xFF", 2));
    line->Resize(4, 1, 2);
    // 7F is 127, the midpoint 127.5 of 0 and 255 with its fraction dropped.
    EXPECT_EQ(PixelBytes(*line), std::string("\x00\x00\x7F\xFF", 4));
    const std::string before = PixelBytes(*line);
    // A refused method must leave both width and samples as they were.
    EXPECT_EQ(VhErrorCodeOf([&] { line->Resize(8, 1, 11); }), VhArgErr);
    EXPECT_EQ(line->GetWidth(), 4);
    EXPECT_EQ(PixelBytes(*line), before);
    // The image is already 4 by 1, so even method 77 passes without an error and nothing changes.
    line->Resize(4, 1, 77);
    EXPECT_EQ(PixelBytes(*line), before);
    EXPECT_EQ(VhErrorCodeOf([&] { line->ResampleFrom(*line, 1); }), VhArgErr);
}

TEST(VhPixMapGeometry, HalvingIsTheBoxMeanOfNumpy)
{
    for (const int32_t format : {1, 2})
    {
        SCOPED_TRACE(format);
        PixMapGeometryPixMap image = RandomImage(40, 30, VhColorTypeRGB, format, 21);
        const fs::path folder = VhTestFolder();
        VhWriteTestFile(folder / "in.raw", PixelBytes(*image));
        const std::string type = format == 2 ? "<u2" : "u1";
        // The reshape splits the picture into 2 by 2 blocks and averages over both block axes. A
        // mean of four integers is a multiple of 0.25, so the factor 16 stores it exactly as an
        // integer.
        RunTool("/usr/bin/python3 -c \"import numpy as n; a = n.fromfile('" +
                (folder / "in.raw").string() + "', dtype='" + type +
                "').reshape(30, 40, 3).astype(float); "
                "n.rint(a.reshape(15, 2, 20, 2, 3).mean(axis=(1, 3)) * 16).astype('<i4')"
                ".tofile('" +
                (folder / "mean.raw").string() + "')\"");
        const std::string mean = VhReadTestFile(folder / "mean.raw");
        // Stops here if python wrote nothing or too little, since the memcpy below reads 4 bytes
        // for each of the 900 samples.
        ASSERT_EQ(mean.size(), size_t(15 * 20 * 3 * 4));
        image->Resize(20, 15, 2);
        const std::string bytes = PixelBytes(*image);
        for (size_t i = 0; i < size_t(15 * 20 * 3); ++i)
        {
            int32_t expected;
            std::memcpy(&expected, mean.data() + 4 * i, 4);
            // Joins two bytes with the low one first: 34 12 gives 0x1234. The casts keep bytes
            // above 127 from turning negative.
            const int32_t got = format == 2 ? uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8
                                            : uint8_t(bytes[i]);
            EXPECT_NEAR(got, expected / 16.0, 1.0) << i;
        }
    }
}

/*
 * Checks format changes, colour conversion, channel transforms and merges of VhPixMap, mostly by
 * comparing pixel bytes with a result worked out separately. Small transforms with exact results
 * stand in for real ones, and MakeLink supplies a true colour conversion. ForBothStores repeats a
 * body with the pixels in memory and in a temporary file, since both must give the same bytes.
 * Further tests cover refused calls, a cancel in the middle of a loop, progress reports and the
 * spot colours used for display.
 */
#include "VhPixMap.h"

#include "VhChannelBlendTrafo.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhLinkGenericTrafo.h"
#include "VhObjectPtr.h"
#include "VhPixMapTestTools.h"
#include "VhPixMapTools.h"
#include "VhProgress.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
using PixMapConvertPixMap = VhObjectPtr<VhPixMap>;

PixMapConvertPixMap NewPixMap()
{
    return PixMapConvertPixMap(new VhPixMap, true);
}

// Copies all pixel data under one read lock and releases it before returning, so the result stays
// valid while the image is changed.
std::string PixMapConvertBytes(VhPixMap& pixmap)
{
    // An image without data is not locked at all and gives an empty string.
    if (pixmap.GetDataSize() == 0) return std::string();
    const uint8_t* bytes = pixmap.LockDataForRead();
    std::string copy(reinterpret_cast<const char*>(bytes), pixmap.GetDataSize());
    pixmap.UnlockData();
    return copy;
}

std::vector<uint8_t> ToVector(const std::string& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The C++ standard fixes the output of mt19937, so a seed gives the same bytes in every run and
// for both stores.
std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
    return bytes;
}

// Channel transforms of exact results, with buffer paths of both depths.
class PlaneTrafo : public VhTrafo
{
public:
    bool Supports8Bit() const override { return true; }
    bool Supports16Bit() const override { return true; }
    void ApplyPlanes8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                      const int32_t* srcSteps, const int32_t* dstSteps, VhProgress*) override
    {
        // A step is the distance between neighbouring samples of one channel, so the same loop
        // serves separate planes (step 1) and interleaved pixels (step 4 for CMYK).
        for (int32_t i = 0; i < count; ++i)
            dst[0][i * dstSteps[0]] = uint8_t(Value(src, srcSteps, i, 255));
    }
    void ApplyPlanes16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                       const int32_t* srcSteps, const int32_t* dstSteps, VhProgress*) override
    {
        for (int32_t i = 0; i < count; ++i)
            dst[0][i * dstSteps[0]] = uint16_t(Value(src, srcSteps, i, 65535));
    }

private:
    template <class T>
    uint32_t Value(const T* const* src, const int32_t* steps, int32_t i, uint32_t top) const
    {
        // The number of inputs selects the operation. With one, the sample is inverted, for
        // example 255 - 7 = 248; with two, the second input is copied and the first ignored.
        // src[1] may be read only in the second case.
        return GetSrcDim() == 1 ? top - src[0][i * steps[0]] : src[1][i * steps[1]];
    }
};

// 1 - v.
class Invert : public PlaneTrafo
{
public:
    int32_t GetSrcDim() const override { return 1; }
    int32_t GetDstDim(int32_t) const override { return 1; }
};

// The second input: a merge that copies the source's channel.
class SecondInput : public PlaneTrafo
{
public:
    // Two inputs select the copying branch of Value; in a merge the second one comes from the
    // source image.
    int32_t GetSrcDim() const override { return 2; }
    int32_t GetDstDim(int32_t) const override { return 1; }
};

// Wraps a colour converter in a link that offers buffer calls. VhConvertPixMapRows accepts such a
// link but refuses the bare converter, as a later test shows.
VhObjectPtr<VhLinkGenericTrafo> MakeLink(VhColorType src, VhColorType dst)
{
    VhObjectPtr<VhDefaultColorTrafo> converter(new VhDefaultColorTrafo(src, dst), true);
    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    link->LinkTrafo(converter.Get(), 0, nullptr);
    return link;
}

PixMapConvertPixMap MakeImage(int32_t width, int32_t height, VhColorType type, int32_t format,
                              uint32_t seed)
{
    PixMapConvertPixMap pixmap = NewPixMap();
    pixmap->Create(width, height, type, format, 0, -1);
    // The data size is known only after Create, since it depends on the colour type and format.
    // Equal arguments give equal images.
    SetPixelBytes(*pixmap, RandomBytes(pixmap->GetDataSize(), seed));
    return pixmap;
}

// Runs the body once with every image in memory and once with every image in a temporary file.
template <class F> void ForBothStores(F&& body)
{
    // Limit -1 leads to the memory store and 0 to the file store. The limit is set before the body
    // runs, so the body has to create its images itself.
    for (const int32_t limit : {-1, 0})
    {
        SCOPED_TRACE(limit < 0 ? "memory store" : "file store");
        VhGlobalDataSetLong("DefaultAllocationLimit", limit);
        body(limit);
    }
    // Without this the limit 0 of the last pass would stay in force for the tests that follow.
    VhGlobalDataReset();
}
} // namespace

TEST(VhPixMapConvert, ConvertFormatBetweenTheDepths)
{
    ForBothStores(
        [](int32_t limit)
        {
            PixMapConvertPixMap pixmap = NewPixMap();
            pixmap->Create(2, 1, VhColorTypeGray, 1, 0, -1);
            SetPixelBytes(*pixmap, std::vector<uint8_t>{0x80, 0xFF});
            pixmap->ConvertFormat(2);
            EXPECT_EQ(pixmap->GetFormat(), 2);
            // The converted pixels must land in the same kind of store that the limit selected for
            // the original.
            EXPECT_STREQ(pixmap->GetData()->ClassName(),
                         limit < 0 ? "VhPixMapDataMem" : "VhPixMapDataFile");
            const std::string wide = PixMapConvertBytes(*pixmap);
            ASSERT_EQ(wide.size(), 4u);
            uint16_t words[2];
            std::memcpy(words, wide.data(), 4);
            // Widening repeats the byte, which is a multiplication by 257: 0x80 becomes 0x8080 and
            // 0xFF becomes 0xFFFF, so full scale stays full scale.
            EXPECT_EQ(words[0], 0x8080);
            EXPECT_EQ(words[1], 0xFFFF);
            // Asking for format 0 leaves this 16-bit image as it is, without an error.
            pixmap->ConvertFormat(0);
            EXPECT_EQ(pixmap->GetFormat(), 2);
            pixmap->ConvertFormat(1);
            EXPECT_EQ(PixMapConvertBytes(*pixmap), std::string("\x80\xFF", 2));
        });
}

TEST(VhPixMapConvert, ConvertFormatKeepsTheHighByte)
{
    PixMapConvertPixMap pixmap = NewPixMap();
    pixmap->Create(3, 1, VhColorTypeGray, 2, 0, -1);
    // Rounding would turn 0x12FF into 0x13, so this word shows that the low byte is simply
    // dropped.
    const uint16_t words[3] = {0x12FF, 0x0001, 0xFF00};
    std::vector<uint8_t> bytes(6);
    std::memcpy(bytes.data(), words, 6);
    SetPixelBytes(*pixmap, bytes);
    pixmap->ConvertFormat(1);
    EXPECT_EQ(PixMapConvertBytes(*pixmap), std::string("\x12\x00\xFF", 3));
}

TEST(VhPixMapConvert, ConvertFormatRefusesWhatTheBaseCannotDo)
{
    PixMapConvertPixMap encoded = NewPixMap();
    encoded->Create(2, 2, VhColorTypeRGB, VhPixMapFormatTiff16, 0, 0);
    // An image in an encoded file format cannot be converted: the call throws and the format stays
    // what it was.
    EXPECT_EQ(VhErrorCodeOf([&] { encoded->ConvertFormat(0); }), VhFormatErr);
    EXPECT_EQ(encoded->GetFormat(), VhPixMapFormatTiff16);

    PixMapConvertPixMap empty = NewPixMap();
    // SetSize alone gives the image dimensions but no pixel data. ConvertFormat then does nothing,
    // and even the format number stays at 1.
    empty->SetSize(2, 2, VhColorTypeRGB, 1);
    empty->ConvertFormat(2);
    EXPECT_EQ(empty->GetFormat(), 1);
    EXPECT_EQ(empty->GetData(), nullptr);
}

// Each row changes or converts one image and compares it with the result of a single buffer call
// or a plain loop. The bytes it returns are then compared between the two stores.
TEST(VhPixMapConvert, OperationsGiveTheBytesOfOneBufferCallOnBothStores)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        int32_t format;
        // Changes the image; returns the bytes it should hold, computed from those it held before.
        std::function<std::string(VhPixMap&, std::vector<uint8_t>)> run;
    };
    // Built once and captured by reference in the rows below, so it has to outlive them.
    const auto link = MakeLink(VhColorTypeRGB, VhColorTypeCMYK);
    const auto rows = std::vector<Row>{
        {"rows of 8-bit RGB to CMYK", VhColorTypeRGB, 1,
         [&](VhPixMap& image, std::vector<uint8_t> bytes)
         {
             PixMapConvertPixMap out = NewPixMap();
             VhConvertPixMapRows(*out, image, link.Get(), nullptr);
             EXPECT_EQ(out->GetColorType(), VhColorTypeCMYK);
             EXPECT_EQ(out->GetFormat(), 1);
             // Three bytes per RGB pixel become four per CMYK pixel: the 37 x 29 image has 1073
             // pixels, so 3219 bytes turn into 4292.
             std::vector<uint8_t> expected(bytes.size() / 3 * 4);
             link->ApplyBuffer8(int32_t(bytes.size() / 3), bytes.data(), expected.data(), 0, 0);
             EXPECT_EQ(PixMapConvertBytes(*out), std::string(expected.begin(), expected.end()));
             // The source is returned, not the output, so this row also compares the source image
             // across the stores after the conversion.
             return PixMapConvertBytes(image);
         }},
        {"rows of 16-bit RGB to CMYK", VhColorTypeRGB, 2,
         [&](VhPixMap& image, std::vector<uint8_t> bytes)
         {
             PixMapConvertPixMap out = NewPixMap();
             VhConvertPixMap(*out, image, link.Get(), nullptr);
             EXPECT_EQ(out->GetFormat(), 2);
             const int32_t pixels = int32_t(bytes.size() / 6);
             // The word buffers are sized per pixel: 6 bytes of 16-bit RGB are three words in and
             // four words out.
             std::vector<uint16_t> in(size_t(pixels) * 3), expected(size_t(pixels) * 4);
             std::memcpy(in.data(), bytes.data(), bytes.size());
             link->ApplyBuffer16(pixels, in.data(), expected.data(), 0, 0);
             EXPECT_EQ(PixMapConvertBytes(*out),
                       std::string(reinterpret_cast<char*>(expected.data()), expected.size() * 2));
             return PixMapConvertBytes(image);
         }},
        {"RGB to CMYK in place over the first channels", VhColorTypeCMYK, 1,
         [&](VhPixMap& image, std::vector<uint8_t> bytes)
         {
             image.ApplyTrafo(*link);
             // The source pixel has four bytes but the link reads three, so the 1 skips the
             // fourth. Source and target then both advance by four bytes, and no pixel is
             // overwritten before it is read.
             link->ApplyBuffer8(int32_t(bytes.size() / 4), bytes.data(), bytes.data(), 1, 0);
             EXPECT_EQ(PixMapConvertBytes(image), std::string(bytes.begin(), bytes.end()));
             return PixMapConvertBytes(image);
         }},
        {"channel 1 of 16-bit CMYK", VhColorTypeCMYK, 2,
         [&](VhPixMap& image, std::vector<uint8_t> bytes)
         {
             Invert invert;
             image.ApplyChannelTrafo(invert, 1);
             std::vector<uint16_t> words(bytes.size() / 2);
             std::memcpy(words.data(), bytes.data(), bytes.size());
             // Interleaved CMYK puts channel 1 at words 1, 5, 9 and so on.
             for (size_t i = 1; i < words.size(); i += 4)
                 words[i] = uint16_t(65535 - words[i]);
             EXPECT_EQ(PixMapConvertBytes(image),
                       std::string(reinterpret_cast<char*>(words.data()), bytes.size()));
             return PixMapConvertBytes(image);
         }},
        {"every channel of 8-bit RGB", VhColorTypeRGB, 1,
         [&](VhPixMap& image, std::vector<uint8_t> bytes)
         {
             Invert invert;
             // Channel -1 applies the transform to every channel in turn.
             image.ApplyChannelTrafo(invert, -1);
             for (uint8_t& byte : bytes)
                 byte = uint8_t(255 - byte);
             EXPECT_EQ(PixMapConvertBytes(image), std::string(bytes.begin(), bytes.end()));
             return PixMapConvertBytes(image);
         }},
        {"merge copies the source channel", VhColorTypeCMYK, 2,
         [&](VhPixMap& image, std::vector<uint8_t> bytes)
         {
             // The source is a column wider and two rows taller than the image, so mixing up the
             // two row lengths or start rows would show in the result.
             PixMapConvertPixMap source =
                 MakeImage(image.GetWidth() + 1, image.GetHeight() + 2, VhColorTypeRGB, 1, 99);
             SecondInput second;
             // Channel 3 of the image takes channel 2 of the source. Image rows start at 1 and
             // source rows at 2, for one row less than the image has.
             image.MergeChannel(*source, second, 3, 2, 1, 2, image.GetHeight() - 1);
             // Merging an 8-bit source into a 16-bit image brings the image down to 8 bits.
             EXPECT_EQ(image.GetFormat(), 1);
             const std::string other = PixMapConvertBytes(*source);
             const int32_t w = image.GetWidth();
             std::string expected(bytes.size() / 2, '\0');
             // The channels that are not merged keep their high byte, which is the second byte of
             // each word on a little-endian machine.
             for (size_t i = 0; i < expected.size(); ++i)
                 expected[i] = char(bytes[2 * i + 1]);
             // Row 0 lies outside the merge and keeps its converted values. Image row 1 is fed by
             // source row 2, whose rows are w + 1 pixels long.
             for (int32_t y = 1; y < image.GetHeight(); ++y)
                 for (int32_t x = 0; x < w; ++x)
                     expected[size_t(y * w + x) * 4 + 3] =
                         other[size_t((y + 1) * (w + 1) + x) * 3 + 2];
             EXPECT_EQ(PixMapConvertBytes(image), expected);
             return PixMapConvertBytes(image);
         }},
        {"adjusting squares the samples", VhColorTypeGray, 1,
         [&](VhPixMap& image, std::vector<uint8_t> bytes)
         {
             image.AdjustChannel(0, 1.0, 3, 2.0);
             const std::string result = PixMapConvertBytes(image);
             // With samples scaled to 0..1, squaring sends 128 to 128 * 128 / 255, about 64; the
             // tolerance of 1 leaves room for rounding.
             for (size_t i = 0; i < bytes.size(); ++i)
                 EXPECT_NEAR(uint8_t(result[i]), bytes[i] * bytes[i] / 255.0, 1.0) << i;
             return result;
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<std::string> results;
        ForBothStores(
            [&](int32_t)
            {
                PixMapConvertPixMap image = MakeImage(37, 29, row.type, row.format, 7);
                // The original bytes are copied out before run changes the image, so each row can
                // work out its expectation from them.
                results.push_back(row.run(*image, ToVector(PixMapConvertBytes(*image))));
            });
        // One result per store; the check has to come before results[1] is used.
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0], results[1]);
    }
}

// Each refused call must leave its image as it was, which is checked for the grey image after all
// its attempts.
TEST(VhPixMapConvert, TransformsThatDoNotFitAreRefused)
{
    const auto link = MakeLink(VhColorTypeRGB, VhColorTypeCMYK);
    PixMapConvertPixMap gray = MakeImage(3, 2, VhColorTypeGray, 1, 1);
    const std::string before = PixMapConvertBytes(*gray);
    EXPECT_EQ(VhErrorCodeOf([&] { gray->ApplyTrafo(*link); }), VhFormatErr);
    // A channel transform must take one channel and give one, which the three-to-four link does
    // not.
    EXPECT_EQ(VhErrorCodeOf([&] { gray->ApplyChannelTrafo(*link, 0); }), VhFormatErr);
    Invert invert;
    EXPECT_EQ(VhErrorCodeOf([&] { gray->ApplyChannelTrafo(invert, 1); }), VhIndexError);
    SecondInput second;
    // An image cannot be merged into itself, whatever the channels and rows.
    EXPECT_EQ(VhErrorCodeOf([&] { gray->MergeChannel(*gray, second, 0, 0, 0, 0, 1); }), VhArgErr);
    // One row high, so a merge of two rows runs past its end.
    PixMapConvertPixMap small = MakeImage(3, 1, VhColorTypeGray, 1, 2);
    EXPECT_EQ(VhErrorCodeOf([&] { gray->MergeChannel(*small, second, 0, 0, 0, 0, 2); }),
              VhIndexError);
    EXPECT_EQ(PixMapConvertBytes(*gray), before);
    PixMapConvertPixMap cmyk = MakeImage(3, 2, VhColorTypeCMYK, 1, 3);
    PixMapConvertPixMap out = NewPixMap();
    // The transform's own probe refuses the pixel before anything is made.
    EXPECT_EQ(VhErrorCodeOf([&] { VhConvertPixMapRows(*out, *cmyk, link.Get(), nullptr); }),
              VhDimMismatch);
    // The refusal comes early enough that the output image has no pixel data.
    EXPECT_EQ(out->GetData(), nullptr);
    VhDefaultColorTrafo converter(VhColorTypeCMYK, VhColorTypeRGB);
    EXPECT_EQ(VhErrorCodeOf([&] { VhConvertPixMapRows(*out, *cmyk, &converter, nullptr); }),
              VhArgErr);
}

// Cancelled by the user on its third row.
class CancelledInvert : public Invert
{
public:
    void ApplyPlanes8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                      const int32_t* srcSteps, const int32_t* dstSteps,
                      VhProgress* progress) override
    {
        // An image gets one call per row here. The third call throws before it writes, so rows 0
        // and 1 are inverted and row 2 is untouched.
        if (++m_Calls == 3) VH_THROW_MSG(VhCancel, "cancelled");
        Invert::ApplyPlanes8(count, src, dst, srcSteps, dstSteps, progress);
    }

private:
    // The count belongs to the object, so each pass over the stores needs a new one to be
    // cancelled at the same row.
    int32_t m_Calls = 0;
};

TEST(VhPixMapConvert, ACancelInMidLoopLeavesNoLockBehind)
{
    ForBothStores(
        [](int32_t)
        {
            PixMapConvertPixMap image = NewPixMap();
            image->Create(4, 5, VhColorTypeGray, 1, 0, 7);
            CancelledInvert invert;
            EXPECT_EQ(VhErrorCodeOf([&] { image->ApplyChannelTrafo(invert, 0); }), VhCancel);
            // This locks the whole image, so it also shows that the row lock in use at the time of
            // the cancel was given back.
            const std::string bytes = PixMapConvertBytes(*image);
            // Rows are four pixels long: byte 4 starts row 1, already inverted to 248, and byte 8
            // starts row 2, still 7.
            EXPECT_EQ(uint8_t(bytes[4]), 255 - 7);
            EXPECT_EQ(uint8_t(bytes[8]), 7);
        });
}

// Records every fraction it is given.
class Recorder : public VhProgress
{
public:
    void SetProgress(double fraction) override { fractions.push_back(fraction); }
    std::vector<double> fractions;
};

// The bare converter and the link go through different paths. The first gives 8 bits even from
// this 16-bit source, the second keeps the depth; both carry the resolution over.
TEST(VhPixMapConvert, ConversionPathsAndTheirDepths)
{
    PixMapConvertPixMap source = MakeImage(6, 5, VhColorTypeRGB, 2, 5);
    source->SetXResolution(300);
    source->SetYResolution(150);
    VhDefaultColorTrafo converter(VhColorTypeRGB, VhColorTypeCMYK);
    PixMapConvertPixMap slow = NewPixMap();
    Recorder recorder;
    VhConvertPixMap(*slow, *source, &converter, &recorder);
    EXPECT_EQ(slow->GetFormat(), 1);
    EXPECT_EQ(slow->GetColorType(), VhColorTypeCMYK);
    EXPECT_EQ(slow->GetXResolution(), 300);
    EXPECT_EQ(slow->GetYResolution(), 150);
    EXPECT_EQ(recorder.fractions.back(), 1.0);
    // One pixel converted directly serves as the reference; the tolerance covers rounding to 8
    // bits.
    const VhVector expected = converter.Apply(source->GetPixel(4, 3));
    const VhVector got = slow->GetPixel(4, 3);
    for (int32_t c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], expected[c], 0.5) << c;

    const auto link = MakeLink(VhColorTypeRGB, VhColorTypeCMYK);
    PixMapConvertPixMap fast = NewPixMap();
    Recorder rows;
    VhConvertPixMap(*fast, *source, link.Get(), &rows);
    EXPECT_EQ(fast->GetFormat(), 2);
    EXPECT_EQ(fast->GetYResolution(), 150);
    // Five rows report row / 4, from 0 to 1, and a closing 1 follows when the conversion is done.
    EXPECT_EQ(rows.fractions, (std::vector<double>{0, 0.25, 0.5, 0.75, 1, 1}));

    PixMapConvertPixMap empty = NewPixMap();
    // A source of width 0 has no pixels to convert, and the target then keeps its old type and
    // bytes instead of being emptied.
    empty->Create(0, 5, VhColorTypeRGB, 1, 0, -1);
    PixMapConvertPixMap untouched = MakeImage(2, 2, VhColorTypeGray, 1, 6);
    const std::string before = PixMapConvertBytes(*untouched);
    VhConvertPixMapRows(*untouched, *empty, link.Get(), nullptr);
    EXPECT_EQ(untouched->GetColorType(), VhColorTypeGray);
    EXPECT_EQ(PixMapConvertBytes(*untouched), before);
}

TEST(VhPixMapConvert, DisplayTrafosTakeTheSpotColoursOfTheResources)
{
    const VhColorType sixColours = VhColorTypeNCLR(6);
    PixMapConvertPixMap image = NewPixMap();
    image->Create(1, 1, sixColours, 1, 0, 0);
    VhVector spot(6, sixColours);
    // Full ink in channel 4 alone, the first one after the four process channels, so the converted
    // colour shows what that spot colour stands for.
    spot[4] = 100.0;
    VhVector converted;

    VhObjectPtr<VhDefaultColorTrafo> plain(VhMakeDisplayTrafo(*image, VhColorTypeCMYK), true);
    plain->ConvertColor(converted, VhColorTypeCMYK, spot);
    // Copied because converted is filled again below; this is the result for an image without
    // display records.
    const VhVector withoutRecords = converted;

    VhObjectPtr<VhPhotoShopImageResource> resources(new VhPhotoShopImageResource, true);
    VhRefArray<VhPhotoShopDisplayInfo> records;
    // The records belong to the channels after the first four: this first colour goes to channel
    // 4, the second to channel 5.
    for (const VhVector& colour :
         {VhVector(4, VhColorTypeCMYK, 10, 20, 30, 40), VhVector(4, VhColorTypeCMYK, 0, 90, 0, 0)})
        records.Append(VhPhotoShopDisplayInfo{VhVectorToPhotoShopColor(colour), 0, 2});
    resources->SetChannelDisplayInfo(records);
    image->SetImageResources(resources.Get(), false);
    // Made after the resources are attached; the transform created earlier came from the image
    // without them.
    VhObjectPtr<VhDefaultColorTrafo> display(VhMakeDisplayTrafo(*image, VhColorTypeCMYK), true);
    display->ConvertColor(converted, VhColorTypeCMYK, spot);
    // A spot channel at 100 must give the colour of its own record.
    const double expected[4] = {10, 20, 30, 40};
    for (int32_t c = 0; c < 4; ++c)
        EXPECT_NEAR(converted[c], expected[c], 0.5) << c;
    // The earlier result must be clearly away from the record's colour; otherwise the match above
    // would not prove that the records were used.
    EXPECT_GT(std::fabs(withoutRecords[3] - 40.0) + std::fabs(withoutRecords[0] - 10.0), 1.0);
    // The first spot is cleared so that the magenta of 90 can come only from the second record.
    spot[4] = 0.0;
    spot[5] = 100.0;
    display->ConvertColor(converted, VhColorTypeCMYK, spot);
    EXPECT_NEAR(converted[1], 90.0, 0.5);
}

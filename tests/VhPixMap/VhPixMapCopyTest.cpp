/*
 * Checks how pixels get from one pixmap into another by cropping, copying and compositing. Small
 * images get random or hand-picked bytes, one operation runs, and raw bytes or single pixels are
 * compared with the source. Ranges that do not fit are treated differently: CropFrom shrinks the
 * result, CopyRect throws, and Composite draws just the part that overlaps the target.
 */
#include "VhPixMap.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhPixMapTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using PixMapCopyPixMap = VhObjectPtr<VhPixMap>;
}

TEST(VhPixMapCopy, CropsAreCutToTheSource)
{
    PixMapCopyPixMap source = RandomImage(50, 40, VhColorTypeRGB, 2, 1);
    PixMapCopyPixMap crop(new VhPixMap, true);
    // From column 10 and row 10 a 50 by 40 source has 40 columns and 30 rows left, so crop pixel
    // (5, 7) is source pixel (15, 17).
    crop->CropFrom(*source, 10, 10, 100, 100);
    EXPECT_EQ(crop->GetWidth(), 40);
    EXPECT_EQ(crop->GetHeight(), 30);
    EXPECT_EQ(crop->GetFormat(), 2);
    const VhVector a = crop->GetPixel(5, 7);
    const VhVector b = source->GetPixel(15, 17);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_EQ(a[c], b[c]);
    // Column 60 lies beyond the width of 50, which leaves an empty pixmap instead of an error and
    // drops the earlier crop.
    crop->CropFrom(*source, 60, 10, 100, 100);
    EXPECT_EQ(crop->GetWidth(), 0);
    EXPECT_EQ(crop->GetDataSize(), 0u);
}

TEST(VhPixMapCopy, CopiesAndRectangles)
{
    PixMapCopyPixMap source = RandomImage(3, 3, VhColorTypeGray, 1, 2);
    PixMapCopyPixMap target(new VhPixMap, true);
    target->Create(4, 4, VhColorTypeGray, 1, 0, 0);
    target->CopyRect(*source, 1, 1, 2, 2, 1, 1);
    const std::string bytes = PixelBytes(*target);
    const std::string from = PixelBytes(*source);
    int32_t changed = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        changed += bytes[i] != 0;
    // An upper bound, because a random source byte may itself be 0.
    EXPECT_LE(changed, 4);
    EXPECT_EQ(bytes[5], from[4]);
    EXPECT_EQ(bytes[10], from[8]);
    // Columns 2 to 3 do not fit a width of 3.
    EXPECT_EQ(VhErrorCodeOf([&] { target->CopyRect(*source, 2, 2, 2, 2, 0, 0); }), VhIndexError);

    source->SetXResolution(200);
    PixMapCopyPixMap copy(new VhPixMap, true);
    copy->CopyFrom(*source);
    EXPECT_EQ(PixelBytes(*copy), from);
    EXPECT_EQ(copy->GetXResolution(), 200);
    EXPECT_EQ(VhErrorCodeOf([&] { copy->CopyFrom(*copy); }), VhArgErr);
}

TEST(VhPixMapCopy, CompositeModes)
{
    PixMapCopyPixMap source(new VhPixMap, true);
    source->Create(3, 3, VhColorTypeGray, 1, 0, -1);
    SetPixelBytes(*source, "ABCDEFGHI");
    PixMapCopyPixMap target(new VhPixMap, true);
    target->Create(2, 2, VhColorTypeGray, 1, 0, 0);
    // The offset puts source pixel (1, 1), the E, at the target's origin.
    target->Composite(-1, -1, *source, 0);
    EXPECT_EQ(PixelBytes(*target), "EFHI");

    PixMapCopyPixMap rgb(new VhPixMap, true);
    rgb->Create(1, 1, VhColorTypeRGB, 1, 0, -1);
    SetPixelBytes(*rgb, std::string("\xC8\x32\xFF", 3));
    PixMapCopyPixMap gray(new VhPixMap, true);
    gray->Create(1, 1, VhColorTypeGray, 1, 0, -1);
    SetPixelBytes(*gray, std::string("\x80", 1));
    const VhVector converted = VhConvertColor(VhColorTypeRGB, gray->GetPixel(0, 0));
    rgb->Composite(0, 0, *gray, 1);
    const VhVector darker = rgb->GetPixel(0, 0);
    const double before[3] = {200, 50, 255};
    // Mode 1 keeps the smaller value per channel, after the gray is converted to RGB.
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(darker[c], std::min(before[c], converted[c]), 0.5) << c;

    PixMapCopyPixMap other(new VhPixMap, true);
    other->Create(1, 1, VhColorTypeRGB, 1, 0, -1);
    SetPixelBytes(*other, "xyz");
    rgb->Composite(0, 0, *other, 12);
    EXPECT_EQ(PixelBytes(*rgb), "xyz");
}

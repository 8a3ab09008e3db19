/*
 * Checks a filter that turns near-neutral grid values of an ICC profile into pure black or equal
 * RGB, first on single values and then on a whole printer profile. Profiles are read from disk,
 * handed over with SetProfile and changed in place by Run, so what is written afterwards is the
 * filtered profile. LittleCMS then separates greys through that file, which keeps the result
 * independent of the engine that filtered it.
 */
#include "VhFilterLabGrayToPureBlack.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhGrayFilterTestTools.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
VhObjectPtr<VhICCProfile> GrayFilterReadProfile(const std::string& path)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile(), true);
    profile->ReadFile(VhFileSpec(VhString(path.c_str())), VhICCReadAll);
    return profile;
}

std::string GrayFilterFogra29()
{
    return std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";
}

TEST(VhFilterLabGrayToPureBlackTest, GridValuesOfNeutralColours)
{
    // An empty expected vector means that FilterGridValue must leave its output empty, so it
    // offers no replacement for the device value.
    struct GrayFilterRow
    {
        const char* name;
        bool cmyk;
        int32_t flags;
        VhVector pcs;
        VhVector device;
        VhVector expected;
    };
    const VhVector cmykValue(4, VhColorTypeCMYK, 20, 30, 40, 50);
    const VhVector rgbValue(3, VhColorTypeRGB, 30, 40, 50);
    // The rows bracket the limits. With flag 1, lightness 1 and -1.9 count as black but 2 does
    // not, and chroma 1 passes where 3 fails. With flag 4, the RGB grey has chroma sqrt(0.5² +
    // 0.5²), about 0.71, and passes where 2 fails.
    const std::vector<GrayFilterRow> rows = {
        {"black, chroma 1", true, 1, VhVector(3, VhColorTypeLab, 1, 1, 0), cmykValue,
         VhVector(4, VhColorTypeCMYK, 0, 0, 0, 100)},
        {"black, chroma 3", true, 1, VhVector(3, VhColorTypeLab, 1, 3, 0), cmykValue, VhVector()},
        {"lightness 2 is no black", true, 1, VhVector(3, VhColorTypeLab, 2, 0, 0), cmykValue,
         VhVector()},
        {"lightness -1.9", true, 1, VhVector(3, VhColorTypeLab, -1.9, 0, 0), cmykValue,
         VhVector(4, VhColorTypeCMYK, 0, 0, 0, 100)},
        {"RGB grey", false, 4, VhVector(3, VhColorTypeLab, 40, 0.5, -0.5), rgbValue,
         VhVector(3, VhColorTypeRGB, 40, 40, 40)},
        {"RGB chroma 2", false, 4, VhVector(3, VhColorTypeLab, 40, 2, 0), rgbValue, VhVector()},
        {"RGB grey without flag 4", false, 1, VhVector(3, VhColorTypeLab, 40, 0, 0), rgbValue,
         VhVector()},
        {"device colour as input", false, 4, VhVector(3, VhColorTypeRGB, 40, 40, 40), rgbValue,
         VhVector()},
    };
    VhObjectPtr<VhICCProfile> cmyk = GrayFilterReadProfile(GrayFilterFogra29());
    VhObjectPtr<VhICCProfile> rgb = GrayFilterReadProfile("/usr/share/color/icc/sRGB.icc");
    for (const GrayFilterRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new filter and a new profile copy per row keep flags and changed tables from reaching
        // the next row.
        VhFilterLabGrayToPureBlack filter;
        // The sRGB profile has no tables to filter; a copy of the CMYK one is filtered here.
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile(row.cmyk ? *cmyk : *rgb), true);
        filter.SetProfile(profile.Get(), false);
        filter.Run(row.flags & VhFilterLabGrayToPureBlack::PureBlackFlag, nullptr);
        // A row whose flags equal PureBlackFlag is finished after the first Run; any other row
        // gets a second Run with its full flags on the same filter.
        if (row.flags != VhFilterLabGrayToPureBlack::PureBlackFlag) filter.Run(row.flags, nullptr);
        VhVector out;
        filter.FilterGridValue(out, row.pcs, row.device);
        ASSERT_EQ(out.GetSize(), row.expected.GetSize());
        if (out.GetSize() > 0)
        {
            EXPECT_LT(out.MaxAbsDifference(row.expected), 1e-9);
        }
    }
}

TEST(VhFilterLabGrayToPureBlackTest, PureBlackOfAnRGBProfileIsNeutral)
{
    VhFilterLabGrayToPureBlack filter;
    VhObjectPtr<VhICCProfile> rgb = GrayFilterReadProfile("/usr/share/color/icc/sRGB.icc");
    filter.SetProfile(rgb.Get(), false);
    const VhVector& black = filter.GetPureBlack();
    ASSERT_EQ(black.GetSize(), 3);
    EXPECT_EQ(black[0], black[1]);
    EXPECT_EQ(black[1], black[2]);
    EXPECT_LT(black[0], 5.0);
    EXPECT_EQ(VhErrorCodeOf([&] { filter.SetProfile(nullptr, false); }), VhPtrInvalid);
}

TEST(VhFilterLabGrayToPureBlackTest, GreysOfAFilteredPrinterProfilePrintWithBlack)
{
    VhObjectPtr<VhICCProfile> profile = GrayFilterReadProfile(GrayFilterFogra29());
    VhFilterLabGrayToPureBlack filter;
    filter.SetProfile(profile.Get(), false);
    filter.Run(VhFilterLabGrayToPureBlack::GrayToBlackFlag, nullptr);
    const std::filesystem::path file = VhTestFolder() / "filtered.icc";
    // GrayFilterMeasure opens profiles by path, so the filtered one must be on disk before the
    // loop.
    profile->WriteFile(VhFileSpec(VhString(file.c_str())), 0, false);
    for (const int intent : {0, 1, 2})
    {
        SCOPED_TRACE(intent);
        const GrayFilterSeparation before = GrayFilterMeasure(GrayFilterFogra29(), intent);
        const GrayFilterSeparation after = GrayFilterMeasure(file.string(), intent);
        std::printf("intent %d: %d greys above L* %.1f, largest C, M or Y %.2f %% (unfiltered "
                    "%.2f %%)\n",
                    intent, after.greys, after.blackLightness, after.largestCMY, before.largestCMY);
        // The greys run from the first whole L* above the black ink to 99, so a black at 16.4
        // gives 83 of them. This bound keeps the next checks from passing on a handful of greys.
        EXPECT_GT(after.greys, 50);
        // A profile that LittleCMS cannot open reports -1 and fails here as well.
        EXPECT_EQ(after.blackNotLargest, 0);
        EXPECT_LE(after.largestCMY, 5.0);
        // The unfiltered profile prints its greys with colour inks.
        EXPECT_GT(before.largestCMY, 20.0);
    }
}
} // namespace

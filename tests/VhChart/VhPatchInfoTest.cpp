/*
 * Checks the texts that describe one chart patch: label, name, colour space, values, ink coverage
 * and difference from a reference. VhMakePatchInfo fills a VhPatchInfo from a matrix column, an
 * optional reference colour and optional keywords, and VhPatchInfoText gives a single line for the
 * same patch. The tests start with bare colours and add keywords and references to show which
 * fields change. Density output also depends on a global density status, which the last test sets
 * and puts back.
 */
#include "VhPatchInfo.h"

#include "VhColorChart.h"
#include "VhColorValues.h"
#include "VhDensity.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Every column gets the same values, so a test can pick any patch index and expect the same
// colour.
VhMatrix Column(VhColorType type, std::initializer_list<double> values, int32_t cols = 1)
{
    VhMatrix m(int32_t(values.size()), cols, type);
    for (int32_t c = 0; c < cols; ++c)
    {
        int32_t r = 0;
        for (double v : values)
            m(r++, c) = v;
    }
    return m;
}

bool Has(const VhString& text, const char* part)
{
    return std::string(text.CStr()).find(part) != std::string::npos;
}
} // namespace

TEST(VhPatchInfo, Texts)
{
    // Valid indices are 0 to 23, so both 24 and -1 select no patch and give the chart summary
    // instead.
    const VhMatrix cmyk = Column(VhColorTypeCMYK, {50, 40, 30, 20}, 24);
    EXPECT_STREQ(VhPatchInfoText(24, cmyk, nullptr).CStr(), "24 CMYK Patches");
    EXPECT_STREQ(VhPatchInfoText(-1, cmyk, nullptr).CStr(), "24 CMYK Patches");

    VhPatchInfo info;
    // Without keywords the label is the index plus one, here 4. The coverage is the ink sum 50 +
    // 40 + 30 + 20 = 140, and the empty reference vector leaves the difference empty.
    VhMakePatchInfo(info, 3, cmyk, 0, VhVector(), nullptr);
    EXPECT_STREQ(info.label.CStr(), "4");
    EXPECT_STREQ(info.coverage.CStr(), "TAC=140.0%");
    EXPECT_STREQ(info.difference.CStr(), "");
    EXPECT_STREQ(info.summary.CStr(), "");
    // The expected values come from the formatter itself, so the check does not depend on its
    // padding.
    const VhString values = VhFormatColor(cmyk.GetColumn(3), nullptr, VhFormatColorFixedWidth);
    EXPECT_STREQ(VhPatchInfoText(3, cmyk, nullptr).CStr(),
                 ("Patch 4: CMYK " + std::string(values.CStr()) + " (TAC=140.0%)").c_str());

    VhDataBase keywords;
    // Sample keys count from zero: /3 belongs to the patch that was labelled 4 above, and its ID
    // now replaces that number.
    keywords.SetString("SAMPLE_ID/3", "A4");
    keywords.SetString("SAMPLE_NAME/3", "Brown");
    const char* inks[] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int32_t c = 0; c < 4; ++c)
        VhWriteChannelInfo(&keywords, c, inks[c], VhVector(3, VhColorTypeXYZ, 1, 2, 3),
                           VhColorTypeCMYK, 0);
    // The reference differs in black alone, 25 against 20, hence d=5.0.
    VhMakePatchInfo(info, 3, cmyk, 0, Column(VhColorTypeCMYK, {50, 40, 30, 25}).GetColumn(0),
                    &keywords);
    EXPECT_STREQ(info.label.CStr(), "A4");
    EXPECT_STREQ(info.name.CStr(), "Brown");
    EXPECT_STREQ(info.channelNames.CStr(), "Cyan, Magenta, Yellow, Black");
    EXPECT_TRUE(Has(info.difference, "d=")) << info.difference.CStr();
    EXPECT_STREQ(info.difference.CStr(), "d=5.0");
    EXPECT_TRUE(Has(VhPatchInfoText(3, cmyk, &keywords), "Patch A4 (Brown): CMYK "));
}

TEST(VhPatchInfo, SpotColoursAndDifferences)
{
    const VhMatrix spot = Column(VhColorTypeNCLR(1), {40});
    VhDataBase named;
    named.SetString("SAMPLE_NAME/0", "Pantone 021");
    VhPatchInfo info;
    // A sample name turns the colour space text of a single ink into "Percentage"; without
    // keywords the plain type name is shown.
    VhMakePatchInfo(info, 0, spot, 0, VhVector(), &named);
    EXPECT_STREQ(info.colorSpace.CStr(), "Percentage");
    EXPECT_STREQ(info.coverage.CStr(), "");
    VhMakePatchInfo(info, 0, spot, 0, VhVector(), nullptr);
    EXPECT_STREQ(info.colorSpace.CStr(), VhColorTypeName(VhColorTypeNCLR(1)).CStr());

    // With no SAMPLE_NAME present, the name is put together from the spot ink's name, its
    // percentage and the background.
    VhDataBase ink;
    ink.SetString(".CxF/SpotInk/Name", "Orange");
    ink.SetString(VhSampleKey(4, 0), "40");
    ink.SetString(VhSampleKey(5, 0), "Substrate");
    VhMakePatchInfo(info, 0, spot, 0, VhVector(), &ink);
    EXPECT_STREQ(info.name.CStr(), "Orange 40% Background=Substrate");

    // Lab patch against an XYZ reference: DeltaE 76 after conversion, here the D50 white.
    const VhMatrix lab = Column(VhColorTypeLab, {90, 0, 0});
    // This white converts to about Lab (100, 0, 0), so only L* differs: 100 - 90 = 10.
    VhMakePatchInfo(info, 0, lab, 0, VhVector(3, VhColorTypeXYZ, 96.42, 100, 82.49), nullptr);
    EXPECT_STREQ(info.difference.CStr(), "dE=10.0");
}

TEST(VhPatchInfo, SpectraShownAsLabOrDensity)
{
    // Two flat spectra: column 0 is the bright paper, column 1 the patch under test.
    VhMatrix refl(36, 2, VhColorTypeRefl);
    for (int32_t r = 0; r < 36; ++r)
    {
        refl(r, 0) = 0.9;
        refl(r, 1) = 0.2;
    }
    VhPatchInfo info;
    VhMakePatchInfo(info, 1, refl, 0, VhVector(), nullptr);
    EXPECT_STREQ(info.colorSpace.CStr(),
                 (std::string(VhColorTypeName(VhColorTypeRefl).CStr()) + "/Lab").c_str());
    // Three values, since type 0 shows a spectrum as Lab.
    EXPECT_EQ(VhString(info.values).CountTokens(false, " "), 3);

    // The status is shared by the whole process, so it is restored at the end. The checks in
    // between are EXPECTs, which carry on after a failure; an ASSERT would return early and leave
    // the changed status to later tests.
    const int32_t before = VhGetDensityStatus();
    VhSetDensityStatus(VhDensityStatusT);
    VhMakePatchInfo(info, 1, refl, VhColorTypeDENS, VhVector(), nullptr);
    EXPECT_TRUE(Has(info.colorSpace, "/Status-T")) << info.colorSpace.CStr();
    VhSetDensityStatus(VhDensityStatusMaximum);
    // 0.9 / 0.2 = 4.5 and log10(4.5) = 0.653, shown as one value with a trailing space.
    VhMakePatchInfo(info, 1, refl, VhColorTypeDENS, VhVector(), nullptr);
    // log10(0.9 / 0.2) over the paper white.
    EXPECT_STREQ(info.values.CStr(), "0.65 ");
    VhSetDensityStatus(before);
}

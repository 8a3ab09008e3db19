/*
 * Checks the functions that sort the patches of a colour chart: classifying them by kind,
 * filtering and extracting them, finding which device channel carries which ink, and measuring
 * ramps, corners and histograms. A chart is a pair of matrices with one patch per column, device
 * values in one and measurements in the other, and much of the testing is that both stay in step
 * when columns go. Small tables with hand-made patches cover the rules and edge cases. The fixture
 * loads a real CMYK chart once per test and compares the same functions with simple searches
 * written out here.
 */
#include "VhColorSetAnalysis.h"
#include "../VhColor/VhColorTestTools.h"

#include "VhColorTools.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const char* const Fogra29 = "/usr/share/color/icc/FOGRA29L.ti3";

// The length of the vector comes from the list and not from the type, so the two have to be
// matched by the caller.
VhVector Color(VhColorType type, const std::vector<double>& values)
{
    return VhVector(int32_t(values.size()), type, values.data());
}

// The first column equal to the values, -1 when none is.
int32_t ColumnOf(const VhMatrix& m, const std::vector<double>& values)
{
    // Values are compared exactly, which suits nominal patches such as 100, 0, 0, 0. The list must
    // have an entry for each row of the matrix.
    for (int32_t j = 0; j < m.GetCols(); ++j)
    {
        bool equal = true;
        for (int32_t i = 0; i < m.GetRows(); ++i)
            equal = equal && m(i, j) == values[size_t(i)];
        if (equal) return j;
    }
    return -1;
}

// Exact comparison without tolerance, for results that should be copies of a chart column and not
// computed anew. A vector with more values than the matrix has rows does not match.
bool SameColumn(const VhVector& v, const VhMatrix& m, int32_t column)
{
    for (int32_t i = 0; i < m.GetRows(); ++i)
        if (v.GetValue(i) != m(i, column)) return false;
    return v.GetSize() == m.GetRows();
}

// Holds the chart for the tests that need real measurements. The matrices are read again for each
// test, so a test may change its own pair freely.
class VhColorSetAnalysisFogra29Test : public testing::Test
{
protected:
    void SetUp() override
    {
        ReadTi3(Fogra29, cmyk, lab);
        // The patch count shows that the whole file was read. A failed assertion in SetUp keeps
        // the test body from running on a partial chart.
        ASSERT_EQ(cmyk.GetCols(), 1485);
    }
    // Column j here and column j of lab describe the same patch.
    VhMatrix cmyk;
    VhMatrix lab;
};
} // namespace

TEST(VhColorSetAnalysisTest, ClassifiesPatchesByKind)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        std::vector<double> values;
        uint32_t flags;
    };
    // The masks are written as numbers and not built from the named flags, so a change in the
    // value of a flag shows up here. RGB counts its channels as they stand: red, with one full
    // channel, has the mask of a cyan solid, and yellow that of a two ink overprint. Full CMY gets
    // the mask of RGB black.
    const Row rows[] = {
        {"cmyk paper", VhColorTypeCMYK, {0, 0, 0, 0}, 0x33E0},
        {"cmyk cyan solid", VhColorTypeCMYK, {100, 0, 0, 0}, 0x3E63},
        {"cmyk black solid", VhColorTypeCMYK, {0, 0, 0, 100}, 0x6EE1},
        {"cmyk blue overprint", VhColorTypeCMYK, {100, 100, 0, 0}, 0x3664},
        {"cmyk inner patch", VhColorTypeCMYK, {50, 50, 50, 50}, 0x2000},
        {"rgb white", VhColorTypeRGB, {255, 255, 255}, 0x33E0},
        {"rgb black", VhColorTypeRGB, {0, 0, 0}, 0x72E0},
        {"rgb red", VhColorTypeRGB, {255, 0, 0}, 0x3E63},
        {"rgb yellow", VhColorTypeRGB, {255, 255, 0}, 0x3664},
        {"cmy three solids are black", VhColorTypeCMY, {100, 100, 100}, 0x72E0},
        {"cmyk two inks with black", VhColorTypeCMYK, {40, 0, 0, 60}, 0x2048},
        {"cmyk three inks with black", VhColorTypeCMYK, {40, 30, 0, 60}, 0x2050},
        {"six colours with a fifth ink", VhColorTypeNCLR(6), {0, 0, 0, 0, 70, 0}, 0x241},
        {"lab white", VhColorTypeLab, {100, 0, 0}, 0x1E0},
        {"lab black", VhColorTypeLab, {0, 0, 0}, 0x40E0},
        {"lab gray", VhColorTypeLab, {50, 0.3, -0.3}, 0x80},
        {"lch gray ignores hue", VhColorTypeLCh, {50, 0.2, 200}, 0xC0},
        {"lab chromatic", VhColorTypeLab, {50, 20, 0}, 0},
        {"xyz is never neutral", VhColorTypeXYZ, {50, 50, 50}, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // With a tolerance of 0.5 the Lab patch 50, 0.3, -0.3 still counts as gray, since its
        // chroma is about 0.42. For LCh the chroma of 0.2 decides and the hue of 200 has no
        // effect.
        EXPECT_EQ(VhClassifyColor(Color(row.type, row.values), 0.5), row.flags);
    }
    // Fewer values than the type's channels are refused, not read past.
    EXPECT_EQ(VhErrorCodeOf([] { VhClassifyColor(VhVector(2, VhColorTypeCMYK, 0.0, 0.0), 0.5); }),
              VhIndexError);
    // A colour with no values at all is no error, unlike one with too few: it simply belongs to no
    // class.
    EXPECT_EQ(VhClassifyColor(VhVector(0, VhColorTypeCMYK), 0.5), 0u);
}

TEST(VhColorSetAnalysisTest, CountsAndSelectsByClass)
{
    const VhMatrix device =
        Columns(VhColorTypeCMYK, 4,
                {{0, 0, 0, 0}, {100, 0, 0, 0}, {50, 50, 50, 50}, {0, 0, 0, 100}, {100, 100, 0, 0}});
    const VhMatrix measured = Columns(
        VhColorTypeLab, 3, {{95, 0, 0}, {55, -37, -50}, {30, 0, 0}, {15, 0, 0}, {23, 17, -46}});
    // Cyan and black are the one ink patches. In the next line a patch needs just one of the two
    // classes: paper and black are neutral and the blue overprint has two inks, which makes 3. The
    // even mix of 50 in all four inks is in neither.
    EXPECT_EQ(VhCountColorsOfClass(device, VhPatchOneInk, 0.5), 2);
    EXPECT_EQ(VhCountColorsOfClass(device, VhPatchNeutral | VhPatchTwoInks, 0.5), 3);
    EXPECT_EQ(VhCountColorsOfClass(VhMatrix(4, 0, VhColorTypeCMYK), VhPatchOneInk, 0.5), 0);

    VhMatrix outDevice;
    VhMatrix outMeasured;
    // Only the full cyan and the full black remain; paper and the overprint of two full inks do
    // not count as solids. The lightness of 15 in the second column proves that the measurement
    // moved along with its patch.
    VhSelectPatchesByClass(outDevice, outMeasured, device, measured, VhPatchSolid);
    ASSERT_EQ(outDevice.GetCols(), 2);
    EXPECT_EQ(outDevice.GetType(), VhColorTypeCMYK);
    EXPECT_EQ(outMeasured.GetType(), VhColorTypeLab);
    EXPECT_EQ(outDevice(0, 0), 100.0);
    EXPECT_EQ(outDevice(3, 1), 100.0);
    EXPECT_EQ(outMeasured(0, 1), 15.0);
}

// A large set is classified in pieces over the workers: the patches kept are those the classes
// keep, in order, on one processor as on many, in one whole piece and across several.
TEST(VhColorSetAnalysisTest, FilterOfLargeSetsKeepsWhatTheClassesKeep)
{
    // The two sizes give 512 and 4913 patches.
    for (const int32_t steps : {8, 17})
    {
        SCOPED_TRACE(steps);
        VhMatrix lab(3, steps * steps * steps, VhColorTypeLab);
        for (int32_t j = 0; j < lab.GetCols(); ++j)
        {
            // The column number is split into three digits, with lightness changing slowest and b
            // fastest. For 8 steps, column 75 is 1, 1, 3 and gives a lightness of 14.29, a =
            // -71.43 and b = -14.29. The odd 17 steps matter: their middle step gives a = b = 0
            // exactly, so there are true grays to remove, while 8 steps come no closer to zero
            // than 14.29.
            lab(0, j) = 100.0 * (j / (steps * steps)) / (steps - 1);
            lab(1, j) = -100.0 + 200.0 * (j / steps % steps) / (steps - 1);
            lab(2, j) = -100.0 + 200.0 * (j % steps) / (steps - 1);
        }
        std::vector<int32_t> expected;
        // The reference list comes from classifying one colour at a time in a plain loop, with the
        // same tolerance as the filter.
        for (int32_t j = 0; j < lab.GetCols(); ++j)
            if (!(VhClassifyColor(lab.GetColumn(j), 1.0) & VhPatchNeutral)) expected.push_back(j);
        const auto filtered = [&]
        {
            VhMatrix device(lab), measured(lab);
            // Both matrices start as copies of lab, and the filter changes them through pointers.
            // Unsharing first gives each its own data, so that lab stays intact for the comparison
            // below.
            device.Unshare();
            measured.Unshare();
            VhPatchFilter(&device, &measured).RemoveByClass(0, VhPatchNeutral, 1.0);
            return device;
        };
        VhMatrix alone;
        {
            // The pin lasts until the end of this block. The second run must stay outside it, or
            // both runs would use one processor and the comparison would say nothing.
            const VhTestOneProcessor pinned;
            alone = filtered();
        }
        const VhMatrix split = filtered();
        // The counts are asserted before the loop, because it indexes expected and both results
        // with the same j.
        ASSERT_EQ(split.GetCols(), int32_t(expected.size()));
        ASSERT_EQ(alone.GetCols(), split.GetCols());
        for (int32_t j = 0; j < split.GetCols(); ++j)
        {
            ASSERT_TRUE(VhVectorsEqual(split.GetColumn(j), lab.GetColumn(expected[size_t(j)])))
                << "patch " << j;
            ASSERT_TRUE(VhVectorsEqual(alone.GetColumn(j), split.GetColumn(j))) << "patch " << j;
        }
    }
}

TEST(VhColorSetAnalysisTest, FilterRemovesPatchesFromBothMatrices)
{
    struct Row
    {
        const char* name;
        uint32_t required;
        uint32_t excluded;
        std::vector<double> keptLightness;
    };
    // The kept lightness values name the patches: 95 is paper, 55 cyan, 30 the four ink mix and 15
    // black. In the last row the mix stays although it has more than one ink, which shows that the
    // required class is ignored as soon as an excluded one is given.
    const Row rows[] = {
        {"nothing asked keeps all", 0, 0, {95, 55, 30, 15}},
        {"required one ink", VhPatchOneInk, 0, {55, 15}},
        {"an excluded mask overrides the required one", VhPatchOneInk, VhPatchNeutral, {55, 30}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix device = Columns(VhColorTypeCMYK, 4,
                                  {{0, 0, 0, 0}, {100, 0, 0, 0}, {50, 50, 50, 50}, {0, 0, 0, 100}});
        VhMatrix measured =
            Columns(VhColorTypeLab, 3, {{95, 0, 0}, {55, 0, 0}, {30, 0, 0}, {15, 0, 0}});
        VhPatchFilter(&device, &measured).RemoveByClass(row.required, row.excluded, 0.5);
        ASSERT_EQ(measured.GetCols(), int32_t(row.keptLightness.size()));
        ASSERT_EQ(device.GetCols(), measured.GetCols());
        for (int32_t j = 0; j < measured.GetCols(); ++j)
            EXPECT_EQ(measured(0, j), row.keptLightness[size_t(j)]);
    }

    VhMatrix device = Columns(VhColorTypeCMYK, 4, {{0, 0, 0, 0}, {30, 0, 0, 0}, {80, 0, 0, 0}});
    // Device and measurements are the same matrix here, so the columns must be taken out just
    // once. Taking columns 0 and 2 out a second time would also remove the patch with 30 that is
    // left.
    VhPatchFilter filter(&device, &device);
    // The matrix has four channels, so channel 7 does not exist. Such a request leaves the patches
    // alone.
    filter.RemoveOutsideRange(7, 10, 50);
    EXPECT_EQ(device.GetCols(), 3);
    filter.RemoveOutsideRange(0, 10, 50);
    ASSERT_EQ(device.GetCols(), 1);
    EXPECT_EQ(device(0, 0), 30.0);

    // Measured columns beyond the device's stay; a removed device column past the measured ones
    // takes none with it. One ink keeps columns 1 and 3.
    struct Unequal
    {
        const char* name;
        std::vector<std::vector<double>> measured;
        std::vector<double> keptLightness;
    };
    // Device columns 0 and 2 go in both rows. With five measurements, 95 and 30 go too and the
    // surplus 5 stays; with two, only 95 can go, and the black patch is left without a
    // measurement.
    const Unequal unequal[] = {
        {"more measured", {{95, 0, 0}, {55, 0, 0}, {30, 0, 0}, {15, 0, 0}, {5, 0, 0}}, {55, 15, 5}},
        {"fewer measured", {{95, 0, 0}, {55, 0, 0}}, {55}},
    };
    for (const Unequal& row : unequal)
    {
        SCOPED_TRACE(row.name);
        VhMatrix inks = Columns(VhColorTypeCMYK, 4,
                                {{0, 0, 0, 0}, {100, 0, 0, 0}, {50, 50, 50, 50}, {0, 0, 0, 100}});
        VhMatrix measured = Columns(VhColorTypeLab, 3, row.measured);
        VhPatchFilter(&inks, &measured).RemoveByClass(VhPatchOneInk, 0, 0.5);
        ASSERT_EQ(inks.GetCols(), 2);
        EXPECT_EQ(inks(0, 0), 100.0);
        EXPECT_EQ(inks(3, 1), 100.0);
        ASSERT_EQ(measured.GetCols(), int32_t(row.keptLightness.size()));
        for (int32_t j = 0; j < measured.GetCols(); ++j)
            EXPECT_EQ(measured(0, j), row.keptLightness[size_t(j)]);
    }
}

TEST(VhColorSetAnalysisTest, FindsChannelRoleFromSolids)
{
    struct Row
    {
        const char* name;
        std::vector<std::vector<double>> solids;
        // The channel numbers found for cyan, magenta, yellow and black, in this order, with -1
        // for a role that no channel fills.
        int32_t roles[4];
    };
    // Column j holds the measured solid of device channel j. A near gray such as 60, 5, 5 cannot
    // be cyan, and the other three roles are still found. In the fourth row the first solid could
    // suit cyan or magenta but gets one role only. A lightness of 30 is not enough for black when
    // the chroma is 60.
    const Row rows[] = {
        {"plain cmyk", {{55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {16, 0, 0}}, {0, 1, 2, 3}},
        {"permuted", {{89, -5, 93}, {16, 0, 0}, {55, -37, -50}, {48, 74, -3}}, {2, 3, 0, 1}},
        {"no chromatic cyan", {{60, 5, 5}, {48, 74, -3}, {89, -5, 93}, {16, 0, 0}}, {-1, 1, 2, 3}},
        {"two roles never share a channel", {{50, 70, -60}, {89, -5, 93}}, {0, -1, 1, -1}},
        {"dark chromatic black is refused",
         {{55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {30, 60, 0}},
         {0, 1, 2, -1}},
        {"no solids", {}, {-1, -1, -1, -1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The 9 is no possible answer, so a role the function forgets to write is told apart from
        // one it reports as -1.
        int32_t roles[4] = {9, 9, 9, 9};
        VhFindCMYKChannelsFromSolids(Columns(VhColorTypeLab, 3, row.solids), &roles[0], &roles[1],
                                     &roles[2], &roles[3]);
        for (int32_t r = 0; r < 4; ++r)
            EXPECT_EQ(roles[r], row.roles[r]) << "role " << r;
    }
}

TEST(VhColorSetAnalysisTest, HueSectorLiesBetweenTheOtherTwoPrimaries)
{
    const VhVector cyan(3, VhColorTypeLab, 55.0, -37.0, -50.0);
    const VhVector magenta(3, VhColorTypeLab, 48.0, 74.0, -3.0);
    const VhVector yellow(3, VhColorTypeLab, 89.0, -5.0, 93.0);
    struct Row
    {
        const char* name;
        VhVector color;
        int32_t sector;
    };
    // The sector carries the number of the primary that does not border it: 0 lies opposite cyan,
    // 1 opposite magenta and 2 opposite yellow. The first row crosses the zero of the hue circle,
    // with magenta at about -2 degrees, red at 35 and yellow at 93, so a plain comparison of
    // angles from 0 to 360 would get it wrong.
    const Row rows[] = {
        {"red between magenta and yellow", VhVector(3, VhColorTypeLab, 47.0, 68.0, 48.0), 0},
        {"green between cyan and yellow", VhVector(3, VhColorTypeLab, 50.0, -65.0, 27.0), 1},
        {"blue between cyan and magenta", VhVector(3, VhColorTypeLab, 24.0, 22.0, -46.0), 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhHueSectorOfColor(cyan, magenta, yellow, row.color), row.sector);
    }
}

TEST(VhColorSetAnalysisTest, ExtractsSmallerSpaces)
{
    const VhMatrix device = Columns(
        VhColorTypeCMYK, 4, {{10, 20, 30, 0}, {10, 20, 30, 40}, {0, 0, 0, 55}, {5, 0, 0, 0.005}});
    // The lightness values 1 to 4 are just patch numbers, which makes it easy to see which columns
    // were kept.
    const VhMatrix measured =
        Columns(VhColorTypeLab, 3, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    struct Row
    {
        const char* name;
        VhColorType target;
        int32_t rows;
        std::vector<double> keptLightness;
        std::vector<double> firstChannel;
    };
    // A black of 0.005 counts as none, so patch 4 belongs to CMY. Patch 2 mixes colours with black
    // and fits neither target. For gray, the black channel becomes the single row, so its 55 is
    // now in row 0.
    const Row rows[] = {
        {"cmy keeps the patches without black", VhColorTypeCMY, 3, {1, 4}, {10, 5}},
        {"gray keeps black alone", VhColorTypeGray, 1, {3}, {55}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The function rewrites both matrices in place, so each row starts from fresh copies.
        VhMatrix d = device;
        VhMatrix m = measured;
        VhExtractSubspaceColors(d, m, row.target);
        EXPECT_EQ(d.GetType(), row.target);
        ASSERT_EQ(d.GetRows(), row.rows);
        ASSERT_EQ(d.GetCols(), int32_t(row.firstChannel.size()));
        ASSERT_EQ(m.GetCols(), int32_t(row.keptLightness.size()));
        EXPECT_EQ(m.GetRows(), 3);
        for (int32_t j = 0; j < d.GetCols(); ++j)
        {
            EXPECT_EQ(d(0, j), row.firstChannel[size_t(j)]);
            EXPECT_EQ(m(0, j), row.keptLightness[size_t(j)]);
        }
    }

    // In RGB a gray is a patch with three equal channels: 128 and 0 are kept and red is dropped
    // together with its measurement.
    VhMatrix rgb = Columns(VhColorTypeRGB, 3, {{128, 128, 128}, {255, 0, 0}, {0, 0, 0}});
    VhMatrix rgbMeasured = Columns(VhColorTypeLab, 3, {{54, 0, 0}, {54, 80, 67}, {0, 0, 0}});
    VhExtractSubspaceColors(rgb, rgbMeasured, VhColorTypeGray);
    EXPECT_EQ(rgb.GetCols(), 2);
    EXPECT_EQ(rgbMeasured.GetCols(), 2);
    EXPECT_EQ(rgbMeasured(0, 1), 0.0);

    VhMatrix same = device;
    VhMatrix sameMeasured = measured;
    // A target with as many channels as the source removes nothing: the values stay and only the
    // type changes.
    VhExtractSubspaceColors(same, sameMeasured, VhColorTypeNCLR(4));
    EXPECT_EQ(same.GetType(), VhColorTypeNCLR(4));
    EXPECT_TRUE(VhMatricesEqual(same, device));

    struct Refused
    {
        const char* name;
        VhColorType from;
        int32_t rows;
        VhColorType target;
    };
    // A space cannot gain channels, a device space cannot become Lab, and gray needs a source from
    // which black or gray can be told.
    const Refused refused[] = {
        {"cmy into cmyk", VhColorTypeCMY, 3, VhColorTypeCMYK},
        {"cmyk into lab", VhColorTypeCMYK, 4, VhColorTypeLab},
        {"two inks into gray have no black", VhColorTypeNCLR(2), 2, VhColorTypeGray},
    };
    for (const Refused& row : refused)
    {
        SCOPED_TRACE(row.name);
        VhMatrix d(row.rows, 2, row.from);
        VhMatrix m = measured;
        EXPECT_EQ(VhErrorCodeOf([&] { VhExtractSubspaceColors(d, m, row.target); }), VhArgErr);
        // The refusal has to come before any change, so the caller still has both matrices as they
        // were.
        EXPECT_EQ(d.GetType(), row.from);
        EXPECT_EQ(m.GetCols(), 4);
    }
}

TEST(VhColorSetAnalysisTest, RemovesMaskedChannels)
{
    VhMatrix device = Columns(VhColorTypeCMYK, 4,
                              {{10, 0, 30, 0}, {10, 20, 30, 40}, {0, 0, 0, 55}, {5, 0, 7, 0}});
    VhMatrix measured = Columns(VhColorTypeLab, 3, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    // A 1 in the mask removes the channel. Patches that use a removed channel go as well, since
    // their measurement would no longer match the remaining inks: columns 1 and 2 have magenta or
    // black in them, so columns 0 and 3 are left.
    VhRemoveMaskedChannels(device, measured, VhVector(4, 0, 0.0, 1.0, 0.0, 1.0));
    EXPECT_EQ(device.GetType(), VhDeviceColorType(2));
    ASSERT_EQ(device.GetRows(), 2);
    ASSERT_EQ(device.GetCols(), 2);
    // The former third channel is now row 1, as the remaining channels close up.
    EXPECT_EQ(device(1, 0), 30.0);
    EXPECT_EQ(device(0, 1), 5.0);
    ASSERT_EQ(measured.GetCols(), 2);
    EXPECT_EQ(measured(0, 1), 4.0);
}

TEST(VhColorSetAnalysisTest, ChannelRampInAscendingOrder)
{
    const VhMatrix device = Columns(VhColorTypeCMYK, 4,
                                    {{0, 0, 0, 0},
                                     {50, 0, 0, 0},
                                     {25, 0, 0, 0},
                                     {25, 5, 0, 0},
                                     {0, 0, 0, 0},
                                     {100, 0, 0, 0.005},
                                     {25, 0, 0, 0}});
    struct Row
    {
        const char* name;
        bool unique;
        std::vector<int32_t> ramp;
    };
    // The result lists column numbers, sorted by the value of channel 0: 0 in columns 0 and 4, 25
    // in 2 and 6, 50 in 1 and 100 in 5. Column 3 is not part of the ramp because of its 5 percent
    // magenta, while the 0.005 black in column 5 is small enough to pass.
    const Row rows[] = {
        {"equal keys stay in column order", false, {0, 4, 2, 6, 1, 5}},
        {"unique keeps the first of each value", true, {0, 2, 1, 5}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhRefArray<int32_t> ramp;
        VhFindChannelRamp(ramp, device, 0, row.unique);
        std::vector<int32_t> got;
        for (int32_t k = 0; k < ramp.GetCount(); ++k)
            got.push_back(ramp.GetAt(k));
        EXPECT_EQ(got, row.ramp);
    }
}

TEST(VhColorSetAnalysisTest, CountsPatchKindsAndCorners)
{
    const VhMatrix rgbGrid = Columns(VhColorTypeRGB, 3,
                                     {{0, 0, 0},
                                      {0, 0, 255},
                                      {0, 255, 0},
                                      {0, 255, 255},
                                      {255, 0, 0},
                                      {255, 0, 255},
                                      {255, 255, 0},
                                      {255, 255, 255},
                                      {100, 100, 100},
                                      {100, 0, 0}});
    int32_t single = -1;
    int32_t surface = -1;
    int32_t inner = -1;
    VhCountPatchKinds(rgbGrid, &single, &surface, &inner);
    // The kinds overlap. Three full primaries and the 100, 0, 0 patch have a single channel, and
    // those four are counted again among the nine on the surface. Only the gray of 100 is inside,
    // so surface and inner together give the ten patches.
    EXPECT_EQ(single, 4);
    EXPECT_EQ(surface, 9);
    EXPECT_EQ(inner, 1);
    EXPECT_TRUE(VhHasAllCorners(rgbGrid));

    VhMatrix missing = rgbGrid;
    // Replaces the corner 255, 0, 255 by a patch one step short of it, which is not accepted as a
    // corner.
    missing.SetColumn(5, VhVector(3, VhColorTypeRGB, 255.0, 0.0, 254.0));
    EXPECT_FALSE(VhHasAllCorners(missing));
    EXPECT_FALSE(VhHasAllCorners(VhMatrix(3, 0, VhColorTypeRGB)));
}

TEST(VhColorSetAnalysisTest, HistogramOverNominalOrOwnRange)
{
    // CMY runs from 0 to 100, so four bins are 25 wide and a value on a border belongs to the
    // upper bin: 25 goes to bin 1 and 50 to bin 2. The third channel has the awkward values: -5
    // and NAN are counted in the first bin and 1e300 in the last, so no patch is lost and each row
    // adds up to 4.
    const VhMatrix cmy = Columns(VhColorTypeCMY, 3,
                                 {{0, 0, -5}, {49.9, 100, 50}, {50, 100, 1e300}, {99.9, 25, NAN}});
    VhMatrix h;
    VhChannelHistogram(h, cmy, 4);
    ASSERT_EQ(h.GetRows(), 3);
    ASSERT_EQ(h.GetCols(), 4);
    const double expected[3][4] = {{1, 1, 1, 1}, {1, 1, 0, 2}, {2, 0, 1, 1}};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t b = 0; b < 4; ++b)
            EXPECT_EQ(h(i, b), expected[i][b]) << "channel " << i << " bin " << b;

    // An unknown type counts over each row's own range; a flat row counts by its value.
    VhMatrix other = Columns(0, 2, {{10, 3}, {20, 3}, {30, 3}});
    // The first row spans 10 to 30, and its largest value must still fall into the last bin and
    // not one past it. The flat row has no width to divide by; its three patches end up together
    // in bin 2.
    VhChannelHistogram(h, other, 3);
    EXPECT_EQ(h(0, 0), 1.0);
    EXPECT_EQ(h(0, 1), 1.0);
    EXPECT_EQ(h(0, 2), 1.0);
    EXPECT_EQ(h(1, 2), 3.0);
    EXPECT_EQ(VhErrorCodeOf([&] { VhChannelHistogram(h, cmy, 0); }), VhArgErr);
}

TEST_F(VhColorSetAnalysisFogra29Test, PaperIsTheFirstSampleAndBlackTheDarkestCandidate)
{
    VhVector black;
    VhVector paper;
    VhGetPaperAndBlack(cmyk, lab, black, paper);
    EXPECT_TRUE(SameColumn(paper, lab, 0));
    EXPECT_EQ(paper.GetType(), VhColorTypeLab);

    // L* + C*/2 straight from the file's Lab values.
    int32_t darkest = -1;
    double smallest = 0.0;
    // Full overprint, black alone and the three colours without black are the patches that may be
    // the darkest. Which of them wins depends on the measurements, so it is worked out here and
    // not written down.
    for (const std::vector<double>& candidate :
         std::vector<std::vector<double>>{{100, 100, 100, 100}, {0, 0, 0, 100}, {100, 100, 100, 0}})
    {
        const int32_t j = ColumnOf(cmyk, candidate);
        // A candidate that the chart lacks gives -1, which must not be used as a column number in
        // the next line.
        ASSERT_GE(j, 0);
        const double darkness = lab(0, j) + 0.5 * std::hypot(lab(1, j), lab(2, j));
        // The negative index marks the first candidate, so the starting 0 in smallest is not taken
        // for a real darkness.
        if (darkest < 0 || darkness < smallest)
        {
            darkest = j;
            smallest = darkness;
        }
    }
    EXPECT_TRUE(SameColumn(black, lab, darkest));
}

TEST_F(VhColorSetAnalysisFogra29Test, OnePatchDecidesByMeasurementsAlone)
{
    VhVector black;
    VhVector paper;
    // One device patch cannot be paired with 1485 measurements. The result must then equal what
    // VhFindWhiteAndBlack takes from the measurements alone, instead of an error.
    VhGetPaperAndBlack(VhMatrix(4, 1, VhColorTypeCMYK), lab, black, paper);
    VhVector expectedBlack;
    VhVector expectedPaper;
    VhFindWhiteAndBlack(lab, expectedBlack, expectedPaper);
    EXPECT_TRUE(VhVectorsEqual(black, expectedBlack));
    EXPECT_TRUE(VhVectorsEqual(paper, expectedPaper));
}

TEST_F(VhColorSetAnalysisFogra29Test, ChannelRolesFollowTheInks)
{
    int32_t roles[4] = {};
    VhFindChartCMYKChannels(cmyk, lab, &roles[0], &roles[1], &roles[2], &roles[3]);
    EXPECT_EQ(roles[0], 0);
    EXPECT_EQ(roles[1], 1);
    EXPECT_EQ(roles[2], 2);
    EXPECT_EQ(roles[3], 3);

    // The same chart with its device channels exchanged: 0 holds yellow, 1 black, 2 cyan, 3
    // magenta.
    VhMatrix permuted = cmyk;
    const int32_t from[4] = {2, 3, 0, 1};
    // Row i of the new matrix is row from[i] of the old one. The measurements stay as they are,
    // because the patches are still in the same order and only the naming of the channels differs.
    // Cyan was row 0 and is now row 2, so its role must come back as 2.
    for (int32_t i = 0; i < 4; ++i)
        permuted.SetRow(i, cmyk.GetRow(from[i]));
    VhFindChartCMYKChannels(permuted, lab, &roles[0], &roles[1], &roles[2], &roles[3]);
    EXPECT_EQ(roles[0], 2);
    EXPECT_EQ(roles[1], 3);
    EXPECT_EQ(roles[2], 0);
    EXPECT_EQ(roles[3], 1);

    // The same red as in the hue sector test above, now judged against primaries that the function
    // takes from the chart itself.
    const VhVector red(3, VhColorTypeLab, 47.0, 68.0, 48.0);
    EXPECT_EQ(VhFindChartHueSector(cmyk, lab, red), 0);
}

TEST_F(VhColorSetAnalysisFogra29Test, CmySubspaceKeepsThePatchesWithoutBlack)
{
    std::vector<int32_t> withoutBlack;
    // The limit of 0.01 is the amount of black that still counts as none, in line with the 0.005
    // patch in the small test.
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
        if (std::fabs(cmyk(3, j)) <= 0.01) withoutBlack.push_back(j);
    // Makes sure that the comparison has something to work on, since an empty list would match an
    // empty result.
    ASSERT_GT(withoutBlack.size(), 100u);

    VhMatrix device = cmyk;
    VhMatrix measured = lab;
    VhExtractSubspaceColors(device, measured, VhColorTypeCMY);
    EXPECT_EQ(device.GetType(), VhColorTypeCMY);
    ASSERT_EQ(device.GetRows(), 3);
    ASSERT_EQ(device.GetCols(), int32_t(withoutBlack.size()));
    ASSERT_EQ(measured.GetCols(), int32_t(withoutBlack.size()));
    for (int32_t k = 0; k < device.GetCols(); ++k)
    {
        // Output column k must be the k-th match in chart order, copied exactly. Checking device
        // and measurements against the same j shows that the pairs were not mixed up.
        const int32_t j = withoutBlack[size_t(k)];
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(device(i, k), cmyk(i, j));
            EXPECT_EQ(measured(i, k), lab(i, j));
        }
    }
}

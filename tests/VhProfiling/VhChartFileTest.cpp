/*
 * Checks that reading a printer profile as a chart gives the characterization data stored in it,
 * the same as reading the .ti3 target directly. ReadTi3 supplies the reference values, and
 * ExpectSame compares them with the chart's blocks. A profile without such data gives an empty
 * chart, and a truncated one gives an error code.
 */
#include "VhChartFile.h"

#include "../VhColor/VhTi3TestTools.h"
#include "VhColorChart.h"
#include "VhColors.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char* const ChartFileFograTarget = "/usr/share/color/icc/FOGRA29L.ti3";
const std::string ChartFileFograProfile = std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";
const char* const ChartFileSRGB = "/usr/share/color/icc/colord/sRGB.icc";

// Type and size are asserted before the values, so the loops never index past the smaller matrix.
// An ASSERT leaves only this helper; the calling test goes on with its next check.
void ExpectSame(const VhMatrix& actual, const VhMatrix& expected)
{
    ASSERT_EQ(actual.GetType(), expected.GetType());
    ASSERT_EQ(actual.GetCols(), expected.GetCols());
    ASSERT_EQ(actual.GetRows(), expected.GetRows());
    for (int32_t j = 0; j < actual.GetCols(); ++j)
        for (int32_t i = 0; i < actual.GetRows(); ++i)
            ASSERT_NEAR(actual(i, j), expected(i, j), 1e-9) << "patch " << j;
}
} // namespace

// colprof keeps the characterization data it was made from; the chart of the profile holds the
// published FOGRA29 numbers.
TEST(VhChartFileTest, PrinterProfileGivesTheDataItWasMadeFrom)
{
    VhMatrix cmyk, lab;
    ReadTi3(ChartFileFograTarget, cmyk, lab);
    for (const std::string& path : {ChartFileFograProfile, std::string(ChartFileFograTarget)})
    {
        SCOPED_TRACE(path);
        VhColorChart chart;
        VhReadChartFile(chart, VhFileSpec(path.c_str()));
        // The block is asked for by class, not by type, so the type check in ExpectSame is what
        // proves it to be CMYK.
        ExpectSame(chart.GetData(VhColorClassDevice), cmyk);
        ExpectSame(chart.GetData(VhColorTypeLab), lab);
        EXPECT_EQ(std::string(chart.GetFileSpec().GetPath().CStr()), path);
    }
    VhColorChart chart;
    VhReadChartFile(chart, VhFileSpec(ChartFileFograProfile.c_str()));
    // The keyword holds the file name without its folder.
    EXPECT_EQ(std::string(chart.GetKeyword("REFERENCE_PROFILE", "").CStr()), "fogra29_v2.icc");
}

TEST(VhChartFileTest, ProfilesWithoutDataOrBrokenGiveNothingOrTheReadersError)
{
    VhColorChart chart;
    chart.SetKeyword("Stale", "1");
    VhReadChartFile(chart, VhFileSpec(ChartFileSRGB));
    // A profile without characterization data is no error, yet it still clears the old keywords.
    EXPECT_EQ(chart.GetBlockCount(), 0);
    EXPECT_EQ(std::string(chart.GetKeyword("Stale", "gone").CStr()), "gone");

    const auto path = VhTestFolder() / "cut.icc";
    std::string bytes = VhReadTestFile(ChartFileFograProfile);
    bytes.resize(bytes.size() / 2);
    VhWriteTestFile(path, bytes);
    EXPECT_EQ(VhErrorCodeOf([&] { VhReadChartFile(chart, VhFileSpec(path.c_str())); }), 19);
}

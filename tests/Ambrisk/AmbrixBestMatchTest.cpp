/*
 * Checks the tab-separated best-match report that a profiler computes when its "CalcBestMatch"
 * option is read. Patches are given colours taken from the FOGRA29 profile, which also serves as
 * the reference, so unscaled solids must match it at full strength. Scaling the lightness of the
 * solids gives data that departs from the reference. The reference has to be set before the report
 * is read; without one the report is an error text.
 */
#include "AmbrixProfiler.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const fs::path kBestMatchFogra = fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";

// Empty parts between separators are kept, but a separator at the very end yields no extra part:
// "a\tb\t" gives two fields. The test therefore has to check for a trailing newline on the text
// itself.
std::vector<std::string> BestMatchSplit(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// Paper, the four solids and a few mixtures, with the FOGRA29 profile's own colours; the solids
// darkened by scale (1 keeps them).
void BestMatchSetData(AmbrixProfiler& profiler, double scale)
{
    // Channels are rows and patches are columns, so the table below, which lists one patch per
    // line, is transposed while copying.
    VhMatrix device(4, 7, VhColorTypeCMYK);
    const double patches[7][4] = {{0, 0, 0, 0},   {100, 0, 0, 0},  {0, 100, 0, 0},  {0, 0, 100, 0},
                                  {0, 0, 0, 100}, {50, 40, 40, 0}, {20, 60, 10, 10}};
    for (int32_t j = 0; j < 7; ++j)
        for (int32_t i = 0; i < 4; ++i)
            device(i, j) = patches[j][i];
    VhICCProfile profile;
    profile.ReadFile(VhFileSpec(kBestMatchFogra.c_str()), VhICCReadAll);
    VhObjectPtr<VhTrafo> toPCS(profile.CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
    // The conversion to Lab makes row 0 the lightness, which the scaling below depends on.
    VhMatrix lab = VhConvertColorMatrix(VhColorTypeLab, toPCS->ApplyMatrix(device));
    // Columns 1 to 4 are the solids; paper in column 0 and the mixtures in columns 5 and 6 keep
    // their colours. With a scale of 0.9 a lightness of 50 becomes 45, while a and b stay.
    for (int32_t j = 1; j <= 4; ++j)
        lab(0, j) *= scale;
    VhVectorDataSet deviceSet{}, measuredSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&measuredSet, &lab);
    profiler.SetDCSData(7, &deviceSet);
    profiler.SetPCSData(7, &measuredSet);
}
} // namespace

TEST(AmbrixBestMatchTest, IdenticalSolidsMatchAtOneHundredPercent)
{
    AmbrixProfiler profiler;
    BestMatchSetData(profiler, 1.0);
    profiler.SetOption("RefProfile", kBestMatchFogra.c_str());
    const std::string report = VhTestStr(profiler.GetOption("CalcBestMatch", ""));
    const std::vector<std::string> lines = BestMatchSplit(report, '\n');
    // One header line plus one line for each of the four channels, so channel n is found at line n
    // + 1.
    ASSERT_EQ(lines.size(), 5u) << report;
    EXPECT_EQ(lines[0], "Channel\tReference_L\tReference_a\tReference_b\tCurrent_L\tCurrent_a"
                        "\tCurrent_b\tCurrent_Density\tCurrent_dE76\tBestMatch(%)\tBestMatch_L"
                        "\tBestMatch_a\tBestMatch_b\tBestMatch_Density\tBestMatch_dE76");
    EXPECT_NE(report.back(), '\n');
    for (int32_t channel = 0; channel < 4; ++channel)
    {
        SCOPED_TRACE(channel);
        const std::vector<std::string> fields = BestMatchSplit(lines[size_t(channel + 1)], '\t');
        ASSERT_EQ(fields.size(), 15u);
        EXPECT_EQ(fields[0], std::to_string(channel));
        EXPECT_EQ(fields[9], "100.00");
        // Current and best-match columns: Lab, density and colour difference.
        for (int32_t k = 0; k < 5; ++k)
            EXPECT_EQ(fields[size_t(4 + k)], fields[size_t(10 + k)]) << k;
        EXPECT_EQ(fields[8], "0.00");
        EXPECT_NE(fields[7], "0.000");
    }
    // Reading the option also stores the report under the same key, so the option list holds the
    // text just returned.
    EXPECT_EQ(VhTestStr(profiler.GetOptions().GetString("CalcBestMatch", "")), report);
}

TEST(AmbrixBestMatchTest, WithoutReferenceTheReportIsTheError)
{
    AmbrixProfiler profiler;
    BestMatchSetData(profiler, 1.0);
    // The problem is reported as the returned text, not as an exception, so a caller must look at
    // the content.
    EXPECT_EQ(VhTestStr(profiler.CalcBestMatchReport()), "Error = PtrInvalid");
}

TEST(AmbrixBestMatchTest, EveryReadingRecomputesTheReport)
{
    AmbrixProfiler profiler;
    BestMatchSetData(profiler, 1.0);
    profiler.SetOption("RefProfile", kBestMatchFogra.c_str());
    const std::string first = VhTestStr(profiler.GetOption("CalcBestMatch", ""));
    // Only the measured data changes; the reference option stays. Since the first report is
    // already stored under the key, the second reading differs only if it is computed anew instead
    // of taken from the options.
    BestMatchSetData(profiler, 0.9);
    const std::string second = VhTestStr(profiler.GetOption("CalcBestMatch", ""));
    EXPECT_NE(first, second);
    EXPECT_EQ(VhTestStr(profiler.GetOptions().GetString("CalcBestMatch", "")), second);
    const std::vector<std::string> fields = BestMatchSplit(BestMatchSplit(second, '\n')[1], '\t');
    ASSERT_EQ(fields.size(), 15u);
    EXPECT_NE(fields[8], "0.00");
}

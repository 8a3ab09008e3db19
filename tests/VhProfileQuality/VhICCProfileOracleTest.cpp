// The profile quality tests against ArgyllCMS and LittleCMS on colprof's FOGRA29 profile and
// colord's sRGB profile.
#include "VhICCProfileTest.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhGamut.h"
#include "VhPredefinedColorCharts.h"
#include "VhProfileTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace VhProfileTestTools;

// The printer profile shared by most of these tests. The reference numbers in the oracle files
// belong to it, so the two have to be replaced together.
const fs::path kOracleFogra29 = LutProfile("fogra29_v2.icc");
const fs::path kOracleSRGB = "/usr/share/color/icc/colord/sRGB.icc";

// The return value of RunTest is dropped because the callers judge the entries. Tests that need
// it, or the samples the runner keeps, build a runner of their own.
VhTestResult RunOracleTest(VhICCProfile& profile, int32_t type, int32_t intent)
{
    VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(&profile, false), true);
    runner->SetIntent(intent);
    runner->RunTest(type);
    VhTestResult results;
    runner->GetResults(results);
    return results;
}

// The number of channels comes from the text, so a caller that goes through the result by index
// has to compare sizes first.
VhVector OracleVector(const VhString& text)
{
    VhVector v;
    v.Parse(text);
    return v;
}

// A fatal assertion is not possible in a function that returns a value, so an empty file is
// reported and 0 returned. The caller's quotient then becomes infinite and fails too.
double OracleNumber(const fs::path& path)
{
    const std::vector<std::vector<double>> lines = ReadNumberLines(path);
    EXPECT_FALSE(lines.empty()) << path;
    return lines.empty() ? 0.0 : lines[0][0];
}

// The length is compared first. The sizes are unsigned, so with a tail longer than the text the
// subtraction would wrap to a huge position.
bool OracleEndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

TEST(VhICCProfileOracleTest, PrecisionAgainstProfcheck)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile(kOracleFogra29);
    VhTestResult results = RunOracleTest(*profile, VhProfileTestPrecisionDCS2PCS, 1);
    // The first number in the file is the maximum and the second the average. They are used below
    // in the opposite order to the entry's values.
    const std::vector<double> profcheck = ReadNumberLines(OracleFile("profcheck.txt")).at(0);
    // The entry is named after the absolute intent although the run was set to 1, the relative
    // one. Measured colours are compared absolutely here.
    const char* entry = "Tests/PrecisionDCS2PCSAbsoluteColorimetric/";
    const double average = results.GetDouble(VhString(entry) + "Values/Average", -1);
    const double maximum = results.GetDouble(VhString(entry) + "Values/Maximum", -1);
    // Absolute round trips differ by about 0.07 mean between ArgyllCMS and the ICC method.
    EXPECT_NEAR(average, profcheck[1], 0.2);
    // The maximum rests on a single patch and moves more between two interpolations than the mean
    // does, so it gets the wider margin.
    EXPECT_NEAR(maximum, profcheck[0], 1.0);
    EXPECT_EQ(results.GetString(VhString(entry) + "Values/ColorSpace", ""), "Lab");
    EXPECT_EQ(results.GetString(VhString(entry) + "Success", ""), "true");
}

TEST(VhICCProfileOracleTest, RelativeRoundTripAgainstXicclu)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile(kOracleFogra29);
    VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(profile.Get(), false), true);
    // The test samples are the IT8.7/4 layout whose published measurements TR003.ti3 holds.
    const std::vector<std::vector<double>> cmyk = ReadNumberLines(OracleFile("tr003_cmyk.txt"));
    // The chart and the file may list the same patches in a different order. Both are sorted by
    // their inks and then compared pair by pair. Equal counts are required first, so that the loop
    // stays inside both lists.
    const VhMatrix samples = runner->MakeTestSamples();
    ASSERT_EQ(size_t(samples.GetCols()), cmyk.size());
    std::vector<std::vector<double>> sortedChart, sortedFile = cmyk;
    for (int32_t col = 0; col < samples.GetCols(); ++col)
    {
        const VhVector v = samples.GetColumn(col);
        sortedChart.push_back({v[0], v[1], v[2], v[3]});
    }
    std::sort(sortedChart.begin(), sortedChart.end());
    std::sort(sortedFile.begin(), sortedFile.end());
    for (size_t i = 0; i < sortedFile.size(); ++i)
        for (size_t c = 0; c < 4; ++c)
            ASSERT_NEAR(sortedChart[i][c], sortedFile[i][c], 1e-6) << i;

    const std::vector<std::vector<double>> lab = ReadNumberLines(OracleFile("tr003_lab.txt"));
    // Line i of this file is the round-tripped colour of line i in the Lab file. Nothing else ties
    // the two together, hence the check that they have the same length.
    const std::vector<std::vector<double>> round = ReadNumberLines(OracleFile("tr003_round.txt"));
    ASSERT_EQ(lab.size(), round.size());
    double sum = 0;
    // The distance of each pair in Lab, lightness and both colour axes together, is summed for the
    // mean.
    for (size_t i = 0; i < lab.size(); ++i)
        sum +=
            std::hypot(lab[i][0] - round[i][0], lab[i][1] - round[i][1], lab[i][2] - round[i][2]);
    const double argyllMean = sum / double(lab.size());

    runner->SetIntent(1);
    EXPECT_TRUE(runner->RunTest(VhProfileTestPCSIntegrity));
    VhDataBase results;
    runner->GetResults(results);
    const double mean =
        results.GetDouble("Tests/IntegrityPCSRelativeColorimetric/Values/Average", -1);
    // The same round trip through LittleCMS's interpolation of the tables.
    cmsHPROFILE printer = cmsOpenProfileFromFile(kOracleFogra29.c_str(), "r");
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    // Without these flags LittleCMS may replace the profile's tables by a precomputed one or
    // return a remembered result. The comparison needs each patch to go through the tables
    // themselves.
    const cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE;
    // In the double formats LittleCMS takes inks from 0 to 100 and Lab in its usual units, so the
    // patches are passed without scaling.
    cmsHTRANSFORM toLab = cmsCreateTransform(printer, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, flags);
    cmsHTRANSFORM toCMYK = cmsCreateTransform(labProfile, TYPE_Lab_DBL, printer, TYPE_CMYK_DBL,
                                              INTENT_RELATIVE_COLORIMETRIC, flags);
    ASSERT_TRUE(toLab && toCMYK);
    double lcmsSum = 0;
    for (const std::vector<double>& patch : cmyk)
    {
        double first[3], device[4], second[3];
        // The first step gives a colour the printer can reach, and the next two send it to inks
        // and back. The distance between first and second is then the error of the round trip and
        // not a loss from a colour out of gamut.
        cmsDoTransform(toLab, patch.data(), first, 1);
        cmsDoTransform(toCMYK, first, device, 1);
        cmsDoTransform(toLab, device, second, 1);
        lcmsSum += std::hypot(first[0] - second[0], first[1] - second[1], first[2] - second[2]);
    }
    cmsDeleteTransform(toLab);
    cmsDeleteTransform(toCMYK);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(printer);
    EXPECT_NEAR(mean, lcmsSum / double(cmyk.size()), 0.2);
    // ArgyllCMS interpolates the tables its own way: its mean lies about 0.3 above LittleCMS's.
    EXPECT_NEAR(mean, argyllMean, 0.5);
    EXPECT_EQ(results.GetString("Tests/IntegrityPCSRelativeColorimetric/Values/ColorSpace", ""),
              "Lab");
    // The runner keeps one reference colour per patch of the chart, so none was left out of the
    // mean.
    EXPECT_EQ(runner->GetReferenceSamples().GetCols(), samples.GetCols());
}

TEST(VhICCProfileOracleTest, DeviceIntegrityStartsFromTheReproducibleRange)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile(kOracleFogra29);
    VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(profile.Get(), false), true);
    runner->SetIntent(0);
    EXPECT_TRUE(runner->RunTest(VhProfileTestDCSIntegrity));
    VhDataBase results;
    runner->GetResults(results);
    EXPECT_EQ(results.GetString("Tests/IntegrityDCSPerceptual/Values/ColorSpace", ""), "CMYK");
    // The reference is the chart sent through once, not the chart itself.
    const VhMatrix chart = runner->MakeTestSamples();
    const VhMatrix reference = runner->GetReferenceSamples();
    ASSERT_EQ(reference.GetCols(), chart.GetCols());
    // The largest distance any patch moves between the chart and the reference. Had the chart
    // itself been used as the reference this would be 0, so a value above 1 shows that it was sent
    // through first. The columns are compared by number, which relies on both having the same
    // order.
    double moved = 0;
    for (int32_t col = 0; col < chart.GetCols(); ++col)
        moved = std::max(moved, chart.GetColumn(col).Distance(reference.GetColumn(col)));
    EXPECT_GT(moved, 1.0);
}

// The round trips of each intent through a profile whose intents' tables differ: the means of
// the PCS test (type 1, Lab) and the device test (type 2, CMYK) as LittleCMS interpolates them.
TEST(VhICCProfileOracleTest, RoundTripsTakeTheTablesOfTheirIntent)
{
    // A profile with the same tables for both intents would give equal numbers and hide a wrong
    // choice of table.
    const fs::path intents = LutProfile("fogra39_intents_v2.icc");
    VhObjectPtr<VhICCProfile> profile = ReadProfile(intents);
    const std::vector<std::vector<double>> cmyk = ReadNumberLines(OracleFile("tr003_cmyk.txt"));
    cmsHPROFILE printer = cmsOpenProfileFromFile(intents.c_str(), "r");
    // A version-2 Lab profile: with a version-4 one LittleCMS adds black-point compensation to
    // the perceptual intent.
    cmsHPROFILE labProfile = cmsCreateLab2Profile(nullptr);
    ASSERT_TRUE(printer && labProfile);
    struct IntentRoundTripRow
    {
        const char* entry;
        int32_t type;
        int32_t intent;
        double tolerance;
    };
    // The entry name combines type and intent, so the three have to agree in each row. The device
    // rows compare distances over four inks and are given a wider tolerance than those in Lab.
    const IntentRoundTripRow rows[] = {
        {"IntegrityPCSPerceptual", VhProfileTestPCSIntegrity, 0, 0.2},
        {"IntegrityPCSRelativeColorimetric", VhProfileTestPCSIntegrity, 1, 0.2},
        {"IntegrityDCSPerceptual", VhProfileTestDCSIntegrity, 0, 0.5},
        {"IntegrityDCSRelativeColorimetric", VhProfileTestDCSIntegrity, 1, 0.5},
    };
    for (const IntentRoundTripRow& row : rows)
    {
        SCOPED_TRACE(row.entry);
        const cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE;
        // The intent is passed on as a number. This works because 0 and 1 mean perceptual and
        // relative colorimetric in LittleCMS as well, following the ICC numbering.
        cmsHTRANSFORM toLab = cmsCreateTransform(printer, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL,
                                                 cmsUInt32Number(row.intent), flags);
        cmsHTRANSFORM toCMYK = cmsCreateTransform(labProfile, TYPE_Lab_DBL, printer,
                                                  TYPE_CMYK_DBL, cmsUInt32Number(row.intent), flags);
        ASSERT_TRUE(toLab && toCMYK);
        double sum = 0;
        for (const std::vector<double>& patch : cmyk)
        {
            double lab[3], device[4], back[3], again[4];
            // Both kinds of test share these three steps. For the PCS test the result is the
            // distance between lab and back. The device test needs one step more, from back to
            // inks, and compares that with device.
            cmsDoTransform(toLab, patch.data(), lab, 1);
            cmsDoTransform(toCMYK, lab, device, 1);
            cmsDoTransform(toLab, device, back, 1);
            if (row.type == VhProfileTestPCSIntegrity)
                sum += std::hypot(lab[0] - back[0], lab[1] - back[1], lab[2] - back[2]);
            else
            {
                // The device test starts from the once round-tripped chart.
                cmsDoTransform(toCMYK, back, again, 1);
                double square = 0;
                for (size_t c = 0; c < 4; ++c)
                    square += (device[c] - again[c]) * (device[c] - again[c]);
                sum += std::sqrt(square);
            }
        }
        // A transform is bound to the intent it was created with, so each row makes and deletes
        // its own pair. The two profiles stay open for the next row.
        cmsDeleteTransform(toLab);
        cmsDeleteTransform(toCMYK);
        VhTestResult results = RunOracleTest(*profile, row.type, row.intent);
        EXPECT_NEAR(results.GetDouble(VhString("Tests/") + row.entry + "/Values/Average", -1),
                    sum / double(cmyk.size()), row.tolerance);
    }
    cmsCloseProfile(labProfile);
    cmsCloseProfile(printer);
}

TEST(VhICCProfileOracleTest, BlackPointsAgainstXicclu)
{
    VhObjectPtr<VhICCProfile> limited = ReadProfile(OracleFile("fogra29_l300.icc"));
    VhTestResult results = RunOracleTest(*limited, VhProfileTestBlackPointPCS2DCS, 1);
    const std::vector<double> black = ReadNumberLines(OracleFile("black_l300.txt")).at(0);
    // The sum of the four inks of ArgyllCMS's black is its total area coverage, the number the
    // engine reports as TAC.
    double argyllTotal = 0;
    for (double x : black)
        argyllTotal += x;
    const char* entry = "Tests/BlackPointPCS2DCSRelativeColorimetric/";
    const double tac = results.GetDouble(VhString(entry) + "ColorValues/TAC", -1);
    EXPECT_NEAR(tac, argyllTotal, 0.5);
    EXPECT_EQ(results.GetString(VhString(entry) + "ColorValues/ColorSpace", ""), "CMYK");
    const std::string text = results.GetString(VhString(entry) + "ResultText", "").CStr();
    // The end of the text is built from the recorded TAC, so this checks that the text and the
    // entry agree. The comparison with ArgyllCMS is made separately on the number.
    EXPECT_TRUE(OracleEndsWith(text, VhString::Format(" (CMYK) TAC=%.1f%%", tac).CStr())) << text;
    // The total alone could agree with a different mix of inks. Here each of them must lie within
    // 0.5 of ArgyllCMS's value, which needs four numbers in the file.
    EXPECT_TRUE(OracleVector(results.GetString(VhString(entry) + "ColorValues/Vector", ""))
                    .MaxAbsDifference(VhVector(4, VhColorTypeCMYK, black.data())) < 0.5);

    VhObjectPtr<VhICCProfile> srgb = ReadProfile(kOracleSRGB);
    results = RunOracleTest(*srgb, VhProfileTestBlackPointPCS2DCS, 0);
    const std::string srgbText =
        results.GetString("Tests/BlackPointPCS2DCSPerceptual/ResultText", "").CStr();
    // For RGB the channels are added up as well, but the result is called Sum and has no percent
    // sign. A TAC entry must be missing, as there is no ink to limit.
    const double sum = results.GetDouble("Tests/BlackPointPCS2DCSPerceptual/ColorValues/Sum", -1);
    EXPECT_TRUE(OracleEndsWith(srgbText, VhString::Format(" (RGB) Sum=%.1f", sum).CStr()))
        << srgbText;
    EXPECT_FALSE(results.HasKey("Tests/BlackPointPCS2DCSPerceptual/ColorValues/TAC"));

    results = RunOracleTest(*srgb, VhProfileTestBlackPointPCS2PCS, 0);
    // From PCS to PCS the black point stays a Lab colour even though the profile is an RGB one.
    EXPECT_EQ(results.GetString("Tests/BlackPointPCS2PCSPerceptual/ColorValues/ColorSpace", ""),
              "Lab");
}

TEST(VhICCProfileOracleTest, WhitePointsAgainstXicclu)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile(kOracleFogra29);
    struct Row
    {
        const char* name;
        int32_t type;
        int32_t intent;
        const char* entry;
        const char* oracle;
        const char* space;
        bool judged;
    };
    // The relative rows have a reference file and a verdict. The absolute rows have neither: their
    // white is reported in the expected colour space but not judged, so no Success may be written.
    const Row rows[] = {
        {"Lab white to CMYK", VhProfileTestWhitePointPCS2DCS, 1,
         "Tests/WhitePointPCS2DCSRelativeColorimetric/", "white_b2a.txt", "CMYK", true},
        {"paper to Lab", VhProfileTestWhitePointDCS2PCS, 1,
         "Tests/WhitePointDCS2PCSRelativeColorimetric/", "white_a2b.txt", "Lab", true},
        {"absolute paper to Lab", VhProfileTestWhitePointDCS2PCS, 3,
         "Tests/WhitePointDCS2PCSAbsoluteColorimetric/", nullptr, "Lab", false},
        {"absolute Lab white to CMYK", VhProfileTestWhitePointPCS2DCS, 3,
         "Tests/WhitePointPCS2DCSAbsoluteColorimetric/", nullptr, "CMYK", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTestResult results = RunOracleTest(*profile, row.type, row.intent);
        const VhString entry = row.entry;
        const VhVector v = OracleVector(results.GetString(entry + "ColorValues/Vector", ""));
        EXPECT_EQ(results.GetString(entry + "ColorValues/ColorSpace", ""), row.space);
        // The result text is made of two recorded entries, the vector and its colour space in
        // brackets.
        EXPECT_EQ(results.GetString(entry + "ResultText", ""),
                  results.GetString(entry + "ColorValues/Vector", "") + " (" + row.space + ")");
        EXPECT_EQ(results.HasKey(entry + "Success"), row.judged);
        if (row.judged)
        {
            EXPECT_EQ(results.GetString(entry + "Success", ""), "true");
        }
        if (!row.oracle) continue;
        const std::vector<double> argyll = ReadNumberLines(OracleFile(row.oracle)).at(0);
        // The loop below reads the reference by the channels of v, so a file with fewer numbers
        // has to stop the row here.
        ASSERT_EQ(size_t(v.GetSize()), argyll.size());
        for (int32_t i = 0; i < v.GetSize(); ++i)
            EXPECT_NEAR(v[i], argyll[size_t(i)], 0.05) << i;
    }
}

TEST(VhICCProfileOracleTest, GamutVolumeAgainstIccgamut)
{
    struct Row
    {
        const char* name;
        fs::path profile;
        fs::path oracle;
        double tolerance;
    };
    // The tolerance is a share of the volume and not a number of units, 10% for the printer and 2%
    // for sRGB.
    const Row rows[] = {
        // The hull of the engine and ArgyllCMS's differ by about 3 % on a printer gamut.
        {"FOGRA29", kOracleFogra29, fs::path(VH_GAMUT_ORACLES_DIR) / "fogra29_volume.txt", 0.10},
        // ArgyllCMS reads no version-4 profile: its own sRGB stands in for colord's.
        {"sRGB", kOracleSRGB, OracleFile("srgb_volume.txt"), 0.02},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> profile = ReadProfile(row.profile);
        VhTestResult results = RunOracleTest(*profile, VhProfileTestGamutVolume, 1);
        const VhString title = "Gamut Volume relative colorimetric";
        ASSERT_TRUE(results.HasTest(title));
        // Entries can also be addressed by their position, and 0 is the first one. A volume is
        // information only and gets no verdict.
        EXPECT_FALSE(results.HasKey("Tests/0/Success"));
        // The volume is calculated a second time from the profile's own tables with the intent of
        // the run. Both numbers come from the same engine, so the texts must be identical; only
        // the comparison with ArgyllCMS needs a tolerance.
        VhObjectPtr<VhTrafo> trafo(profile->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                   true);
        VhGamut gamut;
        gamut.Calculate(trafo.Get(), 0);
        EXPECT_EQ(results.GetResultText(title), VhString::Format("%.0f", gamut.GetVolume(nullptr)));
        const double argyll = OracleNumber(row.oracle);
        EXPECT_NEAR(results.GetResultText(title).ToDouble() / argyll, 1.0, row.tolerance);
    }
}

TEST(VhICCProfileOracleTest, GamutVolumeSkipsGrayProfiles)
{
    VhDataBase none;
    // Gray 0 becomes L 100 and gray 100 becomes L 0, with both colour axes at 0. The colours form
    // a line and enclose no volume.
    VhObjectPtr<VhICCProfile> gray = MakeFunctionLink(
        VhColorTypeGray, VhColorTypeLab,
        [](const VhVector& in) { return VhVector(3, VhColorTypeLab, 100 - in[0], 0.0, 0.0); },
        none);
    // The helper builds a link, so the class in the header is changed to make it count as a
    // printer profile with a gray input.
    gray->GetHeader().deviceClass = VhICCClassPrinter;
    VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(gray.Get(), false), true);
    // Skipping is no failure: RunTest returns true and writes no entry.
    EXPECT_TRUE(runner->RunTest(VhProfileTestGamutVolume));
    VhTestResult results;
    runner->GetResults(results);
    EXPECT_EQ(results.GetTestCount(), 0);
}

TEST(VhICCProfileOracleTest, SlopeWritesThreeEntriesPerDirection)
{
    VhObjectPtr<VhICCProfile> srgb = ReadProfile(kOracleSRGB);
    VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(srgb.Get(), false), true);
    runner->SetIntent(0);
    // Both directions run on the same runner, and the second adds its three entries after those of
    // the first. The order of the calls fixes the order of the names below.
    EXPECT_TRUE(runner->RunTest(VhProfileTestSlopeDCS2PCS));
    EXPECT_TRUE(runner->RunTest(VhProfileTestSlopePCS2DCS));
    VhTestResult results;
    runner->GetResults(results);
    const std::vector<std::string> names = {
        "Slope (DCS-to-PCS) perceptual (Max)",     "Slope (DCS-to-PCS) perceptual (MaxId)",
        "Slope (DCS-to-PCS) perceptual (Average)", "Slope (PCS-to-DCS) perceptual (Max)",
        "Slope (PCS-to-DCS) perceptual (MaxId)",   "Slope (PCS-to-DCS) perceptual (Average)",
    };
    ASSERT_EQ(results.GetTestCount(), 6);
    for (int32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(names[size_t(i)]);
        EXPECT_EQ(results.GetTestName(i), names[size_t(i)].c_str());
        EXPECT_FALSE(results.HasKey(VhString::Format("Tests/%d/Success", i)));
    }
    // 17 points per axis over RGB: the slope image holds one value per grid point.
    EXPECT_EQ(runner->GetResultSamples().GetCols(), 17 * 17 * 17);
    // Indices 3 and 5 are the maximum and the average of the PCS-to-DCS direction, so a change in
    // the order of names would compare other values.
    const double maximum = results.GetResultText(names[3].c_str()).ToDouble();
    const double average = results.GetResultText(names[5].c_str()).ToDouble();
    EXPECT_GT(maximum, 0.0);
    // An average can reach the maximum only if the slope is the same everywhere, so equality is
    // allowed.
    EXPECT_LE(average, maximum);
}

namespace
{
// A FOGRA29L.ti3 patch: CMYK and measured Lab.
struct OraclePatch
{
    std::vector<double> cmyk;
    std::vector<double> lab;
};

// Reads the patches between BEGIN_DATA and END_DATA and skips everything else. The order of the
// columns is fixed here and not taken from the format section of the file.
std::vector<OraclePatch> ReadOraclePatches(const fs::path& path)
{
    std::string text = VhReadTestFile(path);
    // Files with Windows line ends keep a carriage return before the line feed, and it would
    // otherwise stay at the end of each line.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    std::vector<OraclePatch> patches;
    std::istringstream lines(text);
    std::string line;
    bool data = false;
    while (std::getline(lines, line))
    {
        // BEGIN_DATA_FORMAT starts with the same letters and has to be ruled out, or the column
        // names would be read as patches. The end marker needs the same care.
        if (line.rfind("BEGIN_DATA", 0) == 0 && line.rfind("BEGIN_DATA_FORMAT", 0) != 0)
        {
            data = true;
            continue;
        }
        if (line.rfind("END_DATA", 0) == 0 && line.rfind("END_DATA_FORMAT", 0) != 0) data = false;
        if (!data) continue;
        std::istringstream fields(line);
        std::string id;
        OraclePatch patch;
        patch.cmyk.resize(4);
        std::vector<double> xyz(3);
        patch.lab.resize(3);
        // XYZ stands between the inks and Lab, so it is read only to get past it.
        fields >> id >> patch.cmyk[0] >> patch.cmyk[1] >> patch.cmyk[2] >> patch.cmyk[3] >>
            xyz[0] >> xyz[1] >> xyz[2] >> patch.lab[0] >> patch.lab[1] >> patch.lab[2];
        // A line with too few numbers, or an empty one, leaves the stream in a failed state and is
        // dropped without a message.
        if (fields) patches.push_back(patch);
    }
    return patches;
}

// Sorted, a fifth (at least one) dropped at each end, the mean of the rest; two give their mean.
double OracleClippedAverage(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Three values leave the middle one, five leave three and ten leave six. One or two values
    // lose nothing, so the divisor stays above 0 for any list that is not empty.
    size_t drop = n > 2 ? std::max<size_t>(1, n / 5) : 0;
    double sum = 0;
    for (size_t i = drop; i < n - drop; ++i)
        sum += values[i];
    return sum / double(n - 2 * drop);
}
} // namespace

TEST(VhICCProfileOracleTest, PrimariesAgainstLittleCMS)
{
    // No ink, solids and solid overprints of the measurement data, duplicates merged.
    std::map<std::vector<double>, std::vector<std::vector<double>>> groups;
    for (const OraclePatch& patch : ReadOraclePatches("/usr/share/color/icc/FOGRA29L.ti3"))
    {
        bool atEnds = true;
        for (double c : patch.cmyk)
            atEnds = atEnds && (c == 0.0 || c == 100.0);
        // The inks are the key of the map, so repeated patches end up in one group with their
        // measurements side by side. There can be at most 16 groups, two states for each of four
        // inks.
        if (atEnds) groups[patch.cmyk].push_back(patch.lab);
    }
    cmsHPROFILE printer = cmsOpenProfileFromFile(kOracleFogra29.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // The measured Lab values include the colour of the paper, so the profile has to be read with
    // the absolute intent to be comparable.
    cmsHTRANSFORM absolute =
        cmsCreateTransform(printer, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_ABSOLUTE_COLORIMETRIC,
                           cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(absolute, nullptr);
    int checked = 0, surelyFailed = 0, undecided = 0;
    for (const auto& group : groups)
    {
        std::vector<double> measured(3);
        for (size_t c = 0; c < 3; ++c)
        {
            // Lightness and the two colour axes are averaged one by one. An outlier in one of them
            // is dropped there without removing the patch from the other two.
            std::vector<double> values;
            for (const std::vector<double>& labValue : group.second)
                values.push_back(labValue[c]);
            measured[c] = OracleClippedAverage(values);
        }
        double computed[3];
        cmsDoTransform(absolute, group.first.data(), computed, 1);
        // The largest difference in a single Lab component decides, not the distance over all
        // three.
        double largest = 0;
        for (size_t c = 0; c < 3; ++c)
            largest = std::max(largest, std::fabs(computed[c] - measured[c]));
        // The limit is 0.1. A group at 0.02 surely passes and one at 0.2 surely fails, while from
        // 0.05 to 0.15 the other engine may decide differently. Those are counted apart.
        ++checked;
        // Table interpolation of the two engines differs within this margin of the threshold.
        if (std::fabs(largest - 0.1) <= 0.05)
            ++undecided;
        else if (largest > 0.1)
            ++surelyFailed;
    }
    cmsDeleteTransform(absolute);
    cmsCloseProfile(lab);
    cmsCloseProfile(printer);

    VhObjectPtr<VhICCProfile> profile = ReadProfile(kOracleFogra29);
    VhTestResult results = RunOracleTest(*profile, VhProfileTestColorantsA2B, 1);
    const std::string text = results.GetResultText("Colorants A2B").CStr();
    // The number of failures is named only when there are some. With "12 checked" alone the scan
    // reads one value and engineFailed keeps its 0; only a text without the first number is an
    // error.
    int engineChecked = -1, engineFailed = 0;
    if (std::sscanf(text.c_str(), "%d checked, %d failed", &engineChecked, &engineFailed) < 1)
        ADD_FAILURE() << text;
    EXPECT_EQ(engineChecked, checked);
    // The engine's count has to lie between the sure failures and those plus the undecided ones.
    // With 2 and 3, any number from 2 to 5 is accepted.
    EXPECT_GE(engineFailed, surelyFailed);
    EXPECT_LE(engineFailed, surelyFailed + undecided);
    EXPECT_EQ(results.GetSuccess("Colorants A2B"), engineFailed == 0);
    EXPECT_EQ(text.find("failed") == std::string::npos, engineFailed == 0);
}

TEST(VhICCProfileOracleTest, PrimariesAndPrecisionWithoutCharacterizationData)
{
    VhObjectPtr<VhICCProfile> srgb = ReadProfile(kOracleSRGB);
    VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(srgb.Get(), false), true);
    // This profile carries no measurement data. The colorant test and the forward precision test
    // then write nothing and still return true.
    EXPECT_TRUE(runner->RunTest(VhProfileTestColorantsA2B));
    EXPECT_TRUE(runner->RunTest(VhProfileTestPrecisionDCS2PCS));
    VhTestResult results;
    runner->GetResults(results);
    EXPECT_EQ(results.GetTestCount(), 0);
    // The other direction treats the same lack of data as an error: it returns false and leaves an
    // entry with a message instead of staying silent.
    EXPECT_FALSE(runner->RunTest(VhProfileTestPrecisionPCS2DCS));
    runner->GetResults(results);
    EXPECT_FALSE(results.GetSuccess("PrecisionPCS2DCSAbsoluteColorimetric"));
    EXPECT_EQ(results.GetErrorText("PrecisionPCS2DCSAbsoluteColorimetric"),
              "No measurement data found.");
}

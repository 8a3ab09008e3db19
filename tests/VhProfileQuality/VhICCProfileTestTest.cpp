#include "VhICCProfileTest.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhProfileTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace VhProfileTestTools;

const fs::path kRunnerFogra29 = LutProfile("fogra29_v2.icc");
const fs::path kRunnerSRGB = "/usr/share/color/icc/colord/sRGB.icc";

VhObjectPtr<VhICCProfileTest> MakeRunner(VhICCProfile& profile)
{
    return VhObjectPtr<VhICCProfileTest>(new VhICCProfileTest(&profile, false), true);
}

VhVector RunnerCMYKIdentity(const VhVector& in)
{
    return in;
}
} // namespace

TEST(VhICCProfileTestTest, TestTableTexts)
{
    struct Row
    {
        int32_t type;
        const char* name;
        const char* key;
        const char* description;
    };
    const Row rows[] = {
        {0, "Standard", "Standard", "Some automatically selected tests."},
        {3, "Hue-Consitency", "HueConsitency", "Hue Consistency for the given rendering intent"},
        {7, "DeviceLink-Integrity (PCS)", "DeviceLinkIntegrityPCS",
         "Compares Device Link trafo with original source and destination profile for the given "
         "rendering intent. The comparision is done in destination PCS."},
        {15, "Device Link Purity", "DeviceLinkPurity", ""},
        {16, "Slope (DCS-to-PCS)", "SlopeDCS2PCS)",
         "Slope (DCS-to-PCS) calculates the slope when converting from DCS to PCS for the given "
         "rendering intent"},
        {17, "Slope (PCS-to-DCS)", "SlopePCS2DCS)",
         "Slope (PCS-to-DCS) calculates the slope when converting from PCS to DCS for the given "
         "rendering intent"},
        {22, "Merge Device Link", "MergeDeviceLink", ""},
        {23, "", "", ""},
        {-1, "", "", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.type);
        EXPECT_STREQ(VhProfileTestName(row.type), row.name);
        EXPECT_STREQ(VhProfileTestKey(row.type), row.key);
        EXPECT_STREQ(VhProfileTestDescription(row.type), row.description);
    }
}

TEST(VhICCProfileTestTest, TitlesCarryTheIntentWording)
{
    struct Row
    {
        int32_t type;
        int32_t intent;
        const char* title;
    };
    const Row rows[] = {
        {1, 0, "Integrity (PCS) perceptual"},
        {1, 1, "Integrity (PCS) relative colorimetric"},
        {2, 2, "Integrity (DCS) saturation"},
        {13, 3, "WhitePoint (DCS-to-PCS) absolute colorimetric"},
        {21, 10, "Gamut Volume 10"},
        {7, -1, "DeviceLink-Integrity (PCS)"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(VhProfileTestTitle(row.type, row.intent), row.title);
    }
}

TEST(VhICCProfileTestTest, AddTestEntryKeysByIntent)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile(kRunnerFogra29);
    VhObjectPtr<VhICCProfileTest> runner = MakeRunner(*profile);
    struct Row
    {
        int32_t type;
        int32_t intent;
        const char* key;
        const char* ri;
        const char* name;
    };
    const Row rows[] = {
        {7, -1, "DeviceLinkIntegrityPCS-1", "-1", "DeviceLink-Integrity (PCS)"},
        {2, 0, "IntegrityDCSPerceptual", "perceptual", "Integrity (DCS) perceptual"},
        {5, 3, "PrecisionPCS2DCSAbsoluteColorimetric", "absolute colorimetric",
         "Precision (PCS-to-DCS) absolute colorimetric"},
        {21, 10, "GamutVolume10", "10", "Gamut Volume 10"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(runner->AddTestEntry(row.type, row.intent), row.key);
        VhDataBase results;
        runner->GetResults(results);
        EXPECT_EQ(results.GetString(VhString("Tests/") + row.key + "/TagName", ""),
                  VhProfileTestKey(row.type));
        EXPECT_EQ(results.GetString(VhString("Tests/") + row.key + "/RI", ""), row.ri);
        EXPECT_EQ(results.GetString(VhString("Tests/") + row.key + "/Name", ""), row.name);
    }
    // The same test again replaces its entry.
    runner->AddTestEntry(7, -1);
    VhDataBase results;
    runner->GetResults(results);
    EXPECT_EQ(TestKeys(results).size(), 4u);
}

TEST(VhICCProfileTestTest, GrayBalanceFailsAndUnknownTypesThrow)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile(kRunnerFogra29);
    VhObjectPtr<VhICCProfileTest> runner = MakeRunner(*profile);
    EXPECT_EQ(runner->GetLastTest(), -1);
    EXPECT_EQ(runner->GetIntent(), 1);
    EXPECT_TRUE(runner->RunTest(VhProfileTestHueConsistency));
    EXPECT_TRUE(runner->LastTestPassed());
    EXPECT_FALSE(runner->RunTest(VhProfileTestGrayBalance));
    EXPECT_FALSE(runner->LastTestPassed());
    EXPECT_EQ(runner->GetLastTest(), -1);
    VhDataBase results;
    runner->GetResults(results);
    EXPECT_EQ(results.GetString("Name", "x"), "");
    EXPECT_EQ(results.GetString("Description", ""), "Profile: FOGRA29 test");
    EXPECT_TRUE(TestKeys(results).empty());
    for (int32_t type : {23, -1})
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(VhErrorCodeOf([&] { runner->RunTest(type); }), VhIndexError);
    }
    EXPECT_TRUE(runner->Run(VhProfileTestGrayBalance));
}

TEST(VhICCProfileTestTest, RecordStatisticOnEmptySets)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile(kRunnerFogra29);
    VhObjectPtr<VhICCProfileTest> runner = MakeRunner(*profile);
    const VhString key = runner->AddTestEntry(VhProfileTestPCSIntegrity, 0);
    EXPECT_TRUE(
        runner->RecordStatistic(VhMatrix(3, 0, VhColorTypeLab), VhMatrix(3, 0), 0.0, 0.0, key));
    VhDataBase results;
    runner->GetResults(results);
    EXPECT_EQ(results.GetString("Tests/IntegrityPCSPerceptual/Values/Average", ""), "0.00");
    EXPECT_EQ(results.GetString("Tests/IntegrityPCSPerceptual/Values/Maximum", ""), "0.00");
    EXPECT_EQ(results.GetString("Tests/IntegrityPCSPerceptual/Values/ColorSpace", ""), "Lab");
    EXPECT_EQ(results.GetString("Tests/IntegrityPCSPerceptual/ResultText", ""),
              "0.0/0.0 (Avg/Max Lab)");
    EXPECT_EQ(results.GetString("Tests/IntegrityPCSPerceptual/Success", ""), "true");
    // A key without an entry only gives the verdict.
    EXPECT_FALSE(runner->RecordStatistic(VhMatrix(1, 1), VhMatrix(1, 1), -1.0, 0.0, "None"));
    runner->GetResults(results);
    EXPECT_EQ(TestKeys(results).size(), 1u);
}

namespace
{
// A PCS integrity test whose result lies at a chosen distance from its reference.
class DistanceRunner : public VhICCProfileTest
{
public:
    DistanceRunner(VhICCProfile* profile, double distance)
        : VhICCProfileTest(profile, false), m_Distance(distance)
    {
    }
    bool TestPCSIntegrity(int32_t intent, double averageLimit, double maximumLimit) override
    {
        const VhString key = AddTestEntry(VhProfileTestPCSIntegrity, intent);
        VhMatrix reference(3, 2, VhColorTypeLab), result(3, 2, VhColorTypeLab);
        reference.Fill(50.0);
        result.Fill(50.0);
        result(0, 0) += m_Distance;
        result(0, 1) += m_Distance;
        return RecordStatistic(reference, result, averageLimit, maximumLimit, key);
    }

private:
    double m_Distance;
};
} // namespace

TEST(VhICCProfileTestTest, AverageLimitFromTheOptions)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile(kRunnerFogra29);
    struct Row
    {
        const char* name;
        double distance;
        bool passes;
    };
    const Row rows[] = {
        {"at the limit", 0.5, true},
        {"above it", 0.6, false},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<DistanceRunner> runner(new DistanceRunner(profile.Get(), row.distance), true);
        runner->SetOption("PCSIntegrityAverageLimit", 0.5);
        runner->SetIntent(0);
        EXPECT_EQ(runner->RunTest(VhProfileTestPCSIntegrity), row.passes);
        EXPECT_EQ(runner->GetLastTest(), row.passes ? VhProfileTestPCSIntegrity : -1);
        VhDataBase results;
        runner->GetResults(results);
        EXPECT_EQ(results.GetString("Tests/IntegrityPCSPerceptual/Success", ""),
                  row.passes ? "true" : "false");
    }
    // Without the option the limit is 1000000.
    VhObjectPtr<DistanceRunner> unlimited(new DistanceRunner(profile.Get(), 999999.0), true);
    EXPECT_TRUE(unlimited->RunTest(VhProfileTestPCSIntegrity));
}

namespace
{
struct StandardRunRow
{
    const char* name;
    VhObjectPtr<VhICCProfile> profile;
    std::vector<std::string> keys;
};
} // namespace

TEST(VhICCProfileTestTest, StandardRunsTheTestsThatFitTheProfile)
{
    VhObjectPtr<VhICCProfile> fogra = ReadProfile(kRunnerFogra29);
    VhObjectPtr<VhICCProfile> srgb = ReadProfile(kRunnerSRGB);
    // A six-ink printer profile with only a device-to-PCS table.
    VhObjectPtr<VhICCProfile> sixInks = MakeFunctionLink(
        VhColorTypeNCLR(6), VhColorTypeLab,
        [](const VhVector& in)
        {
            return VhVector(3, VhColorTypeLab, 100 - 0.15 * in.Sum(), 0.1 * (in[1] - in[0]),
                            0.1 * (in[2] - in[1]));
        },
        VhDataBase(), 3);
    sixInks->GetHeader().deviceClass = VhICCClassPrinter;
    const std::vector<std::string> printerKeys = {
        "IntegrityDCSPerceptual",
        "IntegrityDCSRelativeColorimetric",
        "IntegrityDCSSaturation",
        "IntegrityPCSPerceptual",
        "IntegrityPCSRelativeColorimetric",
        "IntegrityPCSSaturation",
        "PrecisionDCS2PCSAbsoluteColorimetric",
        "BlackPointPCS2DCSPerceptual",
        "BlackPointPCS2DCSRelativeColorimetric",
        "BlackPointPCS2PCSPerceptual",
        "BlackPointPCS2PCSRelativeColorimetric",
        "WhitePointPCS2DCSPerceptual",
        "WhitePointPCS2DCSRelativeColorimetric",
        "WhitePointDCS2PCSPerceptual",
        "WhitePointDCS2PCSRelativeColorimetric",
        "WhitePointDCS2PCSAbsoluteColorimetric",
    };
    // Without characterization data there is no precision entry; six inks have no DCS run.
    std::vector<std::string> srgbKeys = printerKeys;
    srgbKeys.erase(srgbKeys.begin() + 6);
    std::vector<std::string> sixInkKeys(srgbKeys.begin() + 3, srgbKeys.end());
    StandardRunRow rows[] = {
        {"FOGRA29 printer profile", fogra, printerKeys},
        {"sRGB display profile", srgb, srgbKeys},
        {"six-ink printer profile", sixInks, sixInkKeys},
    };
    for (StandardRunRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfileTest> runner = MakeRunner(*row.profile);
        EXPECT_TRUE(runner->RunTest(VhProfileTestStandard));
        VhDataBase results;
        runner->GetResults(results);
        EXPECT_EQ(TestKeys(results), row.keys);
        EXPECT_EQ(runner->GetLastTest(), 0);
        EXPECT_EQ(results.GetString("Name", ""), "Some automatically selected tests.");
        // The last test that set an intent was the absolute white point.
        EXPECT_EQ(runner->GetIntent(), 3);
    }
}

TEST(VhICCProfileTestTest, StandardOnDeviceLinksByTheirSettings)
{
    const fs::path installed = VhTestFolder() / "installed";
    fs::create_directories(installed);
    const fs::path fogra = installed / "fogra29.icc";
    fs::copy_file(kRunnerFogra29, fogra, fs::copy_options::overwrite_existing);
    const InstalledProfiles list(installed);
    const std::string path = fogra.string();
    struct Row
    {
        const char* name;
        VhDataBase info;
        bool mergeSwitch;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Row rows[] = {
        {"merge link",
         InfoOf({{"ProfileType", "MergeDeviceLink"}, {"SrcProfile", path}, {"DstProfile", path}}),
         false,
         {"WhitePointDCS2PCS-1", "PreservesWhite", "ParvaneAmount"},
         {"DeviceLinkIntegrityPCS-1", "DeviceLinkIntegrityDCSPerceptual", "IntegrityPCSPerceptual",
          "BlackPointPCS2DCSPerceptual", "MergeDeviceLink"}},
        {"merge link with the merge test on",
         InfoOf({{"ProfileType", "MergeDeviceLink"}}),
         true,
         {"WhitePointDCS2PCS-1", "PreservesWhite"},
         {"DeviceLinkIntegrityPCS-1", "DeviceLinkIntegrityDCSPerceptual", "ParvaneAmount"}},
        {"link of type 1",
         InfoOf({{"ProfileType", "DeviceLink"},
                 {"DLType", "1"},
                 {"SrcProfile", path},
                 {"DstProfile", path}}),
         false,
         {"DeviceLinkIntegrityPCS-1", "WhitePointDCS2PCS-1", "PreservesWhite"},
         {"DeviceLinkIntegrityDCSPerceptual"}},
        {"link of type 0",
         InfoOf({{"ProfileType", "DeviceLink"},
                 {"DLType", "0"},
                 {"SrcProfile", path},
                 {"DstProfile", path}}),
         false,
         {"DeviceLinkIntegrityPCS-1", "DeviceLinkIntegrityDCSPerceptual"},
         {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> link =
            MakeFunctionLink(VhColorTypeCMYK, VhColorTypeCMYK, RunnerCMYKIdentity, row.info);
        VhObjectPtr<VhICCProfileTest> runner = MakeRunner(*link);
        if (row.mergeSwitch) runner->SetOption("TestMergeDeviceLink", 1);
        EXPECT_TRUE(runner->RunTest(VhProfileTestStandard));
        VhDataBase results;
        runner->GetResults(results);
        for (const char* key : row.present)
            EXPECT_TRUE(HasTestKey(results, key)) << key;
        for (const char* key : row.absent)
            EXPECT_FALSE(HasTestKey(results, key)) << key;
        // A CMYK to CMYK link gives the merge test nothing to record.
        VhTestResult record;
        runner->GetResults(record);
        EXPECT_FALSE(record.HasTest("Merge Device Link perceptual"));
        EXPECT_EQ(runner->GetLastTest(), 0);
        EXPECT_EQ(results.GetString("Name", ""), "Some automatically selected tests.");
    }
}

TEST(VhICCProfileTestTest, ConformanceComparesTheClassWithTheProfileType)
{
    struct Row
    {
        const char* name;
        const char* profileType;
        bool passes;
    };
    const Row rows[] = {
        {"link made as printer", "Printer", false},
        {"link made as link", "DeviceLink", true},
        {"link made as merge link", "MergeDeviceLink", true},
        {"no profile type", "", true},
        {"unknown profile type", "Something", true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> link =
            MakeFunctionLink(VhColorTypeCMYK, VhColorTypeCMYK, RunnerCMYKIdentity,
                             InfoOf({{"ProfileType", row.profileType}}));
        VhObjectPtr<VhICCProfileTest> runner = MakeRunner(*link);
        EXPECT_EQ(runner->RunTest(VhProfileTestConformance), row.passes);
        VhTestResult results;
        runner->GetResults(results);
        EXPECT_EQ(results.HasTest("ICC Conformance ProfileType"), !row.passes);
        if (!row.passes)
        {
            EXPECT_FALSE(results.GetSuccess("ICC Conformance ProfileType"));
        }
    }
}

TEST(VhICCProfileTestTest, HueConsistencyMeasuresNothing)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile(kRunnerFogra29);
    VhObjectPtr<VhICCProfileTest> runner = MakeRunner(*profile);
    runner->SetSamples(VhMatrix(1, 1), VhMatrix(1, 1));
    EXPECT_TRUE(runner->RunTest(VhProfileTestHueConsistency));
    VhDataBase results;
    runner->GetResults(results);
    EXPECT_TRUE(TestKeys(results).empty());
    EXPECT_EQ(runner->GetReferenceSamples().GetCols(), 0);
    EXPECT_EQ(runner->GetResultSamples().GetCols(), 0);
}

TEST(VhICCProfileTestTest, ProfilerInfoLookups)
{
    VhObjectPtr<VhICCProfile> link =
        MakeFunctionLink(VhColorTypeCMYK, VhColorTypeCMYK, RunnerCMYKIdentity,
                         InfoOf({{"DLType", "1"}, {"Rendering", "3"}}));
    EXPECT_EQ(VhICCProfileTest::GetProfilerInfo("Rendering", *link), "3");
    EXPECT_EQ(VhICCProfileTest::GetProfilerInfo("Missing", *link), "");
    VhObjectPtr<VhICCProfileTest> runner = MakeRunner(*link);
    EXPECT_EQ(runner->GetProfilerInfoData().GetLong("DLType", 0), 1);
    // A profile without settings is tested with empty ones.
    VhObjectPtr<VhICCProfile> fogra = ReadProfile(kRunnerFogra29);
    EXPECT_EQ(MakeRunner(*fogra)->GetProfilerInfoData().GetCount(), 0);
}

TEST(VhICCProfileTestTest, CompareProfilesBeforeAnyCompareProfileRecordsTheError)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile(kRunnerFogra29);
    VhObjectPtr<VhICCProfileTest> runner = MakeRunner(*profile);
    runner->SetIntent(0);
    EXPECT_FALSE(runner->RunTest(VhProfileTestCompareProfilesDCS2PCS));
    VhTestResult results;
    runner->GetResults(results);
    EXPECT_FALSE(results.GetSuccess("CompareProfilesDCS2PCSPerceptual"));
    EXPECT_NE(results.GetErrorText("CompareProfilesDCS2PCSPerceptual"), "");
    EXPECT_EQ(results.GetString("Description", ""), "Profiles: FOGRA29 test, ");
    // Against itself the comparison is exact.
    runner->SetCompareProfile(SpecOf(kRunnerFogra29));
    EXPECT_TRUE(runner->RunTest(VhProfileTestCompareProfilesPCS2DCS));
    runner->GetResults(results);
    EXPECT_EQ(results.GetResultText("CompareProfilesPCS2DCSPerceptual"), "0.0/0.0 (Avg/Max CMYK)");
    EXPECT_EQ(results.GetString("Description", ""), "Profiles: FOGRA29 test, fogra29_v2.icc");
}

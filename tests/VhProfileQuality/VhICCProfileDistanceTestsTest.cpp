// Device-link integrity, profile comparison and the recorded failures of the profile tests.
#include "VhICCProfileTest.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhProfileTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace VhProfileTestTools;

const fs::path kDistanceFogra29 = LutProfile("fogra29_v2.icc");
const fs::path kDistanceTr003 = LutProfile("tr003_v2.icc");

VhVector DistanceIdentity(const VhVector& in)
{
    return in;
}

// FOGRA29 and TR003 installed in a folder of the test.
struct DistanceInstalled
{
    fs::path folder = VhTestFolder() / "installed-distance";
    std::string fogra;
    std::string tr003;

    DistanceInstalled()
    {
        fs::create_directories(folder);
        fs::copy_file(kDistanceFogra29, folder / "fogra29.icc",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(kDistanceTr003, folder / "tr003.icc", fs::copy_options::overwrite_existing);
        fogra = (folder / "fogra29.icc").string();
        tr003 = (folder / "tr003.icc").string();
    }
};
} // namespace

TEST(VhICCProfileDistanceTestsTest, LinkIntegrityInPCSUsesAbsoluteOnlyForOneProfile)
{
    const DistanceInstalled files;
    const InstalledProfiles list(files.folder);
    struct Row
    {
        const char* name;
        std::string destination;
        bool absolute;
    };
    const Row rows[] = {
        {"one profile at both ends", files.fogra, true},
        {"two profiles", files.tr003, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> link =
            MakeFunctionLink(VhColorTypeCMYK, VhColorTypeCMYK, DistanceIdentity,
                             InfoOf({{"DLType", "1"},
                                     {"Rendering", "1"},
                                     {"SrcProfile", files.fogra},
                                     {"DstProfile", row.destination}}));
        VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(link.Get(), false), true);
        runner->RunTest(VhProfileTestDeviceLinkIntegrityPCS);
        VhTestResult results;
        runner->GetResults(results);
        ASSERT_TRUE(results.HasTest("DeviceLinkIntegrityPCS-1"));
        EXPECT_EQ(results.GetString("Tests/DeviceLinkIntegrityPCS-1/Values/ColorSpace", ""), "Lab");
        // The first sample is the paper: absolute colorimetry keeps its lightness below white.
        const VhMatrix reference = runner->GetReferenceSamples();
        ASSERT_GT(reference.GetCols(), 0);
        EXPECT_EQ(reference(0, 0) < 99.0, row.absolute) << reference(0, 0);
        if (row.absolute)
        {
            // Through an identity link both routes are the same profile.
            EXPECT_EQ(results.GetResultText("DeviceLinkIntegrityPCS-1"), "0.0/0.0 (Avg/Max Lab)");
        }
    }
}

TEST(VhICCProfileDistanceTestsTest, LinkIntegrityInDeviceSpaceByIntentAndFiles)
{
    const DistanceInstalled files;
    const InstalledProfiles list(files.folder);
    struct Row
    {
        const char* name;
        std::string destination;
        int32_t intent;
        bool recorded;
    };
    const Row rows[] = {
        {"two profiles, perceptual", files.tr003, 0, false},
        {"two profiles, relative", files.tr003, 1, true},
        {"two profiles, absolute", files.tr003, 3, true},
        {"one profile, perceptual", files.fogra, 0, true},
        {"destination not installed", "/nowhere/else.icc", 1, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> link = MakeFunctionLink(
            VhColorTypeCMYK, VhColorTypeCMYK, DistanceIdentity,
            InfoOf(
                {{"DLType", "0"}, {"SrcProfile", files.fogra}, {"DstProfile", row.destination}}));
        VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(link.Get(), false), true);
        runner->SetIntent(row.intent);
        const bool verdict = runner->RunTest(VhProfileTestDeviceLinkIntegrityDCS);
        VhTestResult results;
        runner->GetResults(results);
        EXPECT_EQ(results.GetTestCount(), row.recorded ? 1 : 0);
        if (!row.recorded)
        {
            EXPECT_FALSE(verdict);
            continue;
        }
        // The identity link against the profile's own round trip in CMYK.
        const VhString key =
            VhString("DeviceLinkIntegrityDCS") + (row.intent == 0   ? "Perceptual"
                                                  : row.intent == 1 ? "RelativeColorimetric"
                                                                    : "AbsoluteColorimetric");
        EXPECT_EQ(results.GetString(VhString("Tests/") + key + "/Values/ColorSpace", ""), "CMYK");
        EXPECT_GT(results.GetDouble(VhString("Tests/") + key + "/Values/Average", -1), 0.0);
        EXPECT_TRUE(verdict);
    }
}

TEST(VhICCProfileDistanceTestsTest, TableComparisonTakesTheAbsoluteIntentForColorimetry)
{
    VhObjectPtr<VhICCProfile> profile = ReadProfile(kDistanceFogra29);
    VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(profile.Get(), false), true);
    runner->SetCompareProfile(SpecOf(kDistanceFogra29));
    EXPECT_TRUE(runner->CompareProfileTables(0.0));
    VhDataBase results;
    runner->GetResults(results);
    EXPECT_EQ(TestKeys(results), (std::vector<std::string>{
                                     "CompareProfilesDCS2PCSPerceptual",
                                     "CompareProfilesDCS2PCSAbsoluteColorimetric",
                                     "CompareProfilesDCS2PCSSaturation",
                                     "CompareProfilesPCS2DCSPerceptual",
                                     "CompareProfilesPCS2DCSAbsoluteColorimetric",
                                     "CompareProfilesPCS2DCSSaturation",
                                 }));
    // Against another profile a zero maximum fails.
    runner->SetCompareProfile(SpecOf(kDistanceTr003));
    EXPECT_FALSE(runner->CompareProfileTables(0.0));
}

TEST(VhICCProfileDistanceTestsTest, RecordedFailuresAndTheOneThatEscapes)
{
    // A printer profile without PCS-to-device tables.
    VhObjectPtr<VhICCProfile> profile = ReadProfile(kDistanceFogra29);
    for (const char* tag : {"B2A0", "B2A1", "B2A2"})
        profile->RemoveTag(VhString(tag).ToFourCC());
    VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(profile.Get(), false), true);
    runner->SetIntent(0);
    struct Row
    {
        int32_t type;
        const char* entry;
        bool verdict;
    };
    const Row rows[] = {
        // The point tests report what they found and pass on.
        {VhProfileTestBlackPointPCS2DCS, "BlackPointPCS2DCSPerceptual", true},
        {VhProfileTestBlackPointPCS2PCS, "BlackPointPCS2PCSPerceptual", true},
        {VhProfileTestWhitePointPCS2DCS, "WhitePointPCS2DCSPerceptual", true},
        {VhProfileTestSlopePCS2DCS, "Slope (PCS-to-DCS) perceptual", true},
        {VhProfileTestPCSIntegrity, "IntegrityPCSPerceptual", false},
        {VhProfileTestDCSIntegrity, "IntegrityDCSPerceptual", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(runner->RunTest(row.type), row.verdict);
        EXPECT_EQ(runner->LastTestPassed(), row.verdict);
        VhTestResult results;
        runner->GetResults(results);
        EXPECT_FALSE(results.GetSuccess(row.entry));
        EXPECT_NE(results.GetErrorText(row.entry), "");
    }
    // The precision of the inverse tables lets its error go.
    EXPECT_NE(VhErrorCodeOf([&] { runner->RunTest(VhProfileTestPrecisionPCS2DCS); }), 0);
    // The standard run drops the precision test's error and goes on.
    EXPECT_TRUE(runner->RunTest(VhProfileTestStandard));
}

TEST(VhICCProfileDistanceTestsTest, LinkTestsRecordErrorsUnderTheirNamesWithABlank)
{
    VhObjectPtr<VhICCProfile> link =
        MakeFunctionLink(VhColorTypeCMYK, VhColorTypeCMYK, DistanceIdentity, VhDataBase());
    link->RemoveTag(VhFourCC("A2B0"));
    VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(link.Get(), false), true);
    EXPECT_FALSE(runner->RunTest(VhProfileTestDeviceLinkPurity));
    EXPECT_FALSE(runner->RunTest(VhProfileTestParvane));
    VhTestResult results;
    runner->GetResults(results);
    EXPECT_EQ(results.GetTestCount(), 2);
    EXPECT_EQ(results.GetTestName(0), "Device Link Purity ");
    EXPECT_EQ(results.GetTestName(1), "Parvane ");
    for (const char* name : {"Device Link Purity ", "Parvane "})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(results.GetSuccess(name));
        EXPECT_NE(results.GetErrorText(name), "");
    }
}

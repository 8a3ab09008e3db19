#include "VhMonitorTestReport.h"

#include "../VhDeviceModels/VhMonitorTestModel.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhICCProfileMntr.h"
#include "VhMonitorTrafo.h"
#include "VhObjectPtr.h"
#include "VhStatistics.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> TargetsKeys(const VhDataBase& data)
{
    std::vector<std::string> keys;
    for (int32_t i = 0; i < data.GetCount(); ++i)
        keys.emplace_back(data.GetKeyAt(i).CStr());
    return keys;
}

// A display profile of the model as the profiler builds one: matrix tags, the model's tone
// curves as TRC tags and the LUT tags.
VhObjectPtr<VhICCProfileMntr> TargetsDisplayProfile(VhMonitorTrafo& display, const VhVector& white)
{
    VhObjectPtr<VhICCProfileMntr> profile(new VhICCProfileMntr, true);
    profile->SetLuminance(white);
    profile->SetMatrixTags(display, 2, true);
    const uint32_t trcs[3] = {VhFourCC("rTRC"), VhFourCC("gTRC"), VhFourCC("bTRC")};
    for (int32_t c = 0; c < 3; ++c)
        profile->SetCurveTag(trcs[c], display.GetLinearization()->GetCurve(c).GetValues());
    profile->SetLutTags(display, 17, 2);
    return profile;
}
} // namespace

// The verification of a display profile of the synthetic display against its measurements.
TEST(VhMonitorTestReportTest, VerificationReport)
{
    const MonitorSyntheticDisplay data = MonitorLoadSyntheticDisplay();
    VhObjectPtr<VhMonitorTrafo> display = MonitorFitSyntheticDisplay(data);
    VhVector white;
    display->RGBToXYZ(white, VhVector(3, VhColorTypeRGB, 255.0, 255.0, 255.0));
    VhObjectPtr<VhICCProfileMntr> profile = TargetsDisplayProfile(*display, white);

    VhDataBase report;
    VhWriteMonitorTestReport(profile.Get(), data.fitDevice, data.fitXYZ, report);
    const std::vector<std::string> expected = {
        "Date",          "ReferenceLuminance",      "Luminance",         "ReferenceTemperature",
        "Temperature",   "ReferenceBlackLuminance", "BlackLuminance",    "DeltaXYZ",
        "DeltaE",        "AverageDeltaXYZ",         "MaximumDeltaXYZ",   "AverageDeltaE",
        "MaximumDeltaE", "AverageGrayDeltaE",       "MaximumGrayDeltaE", "Data"};
    EXPECT_EQ(TargetsKeys(report), expected);
    const std::string date = report.GetString("Date", "").CStr();
    EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d.*)"))) << date;
    const std::string deltas = report.GetString("DeltaE", "").CStr();
    EXPECT_TRUE(std::regex_match(deltas, std::regex(R"((\d+\.\d )+)"))) << deltas;
    std::istringstream words(deltas);
    int32_t count = 0;
    for (std::string word; words >> word;)
        ++count;
    EXPECT_EQ(count, data.fitDevice.GetCols());
    const double mean = report.GetDouble("AverageDeltaE", 99.0);
    std::cout << "verification of the synthetic display's profile: mean dE76 " << mean << ", max "
              << report.GetDouble("MaximumDeltaE", 99.0) << "\n";
    EXPECT_LT(mean, 1.0);
    EXPECT_NEAR(report.GetDouble("Luminance", 0.0), 150.4, 1e-6);
    EXPECT_NEAR(report.GetDouble("BlackLuminance", 0.0), 0.4, 1e-6);
    EXPECT_NEAR(report.GetDouble("ReferenceLuminance", 0.0), white[1], 0.01);
    EXPECT_FALSE(VhString(report.GetString("Data", "")).IsEmpty());

    // The temperatures of both whites as LittleCMS finds them.
    VhVector measuredWhite = data.fitXYZ.GetColumn(
        VhFindNearestColumn(data.fitDevice, VhVector(3, VhColorTypeRGB, 255.0, 255.0, 255.0)));
    std::ostringstream whites;
    whites << "cct " << white[0] << " " << white[1] << " " << white[2] << " " << measuredWhite[0]
           << " " << measuredWhite[1] << " " << measuredWhite[2];
    const std::vector<double> kelvin = MonitorOracleNumbers(whites.str());
    ASSERT_EQ(kelvin.size(), 2u);
    EXPECT_NEAR(report.GetDouble("ReferenceTemperature", 0.0), kelvin[0], 1.0);
    EXPECT_NEAR(report.GetDouble("Temperature", 0.0), kelvin[1], 1.0);
}

// Gray patches start at device value 32 and spread at most 0.1; without one the report stops
// with VhDimMismatch after the overall differences. A null profile writes nothing; a profile
// without a device-to-PCS transform fails before writing.
TEST(VhMonitorTestReportTest, GrayPatchesAndFailures)
{
    const MonitorSyntheticDisplay data = MonitorLoadSyntheticDisplay();
    VhObjectPtr<VhMonitorTrafo> display = MonitorFitSyntheticDisplay(data);
    VhVector white;
    display->RGBToXYZ(white, VhVector(3, VhColorTypeRGB, 255.0, 255.0, 255.0));
    VhObjectPtr<VhICCProfileMntr> profile = TargetsDisplayProfile(*display, white);

    struct TargetsGrayRow
    {
        const char* name;
        VhVector candidate;
        bool gray;
    };
    for (const TargetsGrayRow& row :
         {TargetsGrayRow{"spread 0.05", VhVector(3, VhColorTypeRGB, 200.0, 200.0, 200.05), true},
          TargetsGrayRow{"spread 0.1", VhVector(3, VhColorTypeRGB, 100.0, 100.1, 100.0), true},
          TargetsGrayRow{"spread 0.2", VhVector(3, VhColorTypeRGB, 100.0, 100.2, 100.0), false},
          TargetsGrayRow{"level 32", VhVector(3, VhColorTypeRGB, 32.0, 32.0, 32.0), true},
          TargetsGrayRow{"level 20", VhVector(3, VhColorTypeRGB, 20.0, 20.0, 20.0), false}})
    {
        SCOPED_TRACE(row.name);
        // White and black that are no grays by the rule, a colour and the candidate.
        const VhVector patches[4] = {VhVector(3, VhColorTypeRGB, 255.0, 255.0, 254.8),
                                     VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0),
                                     VhVector(3, VhColorTypeRGB, 200.0, 40.0, 90.0), row.candidate};
        VhMatrix device(3, 4, VhColorTypeRGB);
        VhMatrix measured(3, 4, VhColorTypeXYZ);
        for (int32_t j = 0; j < 4; ++j)
        {
            device.SetColumn(j, patches[j]);
            VhVector xyz;
            display->RGBToXYZ(xyz, patches[j]);
            xyz.SetType(VhColorTypeXYZ);
            measured.SetColumn(j, xyz);
        }
        VhDataBase report;
        const int32_t code = VhErrorCodeOf(
            [&] { VhWriteMonitorTestReport(profile.Get(), device, measured, report); });
        if (!row.gray)
        {
            EXPECT_EQ(code, VhDimMismatch);
            EXPECT_EQ(report.GetCount(), 13);
            EXPECT_FALSE(report.HasKey("Data"));
            continue;
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(report.GetDouble("AverageGrayDeltaE", -1.0),
                  report.GetDouble("MaximumGrayDeltaE", -2.0));
        std::istringstream deltas(report.GetString("DeltaE", "").CStr());
        std::vector<double> values;
        for (double v = 0; deltas >> v;)
            values.push_back(v);
        ASSERT_EQ(values.size(), 4u);
        EXPECT_NEAR(report.GetDouble("AverageGrayDeltaE", -1.0), values[3], 0.05);
    }

    VhDataBase untouched;
    VhWriteMonitorTestReport(nullptr, data.fitDevice, data.fitXYZ, untouched);
    EXPECT_EQ(untouched.GetCount(), 0);
    VhObjectPtr<VhICCProfile> empty(new VhICCProfile, true);
    EXPECT_NE(
        VhErrorCodeOf(
            [&] { VhWriteMonitorTestReport(empty.Get(), data.fitDevice, data.fitXYZ, untouched); }),
        0);
    EXPECT_EQ(untouched.GetCount(), 0);
}

namespace
{
struct VerificationProfileRow
{
    const char* name;
    // Empty: LittleCMS's own sRGB, written as a version-4 profile with 'chad'.
    const char* path;
};

// A display obeying the profile, as LittleCMS computes it: the relative XYZ of each patch taken
// back from D50 to the sRGB D65 white by LittleCMS's Bradford adaptation, at 80 cd/m2.
VhMatrix VerificationMeasurements(const char* path, const VhMatrix& device)
{
    cmsHPROFILE rgb = cmsOpenProfileFromFile(path, "r");
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(rgb, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    const cmsCIExyY d65xyY = {0.3127, 0.3290, 1.0};
    cmsCIEXYZ d65;
    cmsxyY2XYZ(&d65, &d65xyY);
    VhMatrix measured(3, device.GetCols(), VhColorTypeXYZ);
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        const double in[3] = {device(0, j) / 255, device(1, j) / 255, device(2, j) / 255};
        cmsCIEXYZ relative, display;
        cmsDoTransform(transform, in, &relative, 1);
        cmsAdaptToIlluminant(&display, cmsD50_XYZ(), &d65, &relative);
        measured(0, j) = 80 * display.X;
        measured(1, j) = 80 * display.Y;
        measured(2, j) = 80 * display.Z;
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(xyz);
    cmsCloseProfile(rgb);
    return measured;
}
} // namespace

// Standard sRGB profiles verified against the colours they describe: near 0, whether the
// profile holds its adaptation in 'chad' (version 4) or implies it by its D65 media white
// (version 2); the display white is the D65 of sRGB either way.
TEST(VhMonitorTestReportTest, VerificationOfStandardProfilesAgainstLittleCMS)
{
    const std::string written = (VhTestFolder() / "lcms_srgb_v4.icc").string();
    cmsHPROFILE own = cmsCreate_sRGBProfile();
    cmsSetProfileVersion(own, 4.3);
    ASSERT_TRUE(cmsSaveProfileToFile(own, written.c_str()));
    cmsCloseProfile(own);
    const VerificationProfileRow rows[] = {
        {"ArgyllCMS sRGB, version 2", "/usr/share/color/argyll/ref/sRGB.icm"},
        {"colord sRGB, version 2", "/usr/share/color/icc/sRGB.icc"},
        {"LittleCMS sRGB, version 4", written.c_str()},
        {"colord sRGB, version 4", "/usr/share/color/icc/colord/sRGB.icc"},
    };
    VhMatrix device(3, 216, VhColorTypeRGB);
    for (int32_t j = 0; j < 216; ++j)
        for (int32_t c = 0, rest = j; c < 3; ++c, rest /= 6)
            device(c, j) = 51.0 * (rest % 6);
    for (const VerificationProfileRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
        profile->ReadFile(VhFileSpec(VhString(row.path)), VhICCReadAll);
        VhDataBase report;
        VhWriteMonitorTestReport(profile.Get(), device, VerificationMeasurements(row.path, device),
                                 report);
        EXPECT_LT(report.GetDouble("AverageDeltaE", 99.0), 0.05);
        EXPECT_LT(report.GetDouble("MaximumDeltaE", 99.0), 0.1);
        EXPECT_LT(report.GetDouble("AverageGrayDeltaE", 99.0), 0.05);
        EXPECT_NEAR(report.GetDouble("Luminance", 0.0), 80.0, 0.01);
        // The display's white, as it shows and as the profile names it: a version-4 profile's
        // D50 media white is taken back through its 'chad'.
        EXPECT_NEAR(report.GetDouble("ReferenceTemperature", 0.0), 6500.0, 50.0);
        EXPECT_NEAR(report.GetDouble("Temperature", 0.0), 6500.0, 50.0);
    }
}

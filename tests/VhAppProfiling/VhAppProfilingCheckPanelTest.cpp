#include "VhAppProfilingCheckPanel.h"

#include "VhFileSpec.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
const std::string FograProfile = std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";
const char* const CheckPanelFograTarget = "/usr/share/color/icc/FOGRA29L.ti3";

struct Quality
{
    double average = -1, maximum = -1;
};

// profcheck's absolute colorimetric check of the profile against the data it was made from.
Quality Profcheck()
{
    const VhCommandResult run =
        VhRunCommand("profcheck -Ia " + VhQuoted(CheckPanelFograTarget) + " " + VhQuoted(FograProfile));
    Quality q;
    const size_t at = run.output.find("max. =");
    if (at != std::string::npos)
        std::sscanf(run.output.c_str() + at, "max. = %lf, avg. = %lf", &q.maximum, &q.average);
    return q;
}

Quality FromReport(const std::string& report)
{
    Quality q;
    const size_t at = report.find("Quality:\tAverage ");
    if (at != std::string::npos)
        std::sscanf(report.c_str() + at, "Quality:\tAverage %lf, Maximum %lf", &q.average,
                    &q.maximum);
    return q;
}
} // namespace

TEST(VhProfileCheckReport, AgreesWithProfcheckOnColprofsFogra29Profile)
{
    const Quality oracle = Profcheck();
    ASSERT_GT(oracle.average, 0.0);
    const std::string report =
        VhProfileCheckReport(VhFileSpec(VhString(FograProfile.c_str()))).CStr();
    EXPECT_EQ(report.rfind("Profile:\t" + FograProfile + "\nDevice Color Space:\tCMYK\n", 0), 0u)
        << report;
    const Quality q = FromReport(report);
    EXPECT_NEAR(q.average, oracle.average, 0.1) << report;
    // The profile's four-input tables are interpolated in another order than ArgyllCMS's (the
    // profile tests accept CIEDE2000 up to 2.5 against LittleCMS for that): the largest error
    // sits on one patch (20 12 12 10) where the two interpolations part by about 0.8.
    EXPECT_NEAR(q.maximum, oracle.maximum, 1.0) << report;
}

TEST(VhProfileCheckReport, AProfileWithoutCharacterizationDataIsNamed)
{
    const VhError error = VhErrorOf(
        []
        { VhProfileCheckReport(VhFileSpec("/usr/share/color/icc/ghostscript/default_cmyk.icc")); });
    EXPECT_EQ(error.GetCode(), VhNoMeasurementData);
    EXPECT_NE(std::string(error.GetText()).find("default_cmyk.icc"), std::string::npos);
    EXPECT_NE(VhErrorCodeOf([] { VhProfileCheckReport(VhFileSpec("/no/such/profile.icc")); }), 0);
}

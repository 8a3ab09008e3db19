/*
 * Builds display profiles in memory, has VhReadMonitorTargets read white, black, tone curve and
 * adaptation back, and compares the results with a table. Each row gives the info entries to store
 * and the values expected, so the table shows which entry wins and what replaces one that is
 * missing or cannot be read. A last profile without a red curve checks the error path.
 */
#include "VhMonitorTargets.h"

#include "VhDataBase.h"
#include "VhError.h"
#include "VhICCProfileInfo.h"
#include "VhICCProfileMntr.h"
#include "VhICCTag.h"
#include "VhObjectPtr.h"
#include "VhSpectral.h"
#include "VhStandardColors.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
const VhVector kTargetsLumi(3, VhColorTypeXYZ, 114.0, 120.0, 130.0);

// A display profile with 'lumi', 'bkpt', an optional 'rTRC' of one gamma and the info entries.
VhObjectPtr<VhICCProfileMntr>
TargetsProfile(const std::vector<std::pair<const char*, const char*>>& info, double trcGamma)
{
    VhObjectPtr<VhICCProfileMntr> profile(new VhICCProfileMntr, true);
    profile->SetLuminance(kTargetsLumi);
    profile->SetXYZTag(VhFourCC("bkpt"), VhVector(3, VhColorTypeXYZ, 0.3, 0.4, 0.5));
    // A gamma of zero leaves the curve out; the last check of the test needs such a profile to get
    // VhMissingICCTag.
    if (trcGamma > 0.0) profile->SetCurveTag(VhFourCC("rTRC"), VhVector(1, 0, &trcGamma));
    VhDataBase data;
    for (const auto& [key, value] : info)
        data.SetString(key, value);
    if (!info.empty()) VhSetProfileInfo(*profile, data, false);
    return profile;
}

} // namespace

// The targets stored in a profile, with the profile's own tags where one is missing.
TEST(VhMonitorTargetsTest, TargetsFromInfoAndTags)
{
    const VhVector daylight = VhDaylightXYZ(6500.0);
    struct TargetsRow
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> info;
        VhVector white;
        double toneCurve;
        int32_t adaptation;
    };
    // Keeps the colour of a white and brings its Y to y: (114, 120, 130) at 160 is multiplied by
    // 4/3 and gives (152, 160, 173.3).
    const auto scaled = [](const VhVector& c, double y)
    {
        VhVector s = c.Unshared();
        s.Scale(y / c[1]);
        return s;
    };
    // Rows without Gamma or MntrCurve expect 2.2, the gamma of the rTRC curve, and rows without
    // ChromaticAdaptation expect 2. An XYZ white sets only the colour, as its Y is scaled to the
    // luminance: 90 100 110 at 120 becomes 108 120 132.
    const TargetsRow rows[] = {
        {"Luminance before MntrLuminance",
         {{"Luminance", "160"}, {"MntrLuminance", "120"}, {"Gamma", "-12"}},
         scaled(kTargetsLumi, 160.0),
         -12.0,
         2},
        {"MntrLuminance alone",
         {{"MntrLuminance", "90"}, {"MntrCurve", "1.8"}},
         scaled(kTargetsLumi, 90.0),
         1.8,
         2},
        {"native white",
         {{"Whitepoint", "Native"}, {"ChromaticAdaptation", "0"}},
         kTargetsLumi,
         2.2,
         0},
        {"temperature", {{"Whitepoint", "6500"}}, scaled(daylight, 120.0), 2.2, 2},
        {"empty white falls back",
         {{"Whitepoint", ""}, {"MntrWhite", "5000"}},
         scaled(VhDaylightXYZ(5000.0), 120.0),
         2.2,
         2},
        {"XYZ white",
         {{"MntrWhite", "90 100 110"}},
         VhVector(3, VhColorTypeXYZ, 108.0, 120.0, 132.0),
         2.2,
         2},
        {"unreadable white", {{"Whitepoint", "bright"}}, kTargetsLumi, 2.2, 2},
        {"no info", {}, kTargetsLumi, 2.2, 2},
    };
    for (const TargetsRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfileMntr> profile = TargetsProfile(row.info, 2.2);
        VhVector white, black;
        double tone = 0.0;
        // No row expects -1, so an adaptation that is never written fails the check.
        int32_t adaptation = -1;
        VhReadMonitorTargets(*profile, white, black, tone, adaptation);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(white[i], row.white[i], 2e-3 * row.white[i]) << i;
        EXPECT_NEAR(tone, row.toneCurve, 1e-3);
        EXPECT_EQ(adaptation, row.adaptation);
        VhVector bkpt;
        profile->GetMediaBlackPoint(bkpt, false);
        // Black has no column of its own: it is the profile's black point times the white just
        // read over D50, channel by channel, so it moves with the white.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(black[i], bkpt[i] * white[i] / VhD50XYZ()[i], 1e-9) << i;
    }

    VhObjectPtr<VhICCProfileMntr> bare = TargetsProfile({{"Luminance", "100"}}, 0.0);
    VhVector white, black;
    double tone = 0.0;
    int32_t adaptation = 0;
    EXPECT_EQ(VhErrorCodeOf([&] { VhReadMonitorTargets(*bare, white, black, tone, adaptation); }),
              VhMissingICCTag);
}

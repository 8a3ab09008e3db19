/*
 * Compares device-to-PCS models built from a profile's embedded measurements with the profile's
 * own tables. Where the profile has no usable data, the model must give exactly the values of the
 * tables; where it has, both must agree closely on average. Each test reads a profile, creates
 * both transforms for the same intent and applies them to the same CMYK values.
 */
#include "VhProfileMeasurementTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace
{
// Applied to Lab values, this is the plain Euclidean colour difference.
double Difference(const VhVector& a, const VhVector& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

class RecordedProgress : public VhProgress
{
public:
    void SetProgress(double fraction) override { last = fraction; }
    // The start value lies outside the range of a fraction, so a transform that never reports
    // progress fails the check for 1.0.
    double last = -1.0;
};

void ProfileMeasurementTrafoAddTextTag(VhICCProfile& profile, uint32_t signature,
                                       const std::string& text)
{
    VhICCTag* tag = CreateICCTag(VhICCTypeText, signature);
    // The length includes the closing null character, which the ICC text type requires.
    tag->SetData(text.c_str(), static_cast<int32_t>(text.size() + 1), 0);
    profile.AddTag(tag, true);
}

// The model falls back to the profile's own tables when the data cannot make one.
TEST(VhProfileMeasurementTrafoTest, FallsBackToTheTablesWithoutData)
{
    struct Row
    {
        const char* name;
        const char* target;
    };
    // A null target adds no tag. The second target is a readable chart with CMYK fields only, so
    // there is nothing to fit a model to.
    const Row rows[] = {
        {"no characterization data", nullptr},
        {"device values without measurements",
         "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
         "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 0 0 0 0\n2 100 100 100 100\n"
         "END_DATA\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCProfile profile;
        // The test needs the CMYK profile that Ghostscript installs at this path.
        profile.ReadFile(VhFileSpec("/usr/share/color/icc/ghostscript/default_cmyk.icc"),
                         VhICCReadAll);
        if (row.target) ProfileMeasurementTrafoAddTextTag(profile, VhICCSigCharTarget, row.target);
        RecordedProgress progress;
        VhObjectPtr<VhTrafo> model(
            VhCreateMeasurementTrafo(profile, 1, VhMeasurementModelColor, &progress), true);
        VhObjectPtr<VhTrafo> tables(profile.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                    true);
        // Progress must reach the end even when the fallback is taken.
        EXPECT_EQ(progress.last, 1.0);
        const VhVector cmyk(4, VhColorTypeCMYK, 10.0, 70.0, 30.0, 5.0);
        const VhVector a = model->Apply(cmyk), b = tables->Apply(cmyk);
        ASSERT_EQ(a.GetSize(), 3);
        // The values are compared exactly, because the fallback is expected to do the same
        // arithmetic as the tables, not to come close to them.
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_EQ(a[c], b[c]) << c;
    }
}

// colprof's FOGRA29 profile carries the measurements its tables were fitted to: a model of the
// same data, rendered for the intent, agrees with those tables, and the measured paper becomes
// the PCS white under the relative intent.
TEST(VhProfileMeasurementTrafoTest, ModelsFromTheProfilesDataAgreeWithItsTables)
{
    VhICCProfile profile;
    profile.ReadFile(
        VhFileSpec(VhString((std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc").c_str())),
        VhICCReadAll);
    struct Row
    {
        int32_t kind;
        int32_t intent;
    };
    // Intent 1 is relative and intent 3 absolute colorimetric, in the numbering of the ICC.
    for (const Row& row : {Row{VhMeasurementModelColor, 1}, Row{VhMeasurementModelColor, 3},
                           Row{VhMeasurementModelFastInk, 1}})
    {
        // The trace packs both values into one number: the last digit is the intent, the digits
        // before it the kind.
        SCOPED_TRACE(row.kind * 10 + row.intent);
        VhObjectPtr<VhTrafo> model(
            VhCreateMeasurementTrafo(profile, row.intent, row.kind, nullptr), true);
        VhObjectPtr<VhTrafo> tables(
            profile.CreateDeviceToPCSTrafo(row.intent, VhICCOwnTables, nullptr), true);
        // The engine is seeded anew for each row, so each model is tested with the same 200
        // colours.
        std::mt19937 engine(29);
        std::uniform_real_distribution<double> amount(0.0, 100.0);
        double sum = 0.0;
        const int32_t count = 200;
        for (int32_t i = 0; i < count; ++i)
        {
            VhVector cmyk(4, VhColorTypeCMYK, amount(engine), amount(engine), amount(engine),
                          amount(engine));
            // Inside FOGRA29's total area coverage, where the chart has samples.
            const double total = cmyk[0] + cmyk[1] + cmyk[2] + cmyk[3];
            // Scaling keeps the proportions of the inks. Four inks at 100 add up to 400 and are
            // multiplied by 0.75, which gives 75 each.
            if (total > 300.0) cmyk = VhScaleVector(300.0 / total, cmyk);
            // Both results are brought to Lab first, so the distance means the same whatever
            // colour type the transforms return.
            sum += Difference(VhConvertColor(VhColorTypeLab, model->Apply(cmyk)),
                              VhConvertColor(VhColorTypeLab, tables->Apply(cmyk)));
        }
        // The limit holds for the mean only; single colours may differ by more.
        EXPECT_LT(sum / count, 1.0);
        // Only the relative intent maps the paper to Lab 100, 0, 0. Under the absolute one it
        // keeps its measured colour, so the row with intent 3 is left out.
        if (row.intent == 1)
        {
            const VhVector paper =
                VhConvertColor(VhColorTypeLab, model->Apply(VhVector(4, VhColorTypeCMYK, 0.0,
                                                                     0.0, 0.0, 0.0)));
            EXPECT_NEAR(paper[0], 100.0, 0.5);
            EXPECT_NEAR(paper[1], 0.0, 0.5);
            EXPECT_NEAR(paper[2], 0.0, 0.5);
        }
    }
}
} // namespace

/*
 * Exercises the automatic choice of ink maximum, black generation and white adaptation, first
 * without a device and then with a model built from FOGRA29L measurements. AdjustMaxInk picks a
 * strategy by mode number and changes both the ink maximum and the total in place; searches such
 * as Balance and AutoMaxInk are also called directly. In the neutrality and balance tests the
 * colours found are printed on a separate ArgyllPrinter, so the device model does not judge its
 * own result. Without a device the searches hand back their input.
 */
#include "VhAutoSeparation.h"

#include "VhBuildColorModel.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhSeparationByName.h"
#include "VhTrafoList.h"
#include "VhTrafo.h"
#include "../VhDeviceModels/VhArgyllPrinterTestTools.h"
#include "../VhColor/VhColorTestTools.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// One FOGRA29L model for the whole suite: building it is the slow part.
VhTrafo* AutoSeparationFogra29Model()
{
    // A local static is initialised on the first call and then kept, so later calls return the
    // same object. Callers get a plain pointer, borrow it and must not release it.
    static VhObjectPtr<VhTrafo> model = []
    {
        VhMatrix cmyk, lab;
        ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
        return VhObjectPtr<VhTrafo>(VhBuildColorModel(cmyk, lab, 9, nullptr), true);
    }();
    return model.Get();
}

void ExpectDeviceValue(const VhVector& v)
{
    // A failed ASSERT leaves this helper but not the calling test, which goes on.
    ASSERT_EQ(v.GetSize(), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_GE(v[i], -1e-9) << "channel " << i;
        EXPECT_LE(v[i], 100.0 + 1e-9) << "channel " << i;
    }
}
} // namespace

TEST(VhAutoSeparationTest, ModeNamesAndTheirSearchOrder)
{
    struct Row
    {
        const char* text;
        int32_t mode;
    };
    // Names are searched inside the text, and longer ones have to win: AutoProfile contains both
    // Auto and Profile, and AutoCMY contains Auto. The search is case-sensitive, so autocmy gives
    // the fallback -5 passed by the caller.
    const Row rows[] = {{"AutoProfile", 7}, {"InkMax AutoProfile 300", 7},
                        {"Profile", 5},     {"AdobeBPC", 6},
                        {"AutoCMY", 3},     {"EqualCMY", 4},
                        {"BalanceCMY", 2},  {"Lock", 1},
                        {"Auto", 0},        {"autocmy", -5},
                        {"", -5},           {"nothing", -5}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(VhAutoSeparationModeFromText(VhString(row.text), -5), row.mode);
    }
    EXPECT_STREQ(VhAutoSeparation::AutoSeparationModeName(9).CStr(), "Auto");
    EXPECT_STREQ(VhAutoSeparation::AutoSeparationModeName(-1).CStr(), "Auto");
    // Name and number must lead back to each other for 0 to 7. The fallback -1 is none of these
    // modes, so a name that is not found shows up.
    for (int32_t mode = 0; mode <= 7; ++mode)
        EXPECT_EQ(VhAutoSeparationModeFromText(VhAutoSeparation::AutoSeparationModeName(mode), -1),
                  mode);
}

TEST(VhAutoSeparationTest, ModesThatNeedNoSearch)
{
    struct Row
    {
        const char* name;
        int32_t mode;
        VhVector inkMax;
        double total;
        VhVector expected;
        double expectedTotal;
    };
    // The total is read and written: with 0 given, lock replaces it by the channel sum 80 + 70 +
    // 60 + 90 = 300. Equal CMY takes the mean, (80 + 70 + 60) / 3 = 70, and leaves black at 90.
    const Row rows[] = {
        {"lock keeps the channels", 1, Vec(VhColorTypeCMYK, {80, 70, 60, 90}), 320,
         Vec(VhColorTypeCMYK, {80, 70, 60, 90}), 320},
        {"lock settles a missing total", 1, Vec(VhColorTypeCMYK, {80, 70, 60, 90}), 0,
         Vec(VhColorTypeCMYK, {80, 70, 60, 90}), 300},
        {"equal CMY", 4, Vec(VhColorTypeCMYK, {80, 70, 60, 90}), 400,
         Vec(VhColorTypeCMYK, {70, 70, 70, 90}), 400},
        {"three channels are only normalised", 3, Vec(VhColorTypeCMY, {80, 70, 60}), 400,
         Vec(VhColorTypeCMY, {80, 70, 60}), 400},
        {"three channels are not made equal", 4, Vec(VhColorTypeCMY, {80, 70, 60}), 400,
         Vec(VhColorTypeCMY, {80, 70, 60}), 400},
        // Fewer than three channels are done before the mode is looked at.
        {"two channels in a profile mode", 5, Vec(0, {80, 70}), 400, Vec(0, {80, 70}), 400},
    };
    VhAutoSeparation automatic;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector inkMax = row.inkMax;
        // AdjustMaxInk writes into its argument; detaching first keeps the table row as it was.
        inkMax.Unshare();
        double total = row.total;
        automatic.AdjustMaxInk(inkMax, total, row.mode, 0.0);
        ExpectNear(inkMax, row.expected, 1e-12);
        EXPECT_DOUBLE_EQ(total, row.expectedTotal);
    }
    // This call refuses the two profile modes with three and with four channels, unlike the
    // two-channel row above, which returns before the mode matters.
    for (int32_t mode : {5, 6})
        for (const VhVector& given :
             {Vec(VhColorTypeCMYK, {80, 70, 60, 90}), Vec(VhColorTypeCMY, {80, 70, 60})})
        {
            VhVector inkMax = given;
            inkMax.Unshare();
            double total = 300.0;
            EXPECT_EQ(VhErrorCodeOf([&] { automatic.AdjustMaxInk(inkMax, total, mode, 0.0); }),
                      VhArgErr)
                << "mode " << mode << ", " << given.GetSize() << " channels";
        }
}

TEST(VhAutoSeparationTest, WithoutADeviceEverySearchReturnsItsInput)
{
    VhAutoSeparation automatic;
    EXPECT_FALSE(automatic.HasDevice());
    const VhVector in = Vec(VhColorTypeCMYK, {85, 75, 70, 95});
    // The tolerance of 0 below asks for the exact input back, not for a value close to it.
    VhVector out;
    ExpectNear(automatic.FindBlackLimit(out, in), in, 0);
    ExpectNear(automatic.DarkestNeutral(out, in), in, 0);
    ExpectNear(automatic.NeutralFromFullCMY(out, in), in, 0);
    ExpectNear(automatic.Balance(out, in, VhVector()), in, 0);
    ExpectNear(automatic.BalanceStep(out, in, VhVector()), in, 0);
    ExpectNear(automatic.AutoMaxInk(out, in), in, 0);
    ExpectNear(automatic.AutoCMY(out, in), in, 0);
    ExpectNear(automatic.AutoMaxInkToReference(out, in), in, 0);
    EXPECT_EQ(automatic.GrayAxisError(nullptr), 0.0);
    EXPECT_STREQ(automatic.ChooseBlackGeneration(VhString("Auto"), in, 0, 100, 320).CStr(), "Auto");
    // Mode "Auto" without a device normalises only.
    VhVector inkMax = Vec(VhColorTypeCMYK, {85, 75, 70, 95});
    double total = 300.0;
    automatic.AdjustMaxInk(inkMax, total, 0, 0.0);
    // The channels sum to 325. Black stays at 95, so the 25 above the total come off the three
    // colours, from 230 down to 205.
    EXPECT_NEAR(inkMax.Sum(), 300.0, 1e-9);
    EXPECT_EQ(inkMax[3], 95.0);
}

TEST(VhAutoSeparationTest, Fogra29InkMaximumPrintsNeutral)
{
    ArgyllPrinter printer;
    ASSERT_TRUE(printer.Ready());
    VhAutoSeparation automatic(AutoSeparationFogra29Model(), false, 0.0);
    ASSERT_TRUE(automatic.HasDevice());
    struct Row
    {
        const char* name;
        VhVector in;
    };
    const Row rows[] = {{"full inks", Vec(VhColorTypeCMYK, {100, 100, 100, 100})},
                        {"cyan-heavy maximum", Vec(VhColorTypeCMYK, {95, 70, 70, 90})}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector out;
        automatic.AutoMaxInk(out, row.in);
        ExpectDeviceValue(out);
        // The search may lower black but not go above the given maximum.
        EXPECT_LE(out[3], row.in[3] + 1e-9);
        const cmsCIELab lab = printer.Print(out[0], out[1], out[2], out[3]);
        std::printf("FOGRA29L AutoMaxInk of %s: %.1f %.1f %.1f %.1f -> Lab %.2f %.2f %.2f\n",
                    row.name, out[0], out[1], out[2], out[3], lab.L, lab.a, lab.b);
        EXPECT_LT(std::fabs(lab.a), 1.5);
        EXPECT_LT(std::fabs(lab.b), 1.5);
        // The darkest colour stays dark: within a few L* of the full four-colour solid.
        EXPECT_LT(lab.L, printer.Print(100, 100, 100, 100).L + 4.0);
    }
}

TEST(VhAutoSeparationTest, Fogra29BalanceMeetsItsReferenceChroma)
{
    ArgyllPrinter printer;
    ASSERT_TRUE(printer.Ready());
    VhAutoSeparation automatic(AutoSeparationFogra29Model(), false, 0.0);
    // The members a and b are the values expected in print. An empty reference asks for neutral;
    // of a Lab reference a and b are compared, not its L of 50. Heavy black gets a wider
    // tolerance.
    struct Row
    {
        const char* name;
        VhVector in;
        VhVector reference;
        double a;
        double b;
        double tolerance;
    };
    // Rows above 75 % black go through the black scan and its fitted balance.
    const Row rows[] = {
        {"three-colour grey", Vec(VhColorTypeCMYK, {60, 60, 60, 0}), VhVector(), 0, 0, 1.0},
        {"towards a warm grey", Vec(VhColorTypeCMYK, {60, 60, 60, 0}),
         Vec(VhColorTypeLab, {50, 4, 6}), 4, 6, 1.0},
        {"grey with black", Vec(VhColorTypeCMYK, {70, 70, 70, 50}), VhVector(), 0, 0, 1.0},
        {"heavy black", Vec(VhColorTypeCMYK, {80, 70, 70, 90}), VhVector(), 0, 0, 1.5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector out;
        automatic.Balance(out, row.in, row.reference);
        ExpectDeviceValue(out);
        // Balancing moves ink between the colours; it never adds any.
        EXPECT_LE(out.Sum(), row.in.Sum() + 1e-6);
        const cmsCIELab lab = printer.Print(out[0], out[1], out[2], out[3]);
        std::printf("FOGRA29L balance, %s: %.1f %.1f %.1f %.1f -> Lab %.2f %.2f %.2f\n", row.name,
                    out[0], out[1], out[2], out[3], lab.L, lab.a, lab.b);
        EXPECT_NEAR(lab.a, row.a, row.tolerance);
        EXPECT_NEAR(lab.b, row.b, row.tolerance);
    }
}

TEST(VhAutoSeparationTest, Fogra29AdjustedMaximumKeepsItsTotal)
{
    VhAutoSeparation automatic(AutoSeparationFogra29Model(), false, 0.0);
    struct Row
    {
        const char* name;
        int32_t mode;
        double extra;
        double lowTotal;
        double highTotal;
    };
    // Each row starts from 400 % ink and a total of 350. The total may come down, but not below
    // 300; extra ink of 20 may take it above 350, so that row has the wider range.
    const Row rows[] = {{"automatic", 0, 0, 300, 350},
                        {"balance", 2, 0, 300, 350},
                        {"automatic CMY", 3, 0, 300, 350},
                        {"unknown modes are automatic", 9, 0, 300, 350},
                        {"extra ink on top", 3, 20, 300, 400}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector inkMax = Vec(VhColorTypeCMYK, {100, 100, 100, 100});
        double total = 350.0;
        automatic.AdjustMaxInk(inkMax, total, row.mode, row.extra);
        ExpectDeviceValue(inkMax);
        // Compared with the total as returned, since the call may have changed it.
        EXPECT_LE(inkMax.Sum(), total + 1e-9);
        EXPECT_GE(total, row.lowTotal);
        EXPECT_LE(total, row.highTotal);
    }
}

TEST(VhAutoSeparationTest, Fogra29BlackGenerationChoice)
{
    VhAutoSeparation automatic(AutoSeparationFogra29Model(), false, 0.0);
    const VhVector inkMax = Vec(VhColorTypeCMYK, {85, 75, 75, 95});
    // Which of the two wins depends on the model, so both are accepted and the table below is
    // built from the answer. If Auto is kept, the caller's spelling comes back, auto as auto; if
    // MaxK wins, it replaces each spelling.
    const VhString chosen =
        automatic.ChooseBlackGeneration(VhString("Auto"), inkMax, 0.0, 100.0, 330.0);
    std::printf("FOGRA29L black generation for \"Auto\": %s\n", chosen.CStr());
    EXPECT_TRUE(chosen == VhString("Auto") || chosen == VhString("MaxK"));
    struct Row
    {
        const char* name;
        VhString expected;
    };
    // Any spelling of "Auto" is decided alike; other names pass unchanged.
    const Row rows[] = {{"GCR", VhString("GCR")},
                        {"MaxK", VhString("MaxK")},
                        {"auto", chosen == VhString("MaxK") ? VhString("MaxK") : VhString("auto")},
                        {"AUTO", chosen == VhString("MaxK") ? VhString("MaxK") : VhString("AUTO")}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(
            automatic.ChooseBlackGeneration(VhString(row.name), inkMax, 0.0, 100.0, 330.0).CStr(),
            row.expected.CStr());
    }
    VhObjectPtr<VhColorSeparationBase> maxK(
        CreateSeparationByName(VhString("MaxK"), inkMax, 0.0, 100.0, 330.0), true);
    EXPECT_GE(automatic.GrayAxisError(maxK.Get()), 0.0);
    EXPECT_EQ(automatic.GrayAxisError(nullptr), 0.0);
}

TEST(VhAutoSeparationTest, AutomaticWhiteAdaptationFollowsTheDarkestBlack)
{
    VhTrafo* model = AutoSeparationFogra29Model();
    const VhVector paper =
        VhConvertColor(VhColorTypeXYZ, model->Apply(VhWhiteColor(VhColorTypeCMYK)));
    const double darkY =
        VhConvertColor(VhColorTypeXYZ, model->Apply(Vec(VhColorTypeCMYK, {100, 100, 100, 100})))[1];
    // The darkest black sets the strength: a Y of 1 or less gives k = 0. With a dark Y of 3 on a
    // paper Y of 80, k would be 5 * 2 / 80 = 0.125 and the share k^2 about 0.016.
    const double k = std::clamp(5.0 * (darkY - 1.0) / paper[1], 0.0, 1.0);
    // At k = 0 the expected white would be the paper itself, and the comparison below could not
    // show a shift.
    ASSERT_GT(k, 0.0);
    VhAutoSeparation automatic(model, false, VhAutoSeparation::AutoWhiteAdaptation);
    // The list holds the device followed by the adaptation; with an adaptation of 0, further down,
    // the device stands alone.
    ASSERT_EQ(automatic.GetDeviceList()->GetCount(), 2);
    // The device's white lands k^2 of the way from paper to D50.
    const VhVector d50 = VhWhiteColor(VhColorTypeXYZ);
    const VhVector white = VhConvertColor(
        VhColorTypeXYZ, automatic.GetDeviceList()->Apply(VhWhiteColor(VhColorTypeCMYK)));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(white[i], paper[i] + k * k * (d50[i] - paper[i]), 1e-6) << "component " << i;
    automatic.SetDeviceTrafo(model, false, 0.0);
    EXPECT_EQ(automatic.GetDeviceList()->GetCount(), 1);
    automatic.SetDeviceTrafo(nullptr, false, 0.0);
    EXPECT_FALSE(automatic.HasDevice());
}

// The black limit needs a black channel: a CMY ink maximum comes back as it is, also with a
// device; with black the search runs and the black may only come down.
TEST(VhAutoSeparationTest, Fogra29BlackLimitNeedsABlack)
{
    VhAutoSeparation automatic(AutoSeparationFogra29Model(), false, 0.0);
    struct Row
    {
        const char* name;
        VhVector in;
        bool searched;
    };
    const Row rows[] = {
        {"three channels", Vec(VhColorTypeCMY, {85, 75, 70}), false},
        {"four channels", Vec(VhColorTypeCMYK, {85, 75, 70, 100}), true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector out;
        automatic.FindBlackLimit(out, row.in);
        ASSERT_EQ(out.GetSize(), row.in.GetSize());
        if (row.searched)
        {
            std::printf("FOGRA29L black limit of %s: %.2f %.2f %.2f %.2f\n", row.name, out[0],
                        out[1], out[2], out[3]);
            EXPECT_LE(out[3], row.in[3]);
            // The distance shows that the search changed something; an untouched copy of the input
            // would meet the black check too.
            EXPECT_GT(out.Distance(row.in), 1.0);
        }
        else
            ExpectNear(out, row.in, 0);
    }
}

// The device transform stays the caller's in every mode: the separation holds its own reference
// while it keeps the transform and lets it go with itself.
TEST(VhAutoSeparationTest, TheDeviceTransformStaysTheCallers)
{
    VhTrafo* model = AutoSeparationFogra29Model();
    // The static holder already owns a reference and there may be others, so the checks below are
    // relative to this count and not to a fixed number.
    const int32_t count = model->GetRefCount();
    struct Row
    {
        const char* name;
        int32_t mode;
        int32_t held;
    };
    // The member held is the number of extra references while the separation is alive. Lock is
    // done after normalising and keeps no device.
    const Row rows[] = {{"lock: normalised only", 1, 0}, {"equal CMY", 4, 1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        {
            // The inner block destroys the separation before the last count is taken.
            VhAutoSeparation automatic;
            VhVector inkMax = Vec(VhColorTypeCMYK, {80, 70, 60, 90});
            double total = 280.0;
            automatic.AdjustMaxInkForTrafo(model, inkMax, total, row.mode, 0.0);
            EXPECT_EQ(model->GetRefCount(), count + row.held);
            // Both modes have to bring the sum of 300 down to the total of 280.
            EXPECT_NEAR(inkMax.Sum(), 280.0, 1e-9);
            if (row.mode == 4)
            {
                // Cyan and yellow started at 80 and 60; once made equal, they must stay equal
                // through the reduction to the total.
                EXPECT_NEAR(inkMax[0], inkMax[2], 1e-9);
            }
        }
        EXPECT_EQ(model->GetRefCount(), count);
    }
}

// The last step of a balance step puts back the ink the balancing lost, when that costs at most
// 0.5 in L* and little chroma: from (100, 40, 100, 80) towards a = 20, b = -20 the balanced
// colour comes back to the full 320 with yellow at 40.
TEST(VhAutoSeparationTest, Fogra29BalanceStepPutsTheInkBack)
{
    VhAutoSeparation automatic(AutoSeparationFogra29Model(), false, 0.0);
    struct Row
    {
        const char* name;
        VhVector in;
        VhVector reference;
        double yellow;
    };
    const Row rows[] = {{"towards blue", Vec(VhColorTypeCMYK, {100, 40, 100, 80}),
                         Vec(VhColorTypeLab, {50, 20, -20}), 40.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector out;
        automatic.BalanceStep(out, row.in, row.reference);
        std::printf("FOGRA29L balance step %s: %.3f %.3f %.3f %.3f\n", row.name, out[0], out[1],
                    out[2], out[3]);
        ExpectDeviceValue(out);
        // The sum is 320 again. With yellow at 40 and black at 80 that leaves 200 for cyan and
        // magenta, so both stand at 100 and magenta has risen from 40.
        EXPECT_NEAR(out.Sum(), row.in.Sum(), 1e-6);
        EXPECT_NEAR(out[2], row.yellow, 0.005);
        EXPECT_EQ(out[3], row.in[3]);
    }
}

// A white adaptation within 0.5 of -100 is the automatic one (k^2 from the darkest black);
// further off, the value itself is the share of the way from paper to D50.
TEST(VhAutoSeparationTest, AutomaticWhiteAdaptationWithinHalfAPoint)
{
    VhTrafo* model = AutoSeparationFogra29Model();
    const VhVector paper =
        VhConvertColor(VhColorTypeXYZ, model->Apply(VhWhiteColor(VhColorTypeCMYK)));
    const double darkY =
        VhConvertColor(VhColorTypeXYZ, model->Apply(Vec(VhColorTypeCMYK, {100, 100, 100, 100})))[1];
    const double k = std::clamp(5.0 * (darkY - 1.0) / paper[1], 0.0, 1.0);
    struct Row
    {
        double given;
        double share;
    };
    // Both ends of the half-point window belong to the automatic range, and -100.5 and -99.5 are
    // exact in binary, so the edge itself is tested. The outer two are plain shares: -100.6 moves
    // the white 100.6 times the distance from paper to D50, in the opposite direction.
    const Row rows[] = {{-100.5, k * k}, {-99.5, k * k}, {-100.6, -100.6}, {-99.4, -99.4}};
    const VhVector d50 = VhWhiteColor(VhColorTypeXYZ);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.given);
        VhAutoSeparation automatic(model, false, row.given);
        const VhVector white = VhConvertColor(
            VhColorTypeXYZ, automatic.GetDeviceList()->Apply(VhWhiteColor(VhColorTypeCMYK)));
        // The tolerance grows with the share, because the distance from the paper does: about 1e-4
        // for a share of -100.6.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(white[i], paper[i] + row.share * (d50[i] - paper[i]),
                        1e-6 * (1 + std::fabs(row.share)))
                << "component " << i;
    }
}

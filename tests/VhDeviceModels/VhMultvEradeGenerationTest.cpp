/*
 * Checks a generator that takes CMYK and moves part of a colour from two primaries into an extra
 * ink. The smallest of cyan, magenta and yellow picks the slot (0, 1 or 2), and the channel stored
 * in that slot receives the ink, while the smallest primary and black are kept. The mode selects
 * the formula, and the tests compare it with hand-written equations, with random colours and with
 * rows where nothing may move. The last tests let SetupFromDevice fill the slots and weights from
 * an ink model before Apply is called.
 */
#include "VhMultvEradeGeneration.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhInverseTestModels.h"
#include "VhObjectPtr.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace
{
// Arguments are percentages from 0 to 100, whereas the formulas further down work with fractions
// from 0 to 1.
VhVector Cmyk(double c, double m, double y, double k)
{
    return Vec(VhColorTypeCMYK, {c, m, y, k});
}

// A CMYK generator with orange in channel 4, green in 5 and violet in 6.
VhObjectPtr<VhMultvEradeGeneration> SevenInkGenerator(int32_t mode)
{
    VhObjectPtr<VhMultvEradeGeneration> generator(new VhMultvEradeGeneration(mode, -1, -1), true);
    generator->SetExtraInk(0, 4);
    generator->SetExtraInk(1, 5);
    generator->SetExtraInk(2, 6);
    return generator;
}

// Compares exactly and includes the colour type, so a CMYK vector never equals a seven-channel
// one, even if the first four values agree.
bool SameValues(const VhVector& a, const VhVector& b)
{
    if (a.GetType() != b.GetType() || a.GetSize() != b.GetSize()) return false;
    for (int32_t i = 0; i < a.GetSize(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

} // namespace

// Linear mode turns a negative start and weight into 0, while the circular generator keeps the
// start it is given.
TEST(VhMultvEradeGenerationTest, ParametersAndDestinationType)
{
    VhMultvEradeGeneration linear(VhMultvEradeLinear, -1, -5);
    EXPECT_EQ(linear.GetStart(), 0.0);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(linear.GetPreserveWeight(i), 0.0);
    EXPECT_STREQ(linear.ClassName(), "VhTrafo");
    EXPECT_EQ(linear.GetSrcType(), VhColorTypeCMYK);
    EXPECT_EQ(linear.GetDstType(0), VhColorTypeCMYK);
    EXPECT_EQ(linear.GetSrcDim(), 4);

    VhMultvEradeGeneration generator(VhMultvEradeCircular, 30, 20);
    EXPECT_EQ(generator.GetStart(), 30.0);
    generator.SetExtraInk(1, 6);
    // The highest assigned channel sets the output size: channel 6 gives seven channels, although
    // slots 0 and 2 are empty.
    EXPECT_EQ(generator.GetDstType(0), VhDeviceColorType(7));
    EXPECT_EQ(generator.GetDstDim(4), 7);
    EXPECT_EQ(VhErrorCodeOf([&] { generator.SetExtraInk(3, 5); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { generator.SetExtraInk(-1, 5); }), VhIndexError);
}

TEST(VhMultvEradeGenerationTest, WhichColoursReachAnExtraInk)
{
    struct Row
    {
        const char* name;
        int32_t mode;
        VhVector in;
        // Channel that must receive ink, or -1 when the colour must come through unchanged.
        int32_t changedExtra;
    };
    // The start threshold explained with mode 1: for 10, 20, 25 the margin is 0.2 - 0.1 - 0.2 * (1
    // - 0.15) = -0.07, so nothing moves; for 10, 50, 50 it is 0.4 - 0.2 * 0.6 = 0.28, so orange is
    // used. Full black is tried in modes 1 to 3 only; the expected values for mode 4 in the next
    // test contain no black factor.
    const Row rows[] = {
        {"grey", 1, Cmyk(40, 40, 40, 0), -1},
        {"cyan 10 with magenta and yellow 50 uses orange", 1, Cmyk(10, 50, 50, 0), 4},
        {"magenta smallest uses green", 4, Cmyk(70, 5, 80, 0), 5},
        {"yellow smallest uses violet", 3, Cmyk(90, 80, 0, 0), 6},
        {"two equal smallest primaries", 1, Cmyk(10, 10, 80, 0), -1},
        {"full black in mode 1", 1, Cmyk(10, 80, 90, 100), -1},
        {"full black in mode 2", 2, Cmyk(10, 80, 90, 100), -1},
        {"full black in mode 3", 3, Cmyk(10, 80, 90, 100), -1},
        {"below the start threshold", 1, Cmyk(10, 20, 25, 0), -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhMultvEradeGeneration> generator = SevenInkGenerator(row.mode);
        const VhVector out = generator->Apply(row.in);
        ASSERT_EQ(out.GetSize(), 7);
        for (int32_t i = 0; i < 7; ++i)
        {
            // The output has seven channels even when no ink moves, so an unchanged colour means
            // the four inputs followed by three zeros.
            const double before = i < 4 ? row.in[i] : 0.0;
            if (row.changedExtra < 0)
            {
                EXPECT_EQ(out[i], before) << "channel " << i;
            }
            else if (i >= 4 && i != row.changedExtra)
            {
                EXPECT_EQ(out[i], 0.0) << "channel " << i;
            }
        }
        if (row.changedExtra >= 0)
        {
            EXPECT_GT(out[row.changedExtra], 0.0);
        }
    }
}

// Expected values are built from the formulas here and not read from the generator, so a change to
// a method must be made in both places.
TEST(VhMultvEradeGenerationTest, MethodsFollowTheirFormulas)
{
    // Cyan 10, magenta 60, yellow 80, black 20: d 0.1, a 0.6, b 0.8, e 0.2, default start 0.2.
    const double a = 0.6, b = 0.8, d = 0.1, e = 0.2, s = 0.2;
    // With these inputs g = 0.5 - 0.2 * 0.3 = 0.44.
    const double g = a - d - s * (1.0 - (b - d));
    const VhVector in = Cmyk(10, 60, 80, 20);
    struct Row
    {
        const char* name;
        int32_t mode;
        double weight;
        double magenta, yellow, orange;
    };
    // Circular: l = 0.7 * 0.44 * 0.8 = 0.2464, which lowers magenta from 60 to about 54.7 and
    // yellow from 80 to about 76.1, and gives orange 2l - l * l, about 43.2.
    const double l = (b - d) * g * (1.0 - e);
    const double p = std::sqrt(a * a - l * l), q = std::sqrt(b * b - l * l);
    // Mode 3 stores a negative start as 0.
    const double t = (a - d) * (1.0 - e), u = t * (1.0 - d);
    // The two functions are inverses: phi(x) simplifies to x / (2 - x) and inv(y) to 2y / (1 + y).
    // Since o = phi(a) - phi(d), magenta falls to inv(phi(d)) = d, which is 10, the same as cyan.
    const auto phi = [](double x) { return (x / 2.0) / (x / 2.0 + 1.0 - x); };
    const auto inv = [](double y) { return 2.0 * y / (2.0 * y + 1.0 - y); };
    const double o = phi(a) - phi(d), k = inv(o);
    // The weight is the percentage of the original primary that is mixed back in, and -1 acts as
    // 50. It changes magenta and yellow but not the orange amount: weight 30 gives magenta 0.7 *
    // 54.7 + 0.3 * 60, about 56.3.
    const Row rows[] = {
        {"circular, weight 0", 1, 0.0, p, q, 2 * l - l * l},
        {"circular, half and half", 1, -1.0, (p + a) / 2, (q + b) / 2, 2 * l - l * l},
        {"circular, weight 30", 1, 30.0, 0.7 * p + 0.3 * a, 0.7 * q + 0.3 * b, 2 * l - l * l},
        {"linear", 3, 0.0, std::max(2 * a - 1, a - u), std::max(2 * b - 1, b - u),
         std::min(2 * t, 1.0)},
        {"rational", 4, 0.0, inv(phi(a) - o), inv(phi(b) - o), k + (k - k * k * k) * 0.5 * 0.9},
        {"rational alternative", 6, 0.0, inv(phi(a) - o), inv(phi(b) - o),
         k + (k - k * k * k) * 0.5 * 0.9},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMultvEradeGeneration generator(row.mode, -1, row.weight);
        generator.SetExtraInk(0, 4);
        const VhVector out = generator.Apply(in);
        ExpectNear(out,
                   Vec(VhDeviceColorType(5),
                       {10.0, 100 * row.magenta, 100 * row.yellow, 20.0, 100 * row.orange}),
                   1e-9);
    }
}

TEST(VhMultvEradeGenerationTest, RandomColoursKeepSmallestPrimaryAndBlackInRange)
{
    // A fixed seed repeats the same colours on every run with the same standard library. The
    // engine is shared by the modes, so each mode sees different colours.
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> value(0.0, 100.0);
    for (const int32_t mode : {1, 2, 3, 4, 5, 6})
    {
        SCOPED_TRACE("mode " + std::to_string(mode));
        VhObjectPtr<VhMultvEradeGeneration> generator = SevenInkGenerator(mode);
        // Only mode 4 is compared with this second generator, which then runs mode 6 and must give
        // identical values.
        VhObjectPtr<VhMultvEradeGeneration> alternative = SevenInkGenerator(mode == 4 ? 6 : mode);
        int32_t moved = 0;
        for (int32_t n = 0; n < 10000; ++n)
        {
            const VhVector in = Cmyk(value(random), value(random), value(random), value(random));
            const VhVector out = generator->Apply(in);
            ASSERT_EQ(out.GetSize(), 7);
            // On a tie the lower channel is taken.
            const int32_t smallest =
                in[0] <= in[1] ? (in[0] <= in[2] ? 0 : 2) : (in[1] <= in[2] ? 1 : 2);
            // Exact equality is intended: the smallest primary and black must be passed through,
            // since converting them to a fraction and back could round them.
            ASSERT_EQ(out[smallest], in[smallest]);
            ASSERT_EQ(out[3], in[3]);
            for (int32_t i = 0; i < 7; ++i)
            {
                ASSERT_GE(out[i], 0.0) << "channel " << i;
                ASSERT_LE(out[i], 100.0 + 1e-9) << "channel " << i;
            }
            if (mode == 5)
            {
                ASSERT_TRUE(SameValues(out, VhConvertColor(VhDeviceColorType(7), in)));
            }
            if (mode == 4)
            {
                ASSERT_TRUE(SameValues(out, alternative->Apply(in)));
            }
            // Counts the colours that received any extra ink. Without this count, a generator that
            // never moved anything would pass the range checks above.
            moved += out[4] + out[5] + out[6] > 0.0;
        }
        if (mode == 5)
            EXPECT_EQ(moved, 0);
        else
            EXPECT_GT(moved, 1000);
    }
}

TEST(VhMultvEradeGenerationTest, PostTransformsAndFaults)
{
    VhObjectPtr<VhMultvEradeGeneration> generator = SevenInkGenerator(1);
    VhObjectPtr<VhMultvEradeGeneration> after(new VhMultvEradeGeneration(5, -1, -1), true);
    // The appended generator has no extra inks and so returns four channels. The size dropping
    // from 7 to 4 proves that the post transform ran.
    generator->AppendPostTrafo(after.Get(), false);
    EXPECT_EQ(generator->Apply(Cmyk(10, 50, 50, 0)).GetSize(), 4);
    // A null entry is accepted when it is appended; the error appears only in Apply.
    generator->AppendPostTrafo(nullptr, false);
    EXPECT_EQ(VhErrorCodeOf([&] { generator->Apply(Cmyk(10, 50, 50, 0)); }), VhPtrInvalid);

    // Mode 5 ignores the post transforms; mode 0 fails only when a colour needs a method.
    VhObjectPtr<VhMultvEradeGeneration> convert = SevenInkGenerator(5);
    convert->AppendPostTrafo(nullptr, false);
    EXPECT_EQ(convert->Apply(Cmyk(10, 50, 50, 0)).GetSize(), 7);
    VhMultvEradeGeneration none(0, -1, -1);
    EXPECT_TRUE(SameValues(none.Apply(Cmyk(10, 50, 50, 0)), Cmyk(10, 50, 50, 0)));
    none.SetExtraInk(0, 4);
    EXPECT_EQ(VhErrorCodeOf([&] { none.Apply(Cmyk(10, 50, 50, 0)); }), VhArgErr);
    // The gray has no single smallest primary, so no method is needed and mode 0 succeeds, with
    // channel 4 added to the output.
    EXPECT_EQ(none.Apply(Cmyk(50, 50, 50, 0)).GetSize(), 5);
}

// A null device clears nothing that the constructor set: mode, start and weight stay, and the
// generator remains plain CMYK.
TEST(VhMultvEradeGenerationTest, SetupFromDeviceAssignsExtraInksByHue)
{
    VhObjectPtr<VhMultvEradeGeneration> generator(new VhMultvEradeGeneration(1, 20, -1), true);
    generator->SetupFromDevice(nullptr);
    EXPECT_EQ(generator->GetDstType(0), VhColorTypeCMYK);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(generator->GetExtraInk(i), -1);
    EXPECT_EQ(generator->GetMode(), 1);
    EXPECT_EQ(generator->GetStart(), 20.0);
    EXPECT_EQ(generator->GetPreserveWeight(0), -1.0);

    VhObjectPtr<VhCMYKInkModelTrafo> inks(NewSevenBandInkModel(), true);
    VhObjectPtr<VhTrafoList> model(new VhTrafoList(inks.Get()), true);
    ASSERT_EQ(model->GetSrcDim(), 7);
    generator->SetupFromDevice(model.Get());
    EXPECT_EQ(generator->GetDstType(0), VhDeviceColorType(7));
    EXPECT_EQ(generator->GetBlackChannel(), 3);
    EXPECT_EQ(generator->GetExtraInk(0), 4);
    EXPECT_EQ(generator->GetExtraInk(1), 5);
    EXPECT_EQ(generator->GetExtraInk(2), 6);
    // The starting weight -1 is not in this set, so the check passes only if the setup has chosen
    // a weight itself.
    const std::set<double> candidates = {0, 10, 20, 30, 40, 50};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(candidates.count(generator->GetPreserveWeight(i)), 1u) << "primary " << i;
    // The generator works through the model's curves and still keeps cyan and black.
    const VhVector out = generator->Apply(Cmyk(10, 70, 80, 5));
    EXPECT_NEAR(out[0], 10.0, 1e-6);
    EXPECT_NEAR(out[3], 5.0, 1e-6);
    EXPECT_GT(out[4], 0.0);
}

TEST(VhMultvEradeGenerationTest, SetupFromDeviceSkipsAnInkInsideTheCMYGamut)
{
    // A pale, greyish green solid (about L* 69, chroma 21) that cyan and yellow reach anyway,
    // between an orange and a violet that lie far outside.
    VhVector paleGreen(36, VhColorTypeRefl);
    // The small step from 0.3 to 0.45 keeps the solid pale, which places it within reach of cyan
    // and yellow.
    for (int32_t i = 0; i < 36; ++i)
        paleGreen[i] = i >= 10 && i <= 19 ? 0.45 : 0.3;
    VhObjectPtr<VhCMYKInkModelTrafo> inks(new VhCMYKInkModelTrafo, true);
    // The order of the AddInk calls fixes the channels: orange 4, pale green 5, violet 6.
    inks->AddInk(Band(21, 35));
    inks->AddInk(paleGreen);
    inks->AddInk(Band(0, 8));
    VhObjectPtr<VhTrafoList> model(new VhTrafoList(inks.Get()), true);
    ASSERT_EQ(model->GetSrcDim(), 7);

    VhObjectPtr<VhMultvEradeGeneration> generator(new VhMultvEradeGeneration(2, -1, -1), true);
    generator->SetupFromDevice(model.Get());
    // Skipping the green ink does not shrink the output. Violet still needs channel 6, so channel
    // 5 remains and stays at zero.
    EXPECT_EQ(generator->GetDstType(0), VhDeviceColorType(7));
    EXPECT_EQ(generator->GetBlackChannel(), 3);
    EXPECT_EQ(generator->GetExtraInk(0), 4);
    EXPECT_EQ(generator->GetExtraInk(1), -1);
    EXPECT_EQ(generator->GetExtraInk(2), 6);
    const std::set<double> candidates = {0, 10, 20, 30, 40, 50};
    EXPECT_EQ(candidates.count(generator->GetPreserveWeight(0)), 1u);
    EXPECT_EQ(candidates.count(generator->GetPreserveWeight(2)), 1u);
    EXPECT_EQ(generator->GetPreserveWeight(1), -1.0) << "no ink, no weight to choose";

    // Greens stay in cyan and yellow; oranges reach the orange ink.
    const VhVector green = generator->Apply(Cmyk(80, 10, 80, 0));
    EXPECT_EQ(green[5], 0.0);
    EXPECT_EQ(green[0], 80.0);
    EXPECT_EQ(green[2], 80.0);
    EXPECT_GT(generator->Apply(Cmyk(10, 70, 80, 0))[4], 0.0);
}

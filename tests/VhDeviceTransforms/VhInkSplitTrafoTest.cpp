/*
 * Checks an ink-splitting transform, which spreads input channels over a larger set of inks,
 * against tabulated reference curves, closed-form values and its own chained form. The tests call
 * SetChannels first, because the weight and curve indices that follow refer to those inputs and
 * outputs. Results come back through Apply as percentages from 0 to 100, while the reference table
 * holds fractions from 0 to 1. The later tests cover refused arguments, the identity setup, output
 * linearization and the list built by AppendToList.
 */
#include "VhInkSplitTrafo.h"

#include "VhColorLinearization.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One reference row: the four curve parameters in the order SetSplitCurves takes them, then 256
// samples each for the light and the dark ink, as fractions.
struct SplitCase
{
    double a, b, c, d;
    std::vector<double> light;
    std::vector<double> dark;
};

// tests/data/inksplit/split_curves.txt, computed with numpy.
std::vector<SplitCase> ReadSplitCurves()
{
    std::vector<SplitCase> cases;
    // A file that cannot be opened gives no lines and so an empty result. The caller's count check
    // reports that; without it the comparison loop would pass without testing anything.
    std::ifstream in(std::string(VH_TEST_DATA_DIR) + "/inksplit/split_curves.txt");
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        SplitCase row;
        fields >> row.a >> row.b >> row.c >> row.d;
        row.light.resize(256);
        row.dark.resize(256);
        // The light samples come before the dark ones in a row, the reverse of the output order,
        // where dark is channel 0.
        for (double& v : row.light)
            fields >> v;
        for (double& v : row.dark)
            fields >> v;
        cases.push_back(row);
    }
    return cases;
}

// Output percentages of the split for a single-ink input of t, dark ink 0, light ink 1.
VhVector SplitOf(VhInkSplitTrafo& trafo, double t)
{
    return trafo.Apply(VhVector(1, VhColorTypeGray, &t));
}
} // namespace

TEST(VhInkSplitTrafoTest, CurvesEqualTheNumpyModel)
{
    const std::vector<SplitCase> cases = ReadSplitCurves();
    ASSERT_EQ(cases.size(), 5u);
    for (const SplitCase& row : cases)
    {
        SCOPED_TRACE(testing::Message() << row.a << " " << row.b << " " << row.c << " " << row.d);
        VhInkSplitTrafo trafo;
        trafo.SetChannels(1, 2, false);
        trafo.SetWeight(0, 0, 1.0);
        trafo.SetWeight(0, 1, 1.0);
        trafo.SetSplitCurves(0, 1, row.a, row.b, row.c, row.d);
        for (int32_t k = 0; k < 256; ++k)
        {
            // k is an 8-bit code turned into a percentage, so k = 51 is an input of 20.
            const VhVector out = SplitOf(trafo, 100.0 * k / 255.0);
            EXPECT_NEAR(out[0], 100.0 * row.dark[k], 1e-9) << "k " << k;
            EXPECT_NEAR(out[1], 100.0 * row.light[k], 1e-9) << "k " << k;
        }
    }
}

TEST(VhInkSplitTrafoTest, LightAndDarkInkOfTheWorkedExample)
{
    VhInkSplitTrafo trafo;
    trafo.SetChannels(1, 2, false);
    trafo.SetWeight(0, 0, 1.0);
    trafo.SetWeight(0, 1, 1.0);
    trafo.SetSplitCurves(0, 1, 30.0, 100.0, 50.0, 40.0);
    EXPECT_NEAR(SplitOf(trafo, 100.0)[1], 40.0, 1e-9);
    EXPECT_NEAR(SplitOf(trafo, 100.0)[0], 100.0, 1e-9);
    // Dark ink starts at the first parameter, 30. The loop ends at k = 75, an input of 29.41,
    // where the output must be exactly zero; 31 is the first value tested beyond the start.
    for (int32_t k = 0; k * 100.0 / 255.0 <= 29.5; ++k)
        EXPECT_EQ(SplitOf(trafo, k * 100.0 / 255.0)[0], 0.0) << "k " << k;
    EXPECT_GT(SplitOf(trafo, 31.0)[0], 0.0);

    // No square-root term when the light maximum reaches the slope; c = 0 is a pure parabola.
    trafo.SetSplitCurves(0, 1, 0.0, 100.0, 0.0, 60.0);
    // With these parameters light ink is 60 t², for example 15.12 at k = 128.
    for (int32_t k : {0, 64, 128, 255})
    {
        const double t = k / 255.0;
        EXPECT_NEAR(SplitOf(trafo, 100.0 * t)[1], 60.0 * t * t, 1e-9);
    }
}

TEST(VhInkSplitTrafoTest, RefusedParametersLeaveTheCurves)
{
    VhInkSplitTrafo trafo;
    trafo.SetChannels(1, 2, false);
    trafo.SetWeight(0, 0, 1.0);
    trafo.SetWeight(0, 1, 1.0);
    trafo.SetSplitCurves(0, 1, 30.0, 100.0, 50.0, 40.0);
    const VhVector before = SplitOf(trafo, 60.0);
    // Each row changes one value of the accepted set 30, 100, 50, 40 so that it leaves its range:
    // the first below 0 and above 100, the second above 100, the third below 0, the fourth above
    // 100.
    const struct
    {
        double a, b, c, d;
    } refused[] = {{-1, 100, 50, 40}, {101, 100, 50, 40}, {30, 101, 50, 40},
                   {30, 100, -5, 40}, {30, 100, 50, 100.5}};
    for (const auto& p : refused)
        EXPECT_EQ(VhErrorCodeOf([&] { trafo.SetSplitCurves(0, 1, p.a, p.b, p.c, p.d); }), VhArgErr);
    // Two outputs have indices 0 and 1, so 2 is one too far and gives an index error, not an
    // argument error.
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.SetSplitCurves(0, 2, 30, 100, 50, 40); }), VhIndexError);
    EXPECT_EQ(SplitOf(trafo, 60.0).MaxAbsDifference(before), 0.0);
}

TEST(VhInkSplitTrafoTest, IdentityChannelsAndTypes)
{
    VhInkSplitTrafo empty;
    EXPECT_EQ(empty.GetSrcDim(), 0);
    EXPECT_EQ(empty.GetDstDim(0), 0);

    VhInkSplitTrafo trafo;
    trafo.SetChannels(4, 6, true);
    EXPECT_EQ(trafo.GetSrcType(), VhColorTypeCMYK);
    EXPECT_EQ(trafo.GetDstType(0), VhDeviceColorType(6));
    const VhVector out = trafo.Apply(VhVector(4, VhColorTypeCMYK, 10.0, 20.0, 30.0, 40.0));
    ASSERT_EQ(out.GetSize(), 6);
    EXPECT_EQ(out.GetType(), VhDeviceColorType(6));
    // Identity passes the four inputs to the outputs of the same index and leaves the two extra
    // inks at zero.
    const double expected[] = {10.0, 20.0, 30.0, 40.0, 0.0, 0.0};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-12);
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.Apply(VhVector(3, VhColorTypeCMY, 1.0, 2.0, 3.0)); }),
              VhDimMismatch);
}

TEST(VhInkSplitTrafoTest, LinearizationMustCoverTheOutputType)
{
    VhInkSplitTrafo trafo;
    trafo.SetChannels(4, 6, true);
    VhColorLinearization cmyk(VhColorTypeCMYK);
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.SetLinearization(&cmyk); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.SetLinearization(nullptr); }), VhArgErr);

    VhColorLinearization six(VhDeviceColorType(6));
    // Code 2.0 acts as a power of two on the fraction: 50 percent becomes 0.5² = 25 percent.
    // Channel 1 keeps its untouched curve and stays at 50.
    six.GetCurve(2).SetCurveCode(2.0);
    trafo.SetLinearization(&six);
    const VhVector out = trafo.Apply(VhVector(4, VhColorTypeCMYK, 50.0, 50.0, 50.0, 50.0));
    EXPECT_NEAR(out[1], 50.0, 1e-9);
    EXPECT_NEAR(out[2], 25.0, 1e-9);
}

TEST(VhInkSplitTrafoTest, ChainEqualsApply)
{
    VhInkSplitTrafo trafo;
    trafo.SetChannels(4, 6, true);
    trafo.SetWeight(0, 4, 1.0);
    trafo.SetSplitCurves(0, 4, 30.0, 100.0, 50.0, 40.0);
    VhTrafoList list;
    trafo.AppendToList(list);
    ASSERT_EQ(list.GetCount(), 4);
    // 12.5 and 25 are exact in binary, so both loops really reach 100 and the end of the range is
    // compared too.
    for (double c = 0.0; c <= 100.0; c += 12.5)
        for (double k = 0.0; k <= 100.0; k += 25.0)
        {
            const VhVector in(4, VhColorTypeCMYK, c, 100.0 - c, c / 2.0, k);
            const VhVector direct = trafo.Apply(in);
            const VhVector chained = list.Apply(in);
            ASSERT_EQ(chained.GetSize(), 6);
            EXPECT_EQ(chained.GetType(), direct.GetType());
            EXPECT_LT(chained.MaxAbsDifference(direct), 1e-9) << c << " " << k;
        }
}

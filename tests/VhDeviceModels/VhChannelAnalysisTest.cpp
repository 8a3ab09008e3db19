/*
 * Checks how ink roles, channel orders, hue sectors and tone increases are derived from a device
 * model or from measured patches. Two kinds of input feed the checks: a synthetic press whose
 * answers follow from a formula, and the measured FOGRA29L chart, which is also rewired as K, C,
 * M, Y so that channel positions no longer match their roles. Role searches look at a model's
 * colours, an order object turns the roles into a channel map, and applying that map must bring
 * permuted data and models back together. Failure cases pin down the error codes and the state
 * left behind.
 */
#include "VhChannelAnalysis.h"

#include "VhColorLutTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// An empty result stands for the identity order, because trailing entries that map to themselves
// are not kept. The tables below therefore expect {} wherever the channels are already in place.
std::vector<int32_t> MapOf(const VhColorOrderTrafo& order)
{
    std::vector<int32_t> map;
    for (int32_t i = 0; i < order.GetMap().GetCount(); ++i)
        map.push_back(order.GetMap().GetAt(i));
    return map;
}

// A press whose every ink (one per solid) moves the colour along a straight line from paper to
// its solid, by the dot gain g(v) = v + gain v (1 - v) of the fraction v; the inks' effects add
// up. Its input is the device type of the ink count.
class StraightInkTrafo : public VhTrafo
{
public:
    StraightInkTrafo(const VhVector& paper, const VhMatrix& solids, double gain)
        : m_Paper(paper), m_Solids(solids), m_Gain(gain)
    {
    }
    int32_t GetSrcDim() const override { return m_Solids.GetCols(); }
    int32_t GetDstDim(int32_t) const override { return m_Paper.GetSize(); }
    VhColorType GetSrcType() const override { return VhDeviceColorType(m_Solids.GetCols()); }
    VhColorType GetDstType(VhColorType) const override { return m_Paper.GetType(); }
    // Input is in percent, so it is divided by 100 before the tone curve. With gain 0.2 one ink at
    // 50 has the tone 0.5 + 0.2 * 0.25 = 0.55, and the colour lies 55 % of the way from paper to
    // that solid.
    VhVector Apply(const VhVector& in) override
    {
        VhVector out(m_Paper);
        for (int32_t i = 0; i < m_Solids.GetCols(); ++i)
            out.Add(VhScaleVector(Tone(in[i] / 100.0),
                                  VhSubtractVectors(m_Solids.GetColumn(i), m_Paper)));
        return out;
    }
    // The gain term vanishes at v = 0 and v = 1, so paper and solids are met whatever the gain. It
    // peaks at v = 0.5 with gain / 4, which is 0.15 for a gain of 0.6.
    double Tone(double v) const { return v + m_Gain * v * (1.0 - v); }

private:
    VhVector m_Paper;
    VhMatrix m_Solids;
    double m_Gain;
};

// One colour of three values per column.
VhMatrix Solids(VhColorType type, std::initializer_list<double> values)
{
    // Integer division ignores an incomplete last colour, so the loops never read past the list:
    // 12 values give 4 columns.
    const int32_t count = int32_t(values.size() / 3);
    VhMatrix m(3, count, type);
    auto v = values.begin();
    for (int32_t j = 0; j < count; ++j)
        for (int32_t i = 0; i < 3; ++i)
            m(i, j) = *v++;
    return m;
}

// The same press with its channels wired as K, C, M, Y.
VhMatrix WiredAsKCMY(const VhMatrix& cmyk)
{
    // The type stays CMYK although row 0 now carries black. The type thus gives no hint of the
    // wiring, and a search has to find it from the colours.
    VhMatrix kcmy(4, cmyk.GetCols(), VhColorTypeCMYK);
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
    {
        kcmy(0, j) = cmyk(3, j);
        for (int32_t i = 0; i < 3; ++i)
            kcmy(i + 1, j) = cmyk(i, j);
    }
    return kcmy;
}
} // namespace

// Entry i of the map is the device channel that holds position i of the CMYK-first order. Channels
// without a role follow in ascending order.
TEST(VhChannelAnalysisTest, CMYKOrderTables)
{
    struct Row
    {
        const char* name;
        // A value of -1 marks a role that no channel plays.
        int32_t c, m, y, k;
        std::vector<int32_t> map;
    };
    // In the last row cyan takes channel 2 and yellow channel 0. Magenta gets the lowest free
    // channel, 1, and black is left with 3, which is its own place and is dropped, leaving {2, 1,
    // 0}. With black on channel 4 the map has to reach five entries, and the skipped channel 3
    // moves to the end.
    const Row rows[] = {
        {"already in order", 0, 1, 2, 3, {}},
        {"black first", 1, 2, 3, 0, {1, 2, 3, 0}},
        {"extra inks fill the gaps", 5, 2, 1, 0, {5, 2, 1, 0, 3, 4}},
        {"reversed", 3, 2, 1, 0, {3, 2, 1, 0}},
        {"no black: channel 3 stays", 0, 1, 2, -1, {}},
        {"no roles at all", -1, -1, -1, -1, {}},
        {"black beyond an extra ink", 0, 1, 2, 4, {0, 1, 2, 4, 3}},
        {"missing roles take the free channels, trailing identity dropped", 2, -1, 0, -1,
         {2, 1, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorOrderTrafo order;
        // A different order is set first, so that a row with an empty map passes only if the
        // second call really clears the earlier one.
        order.SetCMYKOrder(0, 2, 1, 3);
        order.SetCMYKOrder(row.c, row.m, row.y, row.k);
        EXPECT_EQ(MapOf(order), row.map);
    }
    VhColorOrderTrafo order;
    // Channel 1 cannot be cyan and magenta at once, so a channel named twice is refused.
    EXPECT_EQ(VhErrorCodeOf([&] { order.SetCMYKOrder(1, 1, 2, 3); }), VhArgErr);
    EXPECT_NE(order.CastTo("VhColorOrderTrafo"), nullptr);
    EXPECT_NE(order.CastTo("VhTrafo"), nullptr);
    EXPECT_STREQ(order.ClassName(), "VhColorOrderTrafo");
}

// The forward order scatters CMYK-first values to the device channels, and the inverse gathers
// device values into CMYK-first order. Both directions are checked against the rewired chart, then
// the inverse is put in front of a model that only knows CMYK.
TEST(VhChannelAnalysisTest, OrderBringsPermutedFogra29DataIntoCMYKFirstOrder)
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    // A fatal assertion, because the loops below would check nothing on an empty chart.
    ASSERT_EQ(cmyk.GetCols(), 1485);
    const VhMatrix kcmy = WiredAsKCMY(cmyk);
    VhObjectPtr<VhColorLutTrafo> model(VhMakeColorLutTrafo(cmyk, lab, 0, 5, 1, nullptr), true);

    // Both objects hold the map {1, 2, 3, 0}. Forward, cyan at position 0 goes to device channel
    // 1; after ToggleInverse, position 0 is read from device channel 1.
    VhColorOrderTrafo toDevice;
    toDevice.SetCMYKOrder(1, 2, 3, 0);
    VhColorOrderTrafo toCMYK;
    toCMYK.SetCMYKOrder(1, 2, 3, 0);
    toCMYK.ToggleInverse();
    // Every seventh patch is enough, which makes 213 of the 1485.
    for (int32_t j = 0; j < cmyk.GetCols(); j += 7)
    {
        SCOPED_TRACE(j);
        const VhVector device = kcmy.GetColumn(j);
        const VhVector gathered = toCMYK.Apply(device);
        // Exact equality is right here, since reordering moves values without computing on them.
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(gathered[i], cmyk(i, j));
        const VhVector scattered = toDevice.Apply(cmyk.GetColumn(j));
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(scattered[i], device[i]);
        // Device data through the inverse order reaches the CMYK model as its own patch.
        const VhVector viaOrder = model->Apply(gathered);
        // The model receives identical input on both paths, so its answers may be compared without
        // a tolerance.
        const VhVector direct = model->Apply(cmyk.GetColumn(j));
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(viaOrder[i], direct[i]);
    }
    // Through the order the permuted device's solids show their roles: channel 0 the darkest,
    // near neutral, the others chromatic inks.
    std::vector<VhVector> solids;
    for (int32_t i = 0; i < 4; ++i)
    {
        // One device channel is at full tone. For i = 0 the inverse order moves it to position 3,
        // where the model expects black.
        VhVector solid(4, VhColorTypeCMYK);
        solid[i] = 100.0;
        solids.push_back(model->Apply(toCMYK.Apply(solid)));
    }
    // Distance from the neutral axis in the a-b plane, regardless of lightness.
    const auto chroma = [](const VhVector& c) { return std::hypot(c[1], c[2]); };
    EXPECT_LT(chroma(solids[0]), 10.0);
    for (int32_t i = 1; i < 4; ++i)
    {
        EXPECT_GT(chroma(solids[size_t(i)]), 15.0) << "channel " << i;
        EXPECT_LT(solids[0][0], solids[size_t(i)][0]) << "channel " << i;
    }
}

// Roles are found once from a model and once straight from the patches, and both ways must agree
// on the map.
TEST(VhChannelAnalysisTest, InkRolesOfAFogra29ModelWiredAsKCMY)
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    ASSERT_EQ(cmyk.GetCols(), 1485);
    const VhMatrix kcmy = WiredAsKCMY(cmyk);
    // This model is fitted to the rewired device values, so its own channel 0 prints black.
    VhObjectPtr<VhColorLutTrafo> model(VhMakeColorLutTrafo(kcmy, lab, 0, 9, 0, nullptr), true);
    int32_t roles[4] = {};
    VhFindCMYKChannels(model.Get(), &roles[0], &roles[1], &roles[2], &roles[3]);
    EXPECT_EQ(std::vector<int32_t>(roles, roles + 4), (std::vector<int32_t>{1, 2, 3, 0}));
    int32_t magenta = -1;
    // Roles that are not wanted may be passed as null pointers; the search still has to find
    // magenta on channel 2.
    VhFindCMYKChannels(model.Get(), nullptr, &magenta, nullptr, nullptr);
    EXPECT_EQ(magenta, 2);

    VhColorOrderTrafo fromModel;
    fromModel.SetOrderFromTrafo(model.Get());
    EXPECT_EQ(MapOf(fromModel), (std::vector<int32_t>{1, 2, 3, 0}));
    VhColorOrderTrafo fromData;
    fromData.SetOrderFromData(kcmy, lab);
    EXPECT_EQ(MapOf(fromData), (std::vector<int32_t>{1, 2, 3, 0}));
    // The same object is used again with unpermuted data, so the map found before must be replaced
    // by the identity.
    fromData.SetOrderFromData(cmyk, lab);
    EXPECT_EQ(MapOf(fromData), std::vector<int32_t>{});

    // The forward order in front of the device-order model answers CMYK-first values: the
    // chart's own CMYK patches come out as measured.
    double sum = 0.0;
    double worst = 0.0;
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
    {
        // The chart is CMYK-first while the model wants K, C, M, Y, so the order has to be applied
        // before the model. Without it cyan amounts would be printed as black and the differences
        // would far exceed the limits below.
        const VhVector predicted = model->Apply(fromModel.Apply(cmyk.GetColumn(j)));
        const double d = VhSubtractVectors(predicted, lab.GetColumn(j)).Norm();
        sum += d;
        worst = std::max(worst, d);
    }
    EXPECT_LT(sum / cmyk.GetCols(), 1.0);
    EXPECT_LT(worst, 6.0);

    // No model, no order.
    fromModel.SetOrderFromTrafo(nullptr);
    EXPECT_EQ(MapOf(fromModel), std::vector<int32_t>{});
}

TEST(VhChannelAnalysisTest, InkRolesOfStraightInkPresses)
{
    const VhVector paper(3, VhColorTypeLab, 95.0, 0.0, -2.0);
    struct Row
    {
        const char* name;
        VhMatrix solids;
        // The channels of C, M, Y and K in that order, -1 where the ink is absent. For the
        // five-ink row this is {1, 4, 3, 2}; orange on channel 0 has no role and is appended, so
        // the map becomes {1, 4, 3, 2, 0}.
        std::vector<int32_t> roles;
        std::vector<int32_t> map;
    };
    // Solid colours of offset inks on coated paper, and some that are not.
    const Row rows[] = {
        {"CMYK in order",
         Solids(VhColorTypeLab, {55, -37, -50, 48, 74, -3, 89, -5, 93, 16, 0, 0}),
         {0, 1, 2, 3},
         {}},
        {"orange, cyan, black, yellow, magenta",
         Solids(VhColorTypeLab, {64, 50, 70, 55, -37, -50, 16, 0, 0, 89, -5, 93, 48, 74, -3}),
         {1, 4, 3, 2},
         {1, 4, 3, 2, 0}},
        {"CMY without black",
         Solids(VhColorTypeLab, {55, -37, -50, 48, 74, -3, 89, -5, 93}),
         {0, 1, 2, -1},
         {}},
        {"black first, pale inks play no colour role",
         Solids(VhColorTypeLab, {18, 1, 0, 80, -7, -7, 80, 7, 2, 90, -3, 8}),
         {-1, -1, -1, 0},
         {1, 2, 3, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<StraightInkTrafo> press(new StraightInkTrafo(paper, row.solids, 0.2), true);
        int32_t roles[4] = {};
        VhFindCMYKChannels(press.Get(), &roles[0], &roles[1], &roles[2], &roles[3]);
        EXPECT_EQ(std::vector<int32_t>(roles, roles + 4), row.roles);
        VhColorOrderTrafo order;
        // For the pale inks, whose solids have a chroma below 10, no colour role is given. Black
        // on channel 0 still fixes position 3, and the free channels 1, 2 and 3 fill the positions
        // before it.
        order.SetOrderFromTrafo(press.Get());
        EXPECT_EQ(MapOf(order), row.map);
    }
}

// The uneven mixtures in the table show that a sector covers the whole range between its two inks,
// not just the equal overprint.
TEST(VhChannelAnalysisTest, HueSectorsOfFogra29Overprints)
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    ASSERT_EQ(cmyk.GetCols(), 1485);
    VhObjectPtr<VhColorLutTrafo> model(VhMakeColorLutTrafo(cmyk, lab, 0, 5, 0, nullptr), true);
    // The printed two-colour solids lie between the two inks that make them: red (M + Y) in
    // sector 0, green (C + Y) in 1, blue (C + M) in 2.
    struct Row
    {
        double c, m, y;
        int32_t sector;
    };
    const Row rows[] = {{0, 100, 100, 0}, {100, 0, 100, 1}, {100, 100, 0, 2},
                        {0, 40, 100, 0},  {70, 0, 30, 1},   {30, 100, 0, 2}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.c << " " << row.m << " " << row.y);
        // Finds the first patch with exactly these amounts and no black. The loop stops once patch
        // is set, and the assertion after it keeps -1 from being used as a column.
        int32_t patch = -1;
        for (int32_t j = 0; j < cmyk.GetCols() && patch < 0; ++j)
            if (cmyk(0, j) == row.c && cmyk(1, j) == row.m && cmyk(2, j) == row.y &&
                cmyk(3, j) == 0.0)
                patch = j;
        ASSERT_GE(patch, 0);
        // The measured colour is classified, while the model supplies the inks that bound the
        // sectors.
        EXPECT_EQ(VhFindHueSector(model.Get(), lab.GetColumn(patch)), row.sector);
    }
}

TEST(VhChannelAnalysisTest, ChannelSearchesRefuseMissingModelsAndChannels)
{
    const VhVector red(3, VhColorTypeLab, 47.0, 68.0, 48.0);
    EXPECT_EQ(VhErrorCodeOf([&] { VhFindHueSector(nullptr, red); }), VhArgErr);
    int32_t role = 0;
    EXPECT_EQ(VhErrorCodeOf([&] { VhFindCMYKChannels(nullptr, &role, &role, &role, &role); }),
              VhArgErr);
    const VhVector paper(3, VhColorTypeLab, 95.0, 0.0, 0.0);
    // Two inks cannot bound three hue sectors, so a model with too few channels is refused like a
    // missing one.
    VhObjectPtr<StraightInkTrafo> twoInks(
        new StraightInkTrafo(paper, Solids(VhColorTypeLab, {55, -37, -50, 48, 74, -3}), 0.2), true);
    EXPECT_EQ(VhErrorCodeOf([&] { VhFindHueSector(twoInks.Get(), red); }), VhArgErr);

    VhColorOrderTrafo order;
    // A known order is set before the failing calls, so the last check can show that neither of
    // them touched it.
    order.SetCMYKOrder(1, 2, 3, 0);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      order.SetOrderFromData(VhMatrix(4, 3, VhColorTypeCMYK),
                                             VhMatrix(3, 2, VhColorTypeLab));
                  }),
              VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      // The column counts agree here, yet there is nothing to analyse; this is an
                      // argument error, not a size mismatch.
                      order.SetOrderFromData(VhMatrix(4, 0, VhColorTypeCMYK),
                                             VhMatrix(3, 0, VhColorTypeLab));
                  }),
              VhArgErr);
    EXPECT_EQ(MapOf(order), (std::vector<int32_t>{1, 2, 3, 0}));
}

// The results are increases, meaning tone minus nominal value, both as fractions. The press knows
// its own tone curve, which gives the expected numbers directly.
TEST(VhChannelAnalysisTest, RampToneValuesOfAStraightInkPress)
{
    const VhVector paperLab(3, VhColorTypeLab, 95.0, 0.0, -2.0);
    const VhMatrix solidsLab = Solids(
        VhColorTypeLab, {55.0, -37.0, -50.0, 48.0, 74.0, -3.0, 89.0, -5.0, 93.0, 16.0, 0.0, 0.0});
    const VhVector paperXYZ(3, VhColorTypeXYZ, 85.0, 88.0, 73.0);
    const VhMatrix solidsXYZ = Solids(
        VhColorTypeXYZ, {15.0, 23.0, 54.0, 36.0, 18.0, 15.0, 73.0, 78.0, 8.0, 2.0, 2.1, 1.8});
    const double gain = 0.6;
    struct Row
    {
        const char* name;
        bool xyz;
        // Method 0 runs on the Lab press and method 1 on the XYZ press, as each recovers the tone
        // exactly only in the space where the ink moves along a straight line.
        int32_t method;
        int32_t channel;
    };
    // Along a straight line in Lab the split of colour differences is the tone; on a straight
    // line in XYZ the colorimetric tone is.
    const Row rows[] = {
        {"colour-difference split, cyan", false, 0, 0},
        {"colour-difference split, black", false, 0, 3},
        {"colorimetric, magenta", true, 1, 1},
        {"colorimetric, yellow", true, 1, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<StraightInkTrafo> press(
            row.xyz ? new StraightInkTrafo(paperXYZ, solidsXYZ, gain)
                    : new StraightInkTrafo(paperLab, solidsLab, gain),
            true);
        // The size of the output sets the number of steps: 5 values without nominal ones mean 0,
        // 0.25, 0.5, 0.75 and 1. At 0.25 the expected increase is 0.6 * 0.25 * 0.75 = 0.1125.
        VhVector values(5);
        VhCalcRampToneValues(row.channel, press.Get(), VhVector(), values, row.method);
        for (int32_t j = 0; j < 5; ++j)
        {
            const double p = j / 4.0;
            EXPECT_NEAR(values[j], press->Tone(p) - p, 1e-9) << "step " << j;
        }
        // Given nominal values replace the even steps and are fractions, not percent. At 0.3 the
        // increase is 0.6 * 0.21 = 0.126, at 0.8 it is 0.6 * 0.16 = 0.096.
        VhVector nominal(2);
        nominal[0] = 0.3;
        nominal[1] = 0.8;
        VhVector two(2);
        VhCalcRampToneValues(row.channel, press.Get(), nominal, two, row.method);
        EXPECT_NEAR(two[0], press->Tone(0.3) - 0.3, 1e-9);
        EXPECT_NEAR(two[1], press->Tone(0.8) - 0.8, 1e-9);
    }

    // Every method finds no increase at paper and solid.
    VhObjectPtr<StraightInkTrafo> press(new StraightInkTrafo(paperXYZ, solidsXYZ, gain), true);
    for (int32_t method : {0, 1, 2})
    {
        SCOPED_TRACE(method);
        // Two even steps are just paper and solid, where a tone increase must be zero for
        // whichever method. Method 2 is checked at these ends alone.
        VhVector ends(2);
        VhCalcRampToneValues(1, press.Get(), VhVector(), ends, method);
        EXPECT_NEAR(ends[0], 0.0, 1e-9);
        EXPECT_NEAR(ends[1], 0.0, 1e-9);
    }
}

TEST(VhChannelAnalysisTest, RampToneValuesRefuseBadArguments)
{
    const VhVector paper(3, VhColorTypeLab, 95.0, 0.0, 0.0);
    VhObjectPtr<StraightInkTrafo> press(
        new StraightInkTrafo(paper, Solids(VhColorTypeLab, {50, 0, 0, 50, 0, 0, 50, 0, 0, 10, 0, 0}),
                             0.2),
        true);
    VhVector values(3);
    EXPECT_EQ(VhErrorCodeOf([&] { VhCalcRampToneValues(0, nullptr, VhVector(), values, 0); }),
              VhArgErr);
    // The press has channels 0 to 3, so 4 is the first index out of range.
    EXPECT_EQ(VhErrorCodeOf([&] { VhCalcRampToneValues(4, press.Get(), VhVector(), values, 0); }),
              VhIndexError);
    // Nominal values, when given, must match the output in number: 2 against 3 is refused, while
    // an empty vector is allowed.
    EXPECT_EQ(VhErrorCodeOf([&] { VhCalcRampToneValues(0, press.Get(), VhVector(2), values, 0); }),
              VhDimMismatch);
    // With a single step there is no spacing, as count minus one is zero. The result must be a
    // plain 0, not the outcome of a division by zero.
    VhVector one(1);
    VhCalcRampToneValues(0, press.Get(), VhVector(), one, 0);
    EXPECT_EQ(one[0], 0.0);
}

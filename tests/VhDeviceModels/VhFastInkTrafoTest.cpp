/*
 * Checks how the fast ink transform splits a device colour over several smaller links and adds
 * their results with weights. The printer used here is linear, so tables sampled from it, and
 * blends between them, can be compared with the exact colour. The tests of grid sizes and weights
 * need only SetGridSizes, while Apply needs links, which BuiltFrom makes from one full model. The
 * last test covers the filter that places a smaller set of inks into the full ink vector.
 */
#include "VhFastInkTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// An n-ink printer whose lightness and a*, b* fall linearly with every ink: sampled links
// reproduce it at every grid node and in between.
class LinearInkModel : public VhTrafo
{
public:
    explicit LinearInkModel(int32_t channels) : m_Channels(channels) {}
    int32_t GetSrcDim() const override { return m_Channels; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhDeviceColorType(m_Channels); }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        VhVector out(3, VhColorTypeLab, 95.0, 0.0, 0.0);
        // The loop runs over the values passed in, not over m_Channels, so a shorter input counts
        // as having its remaining inks at 0.
        for (int32_t i = 0; i < in.GetSize(); ++i)
        {
            const double x = in[i] / 100.0;
            // Channel 1 at 50 takes 6.5 off the lightness, adds 6 to a* and takes 3.5 off b*.
            // Nothing is clamped, even where six full inks bring the lightness to -10: a clamp
            // would bend the response and the links could no longer reproduce it.
            out[0] -= (10.0 + 3.0 * i) * x;
            out[1] += (i % 2 ? 12.0 : -9.0) * x;
            out[2] += (i % 3 ? -7.0 : 11.0) * x;
        }
        return out;
    }

private:
    int32_t m_Channels;
};

// Only the full model is supplied, so every link has to be derived from it. That model goes out of
// scope on return, while the tests go on using the links.
VhObjectPtr<VhFastInkTrafo> BuiltFrom(int32_t channels)
{
    VhObjectPtr<VhFastInkTrafo> model(new VhFastInkTrafo, true);
    VhObjectPtr<VhTrafo> full(new LinearInkModel(channels), true);
    VhFastInkModels models;
    models.full = full.Get();
    model->BuildFromTrafos(models);
    return model;
}

// The colour type follows from the number of values, so a row of the tables below picks its ink
// count just by its length.
VhVector Device(std::initializer_list<double> values)
{
    std::vector<double> v(values);
    return VhVector(int32_t(v.size()), VhDeviceColorType(int32_t(v.size())), v.data());
}
} // namespace

TEST(VhFastInkTrafoTest, GridSizesFollowTheChannelCount)
{
    struct Row
    {
        const char* name;
        int32_t n, a3, a4, a5, aN;
        int32_t g3, g4, g5, gN;
    };
    // The a columns are the arguments of SetGridSizes, the g columns the sizes read back. Positive
    // arguments are taken as they are, 0 and -1 choose a size by quality. The cap on the full grid
    // holds for chosen sizes only: the explicit row keeps 4 points beside an ink grid of 3.
    const Row rows[] = {
        {"CMY at quality -1: no CMYK or ink grid, full at least CMY", 3, -1, -1, -1, -1, 9, 2, 2,
         9},
        {"CMY defaults", 3, 0, 0, 0, 0, 17, 2, 2, 17},
        {"CMYK defaults", 4, 0, 0, 0, 0, 17, 9, 2, 2},
        {"five inks: ink grid of 5", 5, 0, 0, 0, 0, 17, 9, 5, 2},
        {"six inks: full grid capped by the ink grid", 6, 0, 0, 0, 0, 17, 9, 5, 5},
        {"explicit grids", 6, 9, 5, 3, 4, 9, 5, 3, 4},
        {"CMYK at quality -1 keeps its own CMYK grid", 4, -1, -1, -1, -1, 9, 5, 2, 2},
        {"gray: every grid 2", 1, 0, 0, 0, 0, 2, 2, 2, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhFastInkTrafo model;
        model.SetGridSizes(row.n, row.a3, row.a4, row.a5, row.aN);
        EXPECT_EQ(model.GetChannelCount(), row.n);
        EXPECT_EQ(model.GetCMYGrid(), row.g3);
        EXPECT_EQ(model.GetCMYKGrid(), row.g4);
        EXPECT_EQ(model.GetInkGrid(), row.g5);
        EXPECT_EQ(model.GetFullGrid(), row.gN);
    }
}

TEST(VhFastInkTrafoTest, WeightsBlendTheLinksByBlackAndExtraInks)
{
    // Default grids: CMYK 9 points (a black step of 12.5), inks 5 points (a step of 25).
    struct Row
    {
        const char* name;
        VhVector in;
        double cmy, cmyk, full;
        std::vector<double> extra;
    };
    // The weights of each row add up to 1. Below the first grid step a weight grows in proportion
    // to the ink: black at 6.25 of 12.5 gives 0.5 to CMYK and leaves 0.5 to CMY. The extra list
    // has one entry for each value after the fourth, hence none for CMYK input.
    const Row rows[] = {
        {"no black: CMY link only", Device({20, 30, 40, 0}), 1, 0, 0, {}},
        {"half a black step: both", Device({20, 30, 40, 6.25}), 0.5, 0.5, 0, {}},
        {"one black step: CMYK only", Device({20, 30, 40, 12.5}), 0, 1, 0, {}},
        {"much black: CMYK only", Device({20, 30, 40, 80}), 0, 1, 0, {}},
        {"extra ink at 0 drops its link", Device({20, 30, 40, 0, 0}), 1, 0, 0, {0}},
        {"extra ink at half a step", Device({20, 30, 40, 0, 12.5}), 0.5, 0, 0, {0.5}},
        {"extra ink at a full step: its link only", Device({20, 30, 40, 50, 25}), 0, 0, 0, {1}},
        {"two extra inks: the full link", Device({0, 0, 0, 0, 60, 30}), 0, 0, 1, {0, 0}},
        {"two extra inks, one at half a step", Device({0, 0, 0, 0, 60, 12.5}), 0, 0, 0.5, {0.5, 0}},
    };
    VhFastInkTrafo model;
    model.SetGridSizes(6, 0, 0, 0, 0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhFastInkWeights w = model.Weights(row.in);
        EXPECT_NEAR(w.cmy, row.cmy, 1e-12);
        EXPECT_NEAR(w.cmyk, row.cmyk, 1e-12);
        EXPECT_NEAR(w.full, row.full, 1e-12);
        // Stops the row on a mismatch, since the loop below indexes w.extra by the expected size.
        ASSERT_EQ(w.extra.size(), row.extra.size());
        for (size_t i = 0; i < row.extra.size(); ++i)
            EXPECT_NEAR(w.extra[i], row.extra[i], 1e-12) << "ink " << i;
    }
}

TEST(VhFastInkTrafoTest, ApplyAddsTheWeightedLinks)
{
    VhObjectPtr<VhFastInkTrafo> model = BuiltFrom(5);
    EXPECT_STREQ(model->ClassName(), "VhFastInkTrafo");
    EXPECT_EQ(model->GetSrcType(), VhColorTypeNCLR(5));
    EXPECT_EQ(model->GetDstType(0), VhColorTypeLab);
    ASSERT_EQ(model->GetInkLinkCount(), 1);
    LinearInkModel truth(5);

    struct Row
    {
        const char* name;
        VhVector in;
    };
    const Row rows[] = {
        {"CMY only", Device({25, 50, 75, 0, 0})},
        {"between CMY and CMYK", Device({25, 50, 75, 5, 0})},
        {"CMYK", Device({25, 50, 75, 60, 0})},
        {"ink between", Device({10, 20, 30, 40, 10})},
        {"ink at full weight", Device({10, 20, 30, 40, 70})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhFastInkWeights w = model->Weights(row.in);
        VhVector expected(3, VhColorTypeLab);
        // Repeats the blend by hand from the model's own links. A link without weight is not
        // called at all.
        const auto add = [&](double weight, VhTrafo* link, VhVector x)
        {
            if (weight <= 0.0) return;
            const VhVector v = link->Apply(x);
            for (int32_t k = 0; k < 3; ++k)
                expected[k] += weight * v[k];
        };
        VhVector cmy = row.in.GetSubVector(0, 3);
        cmy.SetType(VhColorTypeCMY);
        add(w.cmy, model->GetCMYLink(), cmy);
        VhVector cmyk = row.in.GetSubVector(0, 4);
        cmyk.SetType(VhColorTypeCMYK);
        // Below the first black step the link is read at that step and the weight does the
        // interpolation. Black at 5 gives CMYK 0.4, so the sum is 0.6 of the colour at black 0
        // plus 0.4 of that at 12.5, which is the colour at 5 on a linear printer. Reading the link
        // at 5 as well would count the small amount of black twice.
        cmyk[3] = std::max(cmyk[3], 12.5);
        add(w.cmyk, model->GetCMYKLink(), cmyk);
        VhVector five = row.in.GetSubVector(0, 5);
        // The same rule for the extra ink with its step of 25: an ink of 10 is read at 25 with
        // weight 0.4, and an ink of 70 is read where it is.
        five[4] = std::max(five[4], 25.0);
        // The full link has no part in this sum, as it takes weight only when two extra inks are
        // above 0.
        add(w.extra[0], model->GetInkLink(0), five);
        ExpectNear(model->Apply(row.in), expected, 1e-9);
        // The links are sampled from a linear printer, so the blend reproduces it.
        ExpectNear(model->Apply(row.in), truth.Apply(row.in), 0.05);
    }
    // Three or fewer values go through one link alone.
    ExpectNear(model->Apply(Vec(VhColorTypeCMY, {30, 60, 90})),
               model->GetCMYLink()->Apply(Vec(VhColorTypeCMY, {30, 60, 90})), 0);
}

TEST(VhFastInkTrafoTest, MissingLinksAreErrors)
{
    VhFastInkTrafo empty;
    EXPECT_EQ(empty.GetSrcType(), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.Apply(Vec(VhColorTypeCMY, {1, 2, 3})); }), VhPtrInvalid);
    VhObjectPtr<VhFastInkTrafo> cmyk = BuiltFrom(4);
    EXPECT_EQ(cmyk->GetInkLinkCount(), 0);
    // A model built for four channels has no ink link, so a fifth value above 0 has nowhere to go.
    EXPECT_EQ(VhErrorCodeOf([&] { cmyk->Apply(Device({10, 10, 10, 10, 50})); }), VhIndexError);
    // An extra ink at 0 needs no link of its own.
    EXPECT_NO_THROW(cmyk->Apply(Device({10, 10, 10, 10, 0})));
    // Without a full model the links are released.
    cmyk->BuildFromTrafos(VhFastInkModels());
    EXPECT_EQ(cmyk->GetFullLink(), nullptr);
    EXPECT_EQ(cmyk->GetCMYKLink(), nullptr);
}

TEST(VhFastInkTrafoTest, FilterEmbedsTheSubspaces)
{
    struct Row
    {
        const char* name;
        int32_t n, mode;
        VhVector in, out;
    };
    const Row rows[] = {
        {"CMY into six inks", 6, 0, Vec(VhColorTypeCMY, {1, 2, 3}), Device({1, 2, 3, 0, 0, 0})},
        {"CMYK into six inks", 6, 3, Vec(VhColorTypeCMYK, {1, 2, 3, 4}),
         Device({1, 2, 3, 4, 0, 0})},
        {"ink 5 of six", 6, 5, Device({1, 2, 3, 4, 9}), Device({1, 2, 3, 4, 0, 9})},
        {"ink 4 of five", 5, 4, Device({1, 2, 3, 4, 9}), Device({1, 2, 3, 4, 9})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Modes 0 and 3 take CMY and CMYK input and fill the remaining inks with 0. A higher mode
        // is the index at which the fifth input value lands: with mode 5 of six inks the 9 goes to
        // index 5 and index 4 stays 0.
        FilterMultvErade filter(row.n, row.mode);
        EXPECT_EQ(filter.GetSrcType(), row.in.GetType());
        ExpectNear(filter.Apply(row.in), row.out, 0);
    }
    // Index 7 does not exist among five inks, yet the constructor accepts it and the error comes
    // from Apply.
    FilterMultvErade beyond(5, 7);
    EXPECT_EQ(VhErrorCodeOf([&] { beyond.Apply(Device({1, 2, 3, 4, 5})); }), VhIndexError);
}

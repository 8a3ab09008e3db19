/*
 * Checks the search for the device colour whose predicted Lab colour lies nearest to a target.
 * Build samples a forward transform on a device grid, either in full or on the surface of the
 * device space only, and Apply then answers with one of those samples. The distance and colour of
 * the last answer are kept in the finder, so they are read after Apply and before the next call.
 * Several tests hold the answer against a plain scan of the samples, including which of several
 * equally near ones is chosen.
 */
#include "VhFindNextColorTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhInverseTestModels.h"
#include "VhLinkGenericTrafo.h"
#include "VhObjectPtr.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace
{
// The lightness follows the first channel up to half its range, then stays.
VhVector FlatTop(const VhVector& in)
{
    // The first channel is used unscaled: 31.875 gives that lightness, while 63.75 and 255 both
    // give 50. This makes many samples share one colour, which the tests of ties rely on.
    return Vec(VhColorTypeLab, {std::min(in[0], 50.0), 0.0, 0.0});
}
} // namespace

TEST(VhFindNextColorTrafoTest, SampleCountsFollowTheLinkGrid)
{
    struct Row
    {
        const char* name;
        VhColorType device;
        int32_t quality;
        bool surface;
        int32_t grid;
        int32_t samples;
    };
    // A full grid has the grid size to the power of the channel count: 9 to the 4th is 6561. The
    // surface is what remains without the inner nodes: 5 to the 4th less 3 to the 4th is 544, and
    // for RGB 729 less 343 is 386.
    const Row rows[] = {
        {"CMYK full grid", VhColorTypeCMYK, 0, false, 9, 6561},
        {"CMYK surface", VhColorTypeCMYK, -1, true, 5, 544},
        {"RGB full grid", VhColorTypeRGB, 0, false, 17, 4913},
        {"RGB surface", VhColorTypeRGB, -1, true, 9, 386},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDefaultColorTrafo forward(row.device, VhColorTypeLab);
        VhFindNextColorTrafo full;
        VhFindNextColorOnSurfaceTrafo surface;
        // Both finders are built as locals and the reference only picks one, so the surface finder
        // is used through its base class without being copied.
        VhFindNextColorTrafo& finder = row.surface ? surface : full;
        finder.Build(&forward, row.quality);
        EXPECT_EQ(finder.GetGridSize(), row.grid);
        const VhMatrix& device = finder.GetDeviceValues();
        ASSERT_EQ(device.GetCols(), row.samples);
        EXPECT_EQ(device.GetType(), row.device);
        EXPECT_EQ(finder.GetColours().GetType(), VhColorTypeLab);
        EXPECT_EQ(finder.GetSrcType(), VhColorTypeLab);
        EXPECT_EQ(finder.GetDstType(0), row.device);
        EXPECT_EQ(finder.GetDstDim(0), VhColorTypeChannels(row.device));
        const double top = VhColorChannelMax(row.device, 0);
        // The row.surface condition skips the loop for full grids, whose inner samples touch
        // neither end of a channel.
        for (int32_t i = 0; row.surface && i < device.GetCols(); ++i)
        {
            const VhVector d = device.GetColumn(i);
            ASSERT_TRUE(d.Min() == 0.0 || d.Max() == top) << "column " << i;
        }
    }
}

TEST(VhFindNextColorTrafoTest, SurfaceFinderAnswersForEveryClassAboveIt)
{
    // The names run from the class itself up through its bases; a class outside that chain must
    // give a null pointer.
    VhFindNextColorOnSurfaceTrafo surface;
    for (const char* name :
         {"VhFindNextColorOnSurfaceTrafo", "VhFindNextColorTrafo", "VhTrafo", "VhObject"})
        EXPECT_NE(surface.CastTo(name), nullptr) << name;
    EXPECT_EQ(surface.CastTo("VhLinkGenericTrafo"), nullptr);
    EXPECT_STREQ(surface.ClassName(), "VhFindNextColorOnSurfaceTrafo");
}

TEST(VhFindNextColorTrafoTest, NearestSampleMatchesAFullScan)
{
    VhDefaultColorTrafo forward(VhColorTypeRGB, VhColorTypeLab);
    VhFindNextColorTrafo finder;
    finder.Build(&forward, 0);
    const VhMatrix& colours = finder.GetColours();
    VhColorDifference e76(VhColorDifference::Auto);
    for (int32_t seed = 1; seed <= 40; ++seed)
    {
        VhVector rgb;
        VhMakeRandomColor(rgb, VhColorTypeRGB, seed, 400);
        const VhVector target = forward.Apply(rgb);
        double best = std::numeric_limits<double>::max();
        for (int32_t i = 0; i < colours.GetCols(); ++i)
            best = std::min(best, colours.GetColumn(i).Distance(target));
        const VhVector found = finder.Apply(target);
        ASSERT_EQ(found.GetType(), VhColorTypeRGB);
        VhVector last;
        finder.GetLastColour(last);
        // Distances are compared, not sample indices, so another sample at the same distance would
        // pass too. The tolerance allows for rounding between the two ways of computing it.
        EXPECT_NEAR(last.Distance(target), best, 1e-9) << "seed " << seed;
        ExpectNear(forward.Apply(found), last, 1e-9);
        // The reported distance is the value of the colour difference in its Auto setting, taken
        // between the target and the colour found.
        EXPECT_NEAR(finder.GetLastDistance(), e76.Difference(target, last), 1e-12);
    }
}

TEST(VhFindNextColorTrafoTest, ExactTargetGivesItsSampleAtDistanceZero)
{
    VhObjectPtr<VhTrafoList> forward(NewCMYKSolidsModel(), true);
    VhFindNextColorTrafo full;
    full.Build(forward.Get(), 0);
    VhFindNextColorOnSurfaceTrafo surface;
    surface.Build(forward.Get(), -1);
    // 75 % cyan, 25 % black lies on both grids (steps of 12.5 and 25).
    const VhVector device = Vec(VhColorTypeCMYK, {75, 0, 100, 25});
    const VhVector target = forward->Apply(device);
    for (VhFindNextColorTrafo* finder :
         {static_cast<VhFindNextColorTrafo*>(&full), static_cast<VhFindNextColorTrafo*>(&surface)})
    {
        SCOPED_TRACE(finder->ClassName());
        const VhVector found = finder->Apply(target);
        EXPECT_DOUBLE_EQ(finder->GetLastDistance(), 0.0);
        // The black generation folds equal colours together: the colour matters, not the value.
        ExpectNear(forward->Apply(found), target, 1e-9);
    }
}

TEST(VhFindNextColorTrafoTest, EmptyFindersAndTies)
{
    VhDefaultColorTrafo forward(VhColorTypeRGB, VhColorTypeLab);
    VhFindNextColorTrafo full;
    // Without samples the full finder answers with an empty vector, while the surface finder below
    // fails with VhIndexError.
    EXPECT_EQ(full.Apply(Vec(VhColorTypeLab, {50, 0, 0})).GetSize(), 0);
    full.Build(&forward, 0);
    // Building from no transform empties a finder that was already built, so no answer may come
    // from the old samples.
    full.Build(nullptr, 0);
    EXPECT_EQ(full.Apply(Vec(VhColorTypeLab, {50, 0, 0})).GetSize(), 0);
    EXPECT_EQ(full.GetGridSize(), 0);
    EXPECT_EQ(full.GetSrcDim(), 0);

    VhFindNextColorOnSurfaceTrafo surface;
    EXPECT_EQ(VhErrorCodeOf([&] { surface.Apply(Vec(VhColorTypeLab, {50, 0, 0})); }), VhIndexError);

    // Every sample with red at 50 or more has the target's colour: the first in grid order wins.
    RGBToLabTestTrafo flat(FlatTop);
    // Nine points per channel give steps of 31.875 in red. The second point only reaches lightness
    // 31.875; the third, 63.75, is the first to reach 50, and green and blue are still 0 there.
    surface.Build(&flat, -1);
    ExpectNear(surface.Apply(Vec(VhColorTypeLab, {50, 0, 0})), Vec(VhColorTypeRGB, {63.75, 0, 0}),
               1e-12);
    EXPECT_DOUBLE_EQ(surface.GetLastDistance(), 0.0);
}

// Under the rendering metrics the surface finder searches outward from the target's lightness;
// it must answer as a scan of every sample does, the first of equally near samples included.
TEST(VhFindNextColorTrafoTest, RenderingMetricsAnswerAsAFullScan)
{
    VhObjectPtr<VhTrafoList> cmyk(NewCMYKSolidsModel(), true);
    RGBToLabTestTrafo flat(FlatTop);
    struct Row
    {
        const char* name;
        VhTrafo* forward;
        int32_t metric;
    };
    const Row rows[] = {
        {"CMYK perceptual", cmyk.Get(), VhColorDifference::Perceptual},
        {"CMYK colorimetric", cmyk.Get(), VhColorDifference::Colorimetric},
        {"CMYK saturation", cmyk.Get(), VhColorDifference::Saturation},
        {"flat top perceptual, many ties", &flat, VhColorDifference::Perceptual},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhFindNextColorOnSurfaceTrafo surface;
        surface.Build(row.forward, -1);
        // The metric is changed after Build, so the search has to follow it without a new Build.
        surface.GetDifference().SetType(row.metric);
        VhColorDifference metric(row.metric);
        const VhMatrix& colours = surface.GetColours();
        // Two of the fixed targets have a lightness outside 0 to 100, so the outward search starts
        // beyond the end of the samples, and one has an a* of 120. The random colours fill in the
        // rest.
        std::vector<VhVector> targets = {Vec(VhColorTypeLab, {50, 0, 0}),
                                         Vec(VhColorTypeLab, {-5, 0, 0}),
                                         Vec(VhColorTypeLab, {110, 20, -20}),
                                         Vec(VhColorTypeLab, {20, 120, 0})};
        for (int32_t seed = 1; seed <= 60; ++seed)
        {
            VhVector lab;
            VhMakeRandomColor(lab, VhColorTypeLab, seed, 400);
            targets.push_back(lab);
        }
        for (const VhVector& target : targets)
        {
            double best = 1000000.0;
            int32_t first = 0;
            for (int32_t i = 0; i < colours.GetCols(); ++i)
            {
                const double d = metric.Difference(target, colours.GetColumn(i));
                // The strict comparison keeps the earliest of equally near samples, which is the
                // tie rule the finder must match.
                if (d < best)
                {
                    best = d;
                    first = i;
                }
            }
            const VhVector found = surface.Apply(target);
            // Comparing device values without tolerance shows a wrong choice among ties, which the
            // colours alone would hide: on the flat top many samples have the same Lab values.
            ExpectNear(found, surface.GetDeviceValues().GetColumn(first), 0.0);
            EXPECT_EQ(surface.GetLastDistance(), best);
            VhVector last;
            surface.GetLastColour(last);
            ExpectNear(last, colours.GetColumn(first), 0.0);
        }
    }
}

// A link only reads its tables, so the workers share it for the samples: their colours are those
// one processor gives, to the bit.
TEST(VhFindNextColorTrafoTest, SamplesOfALinkOverTheWorkersAreThoseOfOne)
{
    VhDefaultColorTrafo model(VhColorTypeCMYK, VhColorTypeLab);
    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    link->LinkTrafo(&model, 0, nullptr);
    const auto sampled = [&](bool alone)
    {
        // Declared outside the if so that it lives through Build; created inside, it would be gone
        // before the sampling starts. Left null, it changes nothing for the second run.
        std::unique_ptr<VhTestOneProcessor> pinned;
        if (alone) pinned = std::make_unique<VhTestOneProcessor>();
        VhFindNextColorTrafo finder;
        finder.Build(link.Get(), 0);
        return finder.GetColours();
    };
    const VhMatrix one = sampled(true), many = sampled(false);
    // The default CMYK grid has 9 points per channel, 6561 samples in all. Both sizes are asserted
    // before the loop reads the two matrices by the same index.
    ASSERT_EQ(one.GetCols(), 6561);
    ASSERT_EQ(many.GetCols(), one.GetCols());
    EXPECT_EQ(many.GetType(), one.GetType());
    for (int32_t c = 0; c < one.GetCols(); ++c)
        for (int32_t r = 0; r < 3; ++r)
            ASSERT_EQ(many(r, c), one(r, c)) << "sample " << c;
}

/*
 * Fits the ink model to patches and checks what comes out: paper, solids, opacities, surface
 * reflection and printing order. Several cases let a source model with chosen parameters print a
 * set of device values, hand device and colour columns to a second model through SetSamples, run
 * FitToSamples and compare the two models. One case uses measured FOGRA29L data, fitting one part
 * of the patches and predicting the rest. Device and colour matrices are paired by column, so a
 * selection of patches has to keep both in step. An empty ink order stands for channel order.
 */
#include "VhSubstractiveInkTrafo.h"

#include "VhColorDifference.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhStatistics.h"
#include "../VhColor/VhColorTestTools.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Copies the listed columns in list order and keeps the colour type, so the result can go straight
// into a model.
VhMatrix PickColumns(const VhMatrix& m, const std::vector<int32_t>& columns)
{
    VhMatrix out(m.GetRows(), int32_t(columns.size()), m.GetType());
    for (size_t k = 0; k < columns.size(); ++k)
        out.SetColumn(int32_t(k), m.GetColumn(columns[k]));
    return out;
}

// Device values of every combination of the channels at 0 or 100.
VhMatrix Corners(VhColorType type)
{
    const int32_t n = VhColorTypeChannels(type);
    VhMatrix device(n, 1 << n, type);
    // Bit i of the column number switches channel i. For CMYK, column 5 is binary 0101, cyan and
    // yellow at 100; column 0 is bare paper, 8 black alone and 15 all four inks.
    for (int32_t j = 0; j < (1 << n); ++j)
        for (int32_t i = 0; i < n; ++i)
            device(i, j) = (j >> i) & 1 ? 100.0 : 0.0;
    return device;
}

double InkFitDeltaE2000(const VhVector& a, const VhVector& b)
{
    VhColorDifference metric(VhColorDifference::E2000);
    return metric.Difference(a, b);
}

} // namespace

TEST(VhSubstractiveInkTrafoFitTest, Fogra29FitKeepsParametersInRangeAndReproducesWedges)
{
    const Fogra29Split split = ReadFogra29Split();
    VhSubstractiveInkTrafo model;
    // The held-out patches stay out of the samples, otherwise the error at the end would measure
    // memory instead of prediction.
    model.SetSamples(split.fitDevice, split.fitLab);
    model.FitToSamples();
    ASSERT_EQ(model.GetInkCount(), 4);
    EXPECT_GE(model.GetSurfaceReflection(), 0.0);
    EXPECT_LE(model.GetSurfaceReflection(), 0.015);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_GE(model.GetInk(i).opacity, 0.0) << "ink " << i;
        EXPECT_LE(model.GetInk(i).opacity, 1.0) << "ink " << i;
    }

    // The first training patch of every single-ink tone comes back through the wedge.
    for (int32_t channel = 0; channel < 4; ++channel)
    {
        VhRefArray<int32_t> ramp;
        VhFindChannelRamp(ramp, split.fitDevice, channel, true);
        // Two patches could be just the ends of the ramp; a third is needed for a tone in between.
        ASSERT_GT(ramp.GetCount(), 2);
        for (int32_t k = 0; k < ramp.GetCount(); ++k)
        {
            const int32_t j = ramp.GetAt(k);
            const VhVector predicted = model.Apply(split.fitDevice.GetColumn(j));
            EXPECT_LT(InkFitDeltaE2000(split.fitLab.GetColumn(j), predicted), 0.5)
                << "channel " << channel << " tone " << split.fitDevice(channel, j);
        }
    }

    double sum = 0.0;
    double largest = 0.0;
    for (int32_t j = 0; j < split.heldDevice.GetCols(); ++j)
    {
        const double d =
            InkFitDeltaE2000(split.heldLab.GetColumn(j), model.Apply(split.heldDevice.GetColumn(j)));
        sum += d;
        largest = std::max(largest, d);
    }
    const double mean = sum / split.heldDevice.GetCols();
    const VhRefArray<int32_t> order = model.GetInkOrder();
    // The joined order string is a temporary. It lives until the printf call has finished, which
    // is long enough for its c_str().
    std::printf("FOGRA29L ink model: k %.4f, opacities %.3f %.3f %.3f %.3f, order %s; held out "
                "dE2000 mean %.2f max %.2f\n",
                model.GetSurfaceReflection(), model.GetInk(0).opacity, model.GetInk(1).opacity,
                model.GetInk(2).opacity, model.GetInk(3).opacity,
                order.GetCount() == 0
                    ? "channel order"
                    : (std::to_string(order.GetAt(0)) + std::to_string(order.GetAt(1)) +
                       std::to_string(order.GetAt(2)))
                          .c_str(),
                mean, largest);
    RecordProperty("HeldOutMeanDeltaE2000", std::to_string(mean));
    RecordProperty("HeldOutMaxDeltaE2000", std::to_string(largest));
    // A wiring gate only: a physical model is far from a lookup table, but a model that misses
    // the data misses by tens.
    EXPECT_LT(mean, 3.0);
    EXPECT_LT(largest, 12.0);
}

TEST(VhSubstractiveInkTrafoFitTest, WithoutThreeColourBlackOnlyPaperInksAndBlackAreFitted)
{
    // Data from a model with other paper and inks; the three-colour black patch is missing.
    VhCMYKInkModelTrafo source;
    // The source values 0 and 0.5 differ from the 0.015 and 0 expected of the fitted model. If
    // they showed up there, these parameters would have been estimated without the patch they
    // need.
    source.SetSurfaceReflection(0.0);
    source.SetOpacity(0, 0.5);
    VhMatrix all = Corners(VhColorTypeCMYK);
    std::vector<int32_t> kept;
    // Drops columns 7 and 15, the three colours at full tone without and with black; 14 of 16
    // patches remain.
    for (int32_t j = 0; j < all.GetCols(); ++j)
        if (!(all(0, j) == 100.0 && all(1, j) == 100.0 && all(2, j) == 100.0)) kept.push_back(j);
    const VhMatrix device = PickColumns(all, kept);
    const VhMatrix colors = source.ApplyMatrix(device);

    VhSubstractiveInkTrafo model;
    // Four equal mid greys as starting inks: the solids can match the source at the end just by
    // being replaced from the samples.
    for (int32_t i = 0; i < 4; ++i)
        model.AddInk(VhConvertColor(VhColorTypeRefl, Vec(VhColorTypeLab, {50.0, 0.0, 0.0})));
    model.SetOpacity(3, 0.25);
    model.SetSamples(device, colors);
    model.FitToSamples();
    EXPECT_EQ(model.GetSurfaceReflection(), 0.015);
    EXPECT_EQ(model.GetInkOrder().GetCount(), 0);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(model.GetInk(i).opacity, 0.0);
    // The black opacity needs three-colour black too.
    EXPECT_EQ(model.GetInk(3).opacity, 0.25);
    ExpectNear(model.GetPaper(), source.GetPaper(), 1e-12);
    for (int32_t i = 0; i < 4; ++i)
        ExpectNear(model.GetInk(i).solid, source.GetInk(i).solid, 1e-12);
}

TEST(VhSubstractiveInkTrafoFitTest, IdenticalInksTieAndKeepChannelOrder)
{
    // Three equal inks give the same colour in any printing order, so no order can win and the fit
    // has to stay with the empty list.
    VhSubstractiveInkTrafo source;
    const VhVector cyan = VhCMYKInkModelTrafo().GetInk(0).solid;
    for (int32_t i = 0; i < 3; ++i)
        source.AddInk(cyan);
    const VhMatrix device = Corners(VhColorTypeCMY);
    const VhMatrix colors = source.ApplyMatrix(device);

    // A CMYK model fitted to CMY data: the black ink keeps its opacity.
    VhCMYKInkModelTrafo model;
    model.SetOpacity(3, 0.7);
    model.SetSamples(device, colors);
    // The samples have three channels, so ink 3 has no patches in them; -1 reports that no
    // estimate is possible.
    EXPECT_EQ(model.EstimateInkOpacity(3, device, colors), -1.0);
    model.FitToSamples();
    EXPECT_EQ(model.GetInkOrder().GetCount(), 0);
    EXPECT_EQ(model.GetInk(3).opacity, 0.7);
    for (int32_t i = 0; i < 3; ++i)
        ExpectNear(model.GetInk(i).solid, cyan, 1e-12);
}

TEST(VhSubstractiveInkTrafoFitTest, InkOpacityUsesTheDarkBackgroundOfTheInk)
{
    VhCMYKInkModelTrafo source;
    source.SetOpacity(0, 0.25);
    source.SetOpacity(3, 0.4);
    const VhMatrix device = Corners(VhColorTypeCMYK);
    const VhMatrix colors = source.ApplyMatrix(device);
    const auto column = [&](std::initializer_list<double> cmyk)
    { return colors.GetColumn(VhFindNearestColumn(device, Vec(VhColorTypeCMYK, cmyk))); };
    VhCMYKInkModelTrafo model;
    // The arguments are the ink on paper, the paper, the dark background and the ink over that
    // background. Black is judged over the three-colour black, cyan over solid black.
    EXPECT_EQ(model.EstimateInkOpacity(3, device, colors),
              model.EstimateOpacity(column({0, 0, 0, 100}), column({0, 0, 0, 0}),
                                    column({100, 100, 100, 0}), column({100, 100, 100, 100})));
    EXPECT_EQ(model.EstimateInkOpacity(0, device, colors),
              model.EstimateOpacity(column({100, 0, 0, 0}), column({0, 0, 0, 0}),
                                    column({0, 0, 0, 100}), column({100, 0, 0, 100})));
    EXPECT_GT(model.EstimateInkOpacity(3, device, colors), 0.2);

    // A missing overprint (just beyond 0.1 away) gives -1.
    VhMatrix moved = device;
    const int32_t over = VhFindNearestColumn(device, Vec(VhColorTypeCMYK, {100, 0, 0, 100}));
    // A distance of 0.11 is refused, 0.1 is still accepted. The index was taken from the unmoved
    // matrix, so the same column is changed both times.
    moved(0, over) = 99.89;
    EXPECT_EQ(model.EstimateInkOpacity(0, moved, colors), -1.0);
    moved(0, over) = 99.9;
    EXPECT_GE(model.EstimateInkOpacity(0, moved, colors), 0.0);
}

TEST(VhSubstractiveInkTrafoFitTest, AddInkAndMissingPaperPatch)
{
    VhSubstractiveInkTrafo model;
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(model.AddInk(Vec(VhColorTypeLab, {50.0, 10.0 * i, 0.0})), i);
    EXPECT_EQ(model.AddInk(Vec(VhColorTypeLab, {30.0, 0.0, 0.0})), 3);
    EXPECT_EQ(model.GetInk(3).ynFactor, 2.0);
    // A Lab colour is turned into a reflectance spectrum on the way in.
    EXPECT_EQ(model.GetInk(3).solid.GetType(), VhColorTypeRefl);

    // Samples without a paper patch get one from the current paper; a fifth channel adds an ink.
    VhMatrix device(5, 1, VhDeviceColorType(5));
    device.Fill(0.0);
    device(4, 0) = 100.0;
    VhMatrix colors(3, 1, VhColorTypeLab);
    colors.SetColumn(0, Vec(VhColorTypeLab, {60.0, 40.0, 50.0}));
    model.SetSamples(device, colors);
    model.InitInksFromSamples();
    // The paper patch is appended behind the given one, hence column 1 below, and is expressed in
    // Lab like the samples.
    ASSERT_EQ(model.GetDeviceSamples().GetCols(), 2);
    ExpectNear(model.GetColorSamples().GetColumn(1),
               VhConvertColor(VhColorTypeLab, model.GetPaper()), 1e-9);
    EXPECT_EQ(model.GetInkCount(), 5);
}

TEST(VhSubstractiveInkTrafoFitTest, CopyInkMovesTheSourcesSingleInkPatches)
{
    // The source's cyan wedge becomes the target's ink 1 wedge; the target's own magenta
    // patches go.
    VhCMYKInkModelTrafo source;
    // The columns are paper, cyan 40, cyan 100, and cyan with magenta. The last one is an
    // overprint and must not travel with the ink.
    VhMatrix sourceDevice(4, 4, VhColorTypeCMYK);
    sourceDevice.Fill(0.0);
    sourceDevice(0, 1) = 40.0;
    sourceDevice(0, 2) = 100.0;
    sourceDevice(0, 3) = 100.0;
    sourceDevice(1, 3) = 100.0;
    source.SetSamples(sourceDevice, source.ApplyMatrix(sourceDevice));

    VhCMYKInkModelTrafo target;
    // The columns are paper, magenta 50 and yellow 50. Ink 1 is about to be replaced, so its patch
    // has to go while the yellow one stays.
    VhMatrix targetDevice(4, 3, VhColorTypeCMYK);
    targetDevice.Fill(0.0);
    targetDevice(1, 1) = 50.0;
    targetDevice(2, 2) = 50.0;
    target.SetSamples(targetDevice, target.ApplyMatrix(targetDevice));
    target.CopyInk(1, &source, 0);

    const VhMatrix device = target.GetDeviceSamples();
    // Paper and yellow 50 remain, and the cyan tones 40 and 100 arrive at the end as channel 1
    // tones: 3 - 1 + 2 = 4 columns.
    ASSERT_EQ(device.GetCols(), 4);
    for (int32_t j = 0; j < device.GetCols(); ++j)
        EXPECT_EQ(device(0, j), 0.0);
    EXPECT_EQ(device(1, 2), 40.0);
    EXPECT_EQ(device(1, 3), 100.0);
    EXPECT_EQ(target.GetColorSamples().GetType(), VhColorTypeRefl);
    ExpectNear(target.GetColorSamples().GetColumn(3), source.GetInk(0).solid, 1e-12);
    EXPECT_EQ(target.GetWedges().GetAt(1).toneValues.GetSize(), 3);
    ExpectNear(target.GetInk(1).solid, source.GetInk(0).solid, 0.0);
}

TEST(VhSubstractiveInkTrafoFitTest, OrderFitFindsThePrintingOrderOfTheData)
{
    // Data printed yellow first, then cyan and magenta with clear opacities.
    VhCMYKInkModelTrafo source;
    source.SetOpacity(0, 0.6);
    source.SetOpacity(1, 0.5);
    VhRefArray<int32_t> printed;
    for (const int32_t ink : {2, 0, 1})
        printed.Append(ink);
    const VhMatrix device = Corners(VhColorTypeCMYK);
    VhMatrix colors(36, device.GetCols(), VhColorTypeRefl);
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        VhVector out;
        // The sequence is passed with the call, so the source's own ink order is not set to it.
        // The colours stay spectral, 36 rows per patch.
        colors.SetColumn(j, source.MixInOrder(out, device.GetColumn(j), printed));
    }
    // The fitted model is told nothing of the printing order or the opacities; it starts with
    // channel order and opacities of 0.
    VhCMYKInkModelTrafo model;
    model.SetSamples(device, colors);
    model.FitToSamples();
    const VhRefArray<int32_t> order = model.GetInkOrder();
    ASSERT_EQ(order.GetCount(), 3);
    EXPECT_EQ(order.GetAt(0), 2);
    EXPECT_EQ(order.GetAt(1), 0);
    EXPECT_EQ(order.GetAt(2), 1);
    EXPECT_NEAR(model.GetInk(0).opacity, 0.6, 0.15);
    EXPECT_NEAR(model.GetInk(1).opacity, 0.5, 0.15);
}

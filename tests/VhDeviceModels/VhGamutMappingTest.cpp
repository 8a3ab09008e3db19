/*
 * Checks how colours outside a device's gamut are pulled towards it, how chroma scaling compares
 * two gamuts, and what the projection, clip search and resampling helpers return. The models are
 * simple: default RGB or gray conversions, a pale RGB variant with a smaller gamut, ink models,
 * and transforms whose clipping is known in advance. The tests build a gamut from such a model,
 * send colours through the mapping and compare the results mostly in Lcs or Lab. One RGB mapping
 * is built on first use and shared by three tests, so its gamut is calculated once.
 */
#include "VhGamutMapping.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhInverseTestModels.h"
#include "VhObjectPtr.h"
#include "VhScaleChroma.h"
#include "VhStandardColors.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhTestSupport.h"
#include "VhXYZTrafoBase.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
// Takes components 1 and 2 as the two chromatic axes, so the argument has to be Lab or Lcs. An LCh
// colour would give a wrong number, since its component 1 is already the chroma and its component
// 2 the hue.
double Chroma(const VhVector& v)
{
    return std::hypot(v.GetValue(1), v.GetValue(2));
}

// RGB to Lab with the channels pulled towards mid grey: a smaller gamut inside the converter's.
VhVector PaleRGB(const VhVector& in)
{
    VhVector rgb(3, VhColorTypeRGB);
    // The range 0..255 becomes 64..191.5: black turns into 64 and white into 64 + 127.5 = 191.5.
    // The white check of the compression test relies on that last value.
    for (int32_t c = 0; c < 3; ++c)
        rgb[c] = 64.0 + in.GetValue(c) / 2.0;
    return VhConvertColor(VhColorTypeLab, rgb);
}

// Every channel clipped into 0..100.
class ClipTrafo : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    // CMY is reported whatever the source type, which gives the outputs the 0..100 range that the
    // clip search measures its margin against.
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeCMY; }
    VhVector Apply(const VhVector& in) override
    {
        VhVector out(3, VhColorTypeCMY);
        for (int32_t c = 0; c < 3; ++c)
            out[c] = std::clamp(in.GetValue(c), 0.0, 100.0);
        return out;
    }
};

// Always mid grey, which never clips.
class MidGrayTrafo : public ClipTrafo
{
public:
    VhVector Apply(const VhVector&) override { return VhVector(3, VhColorTypeCMY, 50, 50, 50); }
};

// Hands out a raw pointer to a new object, so the caller has to take it over. Both users here put
// it straight into a VhObjectPtr.
VhTrafo* RGBModel()
{
    return new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab);
}

// Built on the first call and kept until the program ends. The model is declared before the
// mapping because statics are destroyed in reverse order, so the mapping goes first and the model
// it was built from outlives it.
VhMapNearGamutTrafo& RGBMapping()
{
    static VhObjectPtr<VhTrafo> model(RGBModel(), true);
    static VhObjectPtr<VhMapNearGamutTrafo> mapping(new VhMapNearGamutTrafo(model.Get()), true);
    return *mapping;
}
} // namespace

TEST(VhMapNearGamutTrafoTest, InsideAndNearNeutralColoursOnlyBecomeLab)
{
    VhMapNearGamutTrafo& mapping = RGBMapping();
    // A maximum chroma above 10 sets this device apart from the gray one further down, whose
    // maximum is 0 and whose colours are mapped to chroma 10.
    EXPECT_GT(mapping.GetMaxChroma(), 10.0);
    for (const VhVector& rgb :
         {Vec(VhColorTypeRGB, {128, 100, 90}), Vec(VhColorTypeRGB, {30, 200, 60}), VhRGBMidGray()})
    {
        const VhVector lcs = VhConvertColor(VhColorTypeLcs, rgb);
        // Distances are negative inside the hull and positive outside. The empty second argument
        // leaves the choice of centre to the gamut.
        ASSERT_LT(mapping.GetGamut().GetSignedDistance(lcs, VhVector()), 0.0);
        // The input is Lcs and the answer Lab, so for a colour inside the gamut the mapping
        // amounts to a plain conversion.
        ExpectNear(mapping.Apply(lcs), VhConvertColor(VhColorTypeLab, lcs), 1e-9);
    }
    // Beyond the white, but near the neutral axis.
    const VhVector bright = Vec(VhColorTypeLab, {104, 1, -1});
    // L* 104 lies above the device white, so the colour is really outside and the unchanged result
    // below comes from its low chroma, not from being inside.
    ASSERT_GT(mapping.GetGamut().GetSignedDistance(bright, VhVector()), 0.0);
    ASSERT_LE(Chroma(VhConvertColor(VhColorTypeLcs, bright)), 10.0);
    ExpectNear(mapping.Apply(bright), bright, 1e-9);
}

TEST(VhMapNearGamutTrafoTest, OutsideColoursMoveTowardsTheOutline)
{
    VhMapNearGamutTrafo& mapping = RGBMapping();
    const VhGamut& gamut = mapping.GetGamut();
    // The fixed seed repeats the same colours on each run, so a failure can be reproduced.
    std::mt19937 engine(141);
    // The a* and b* range reaches far beyond what RGB can show, so that a large share of the 300
    // colours falls outside the gamut.
    std::uniform_real_distribution<double> lightness(5, 95), ab(-150, 150);
    int outside = 0;
    for (int32_t i = 0; i < 300; ++i)
    {
        const VhVector lab = Vec(VhColorTypeLab, {lightness(engine), ab(engine), ab(engine)});
        const VhVector out = mapping.Apply(lab);
        EXPECT_EQ(out.GetType(), VhColorTypeLab);
        // Colours inside or on the hull have had their result type checked by now; the limits
        // below apply to mapped colours.
        if (gamut.GetSignedDistance(lab, VhVector()) <= 0) continue;
        ++outside;
        const VhVector v = VhConvertColor(VhColorTypeLcs, lab);
        const VhVector o = VhConvertColor(VhColorTypeLcs, out);
        // The target lies between the outline at the hue and the nearest outline point.
        const double lw = gamut.GetOutlineAtHue(v, 0).GetValue(0);
        const double lu = gamut.GetNearestOutlinePoint(v, 0).GetValue(0);
        // Lightness may move towards either outline point but not past both. With the colour at
        // 50, the outline at its hue at 60 and the nearest point at 55, the result has to lie in
        // 50..60. The 1e-9 allows for rounding.
        EXPECT_GE(o[0], std::min({v[0], lw, lu}) - 1e-9);
        EXPECT_LE(o[0], std::max({v[0], lw, lu}) + 1e-9);
        // Limits the shift itself to the larger of the two lightness gaps: 10 in the example with
        // 50, 60 and 55.
        EXPECT_LE(std::abs(o[0] - v[0]), std::max(std::abs(v[0] - lw), std::abs(v[0] - lu)) + 1e-9);
        // The floor of 10 is needed because a colour in the near-neutral zone may keep its chroma
        // or end up at 10; above that, the colour's own chroma is the limit.
        EXPECT_LE(Chroma(o), std::max(Chroma(v), 10.0) + 1e-9) << "never more colourful";
    }
    // Without this count the loop could pass having skipped all the colours as inside.
    EXPECT_GT(outside, 100);
}

TEST(VhMapNearGamutTrafoTest, GrayDeviceGivesChromaTenAtTheColoursHueAndLightness)
{
    VhObjectPtr<VhTrafo> gray(new VhDefaultColorTrafo(VhColorTypeGray, VhColorTypeLab), true);
    VhObjectPtr<VhMapNearGamutTrafo> mapping(new VhMapNearGamutTrafo(gray.Get()), true);
    // A gray device has no chroma at all, and the exact zero is what distinguishes it. Lightness
    // and hue then come from the colour itself, and its chroma of 40 drops to 10.
    EXPECT_EQ(mapping->GetMaxChroma(), 0.0);
    for (double hue : {10.0, 120.0, 250.0, 330.0})
    {
        SCOPED_TRACE(hue);
        const VhVector lcs = VhConvertColor(VhColorTypeLcs, Vec(VhColorTypeLCh, {60, 40, hue}));
        const VhVector out = VhConvertColor(VhColorTypeLcs, mapping->Apply(lcs));
        EXPECT_NEAR(Chroma(out), 10.0, 1e-9);
        EXPECT_NEAR(out[0], lcs[0], 1e-9);
        // Both angles come from atan2, which jumps between pi and -pi at 180 degrees. The four
        // hues stay well clear of that point, so the plain difference is meaningful.
        EXPECT_NEAR(std::atan2(out[2], out[1]), std::atan2(lcs[2], lcs[1]), 1e-9);
    }
}

TEST(VhMapNearGamutTrafoTest, SevenColourDeviceMapsEndToEnd)
{
    // CMYK plus orange, green and violet, against its own CMYK part.
    VhObjectPtr<VhCMYKInkModelTrafo> sevenInks(NewSevenBandInkModel(), true);
    VhObjectPtr<VhCMYKInkModelTrafo> process(new VhCMYKInkModelTrafo, true);
    VhObjectPtr<VhMapNearGamutTrafo> seven(new VhMapNearGamutTrafo(sevenInks.Get()), true);
    VhObjectPtr<VhMapNearGamutTrafo> cmyk(new VhMapNearGamutTrafo(process.Get()), true);
    const VhGamut& gamut = seven->GetGamut();
    // 2402 is 6 * 20 * 20 + 2, the number of surface points of a cube grid with 21 points per
    // side. Seven inks do not raise the count.
    EXPECT_EQ(gamut.GetSamples().GetCols(), 2402);
    // The mapping's gamut holds its samples in Lcs, so the sample columns below can be used in the
    // Lcs chroma comparison without conversion.
    EXPECT_EQ(gamut.GetSamples().GetType(), VhColorTypeLcs);
    EXPECT_GT(seven->GetMaxChroma(), cmyk->GetMaxChroma());

    // A colour only the extra inks reach: the sample farthest outside the CMYK hull, pulled a
    // tenth of the way back towards the middle of the seven-colour hull.
    const VhMatrix samples = gamut.GetSamples();
    VhVector farthest;
    // Starting from zero means that a sample must lie outside the CMYK hull to be picked; samples
    // inside have negative distances.
    double farthestDistance = 0.0;
    for (int32_t c = 0; c < samples.GetCols(); ++c)
    {
        const double d = cmyk->GetGamut().GetSignedDistance(samples.GetColumn(c), VhVector());
        if (d > farthestDistance)
        {
            farthestDistance = d;
            farthest = samples.GetColumn(c);
        }
    }
    // Also guards the next step: had no sample been outside, the farthest colour would still be an
    // empty vector.
    ASSERT_GT(farthestDistance, 10.0);
    // A sample sits on the boundary, where rounding could decide the sign of its distance. Nine
    // tenths sample plus one tenth median moves it clearly inside, as the assertion after it
    // confirms.
    const VhVector reached =
        VhAddVectors(VhScaleVector(0.9, farthest), VhScaleVector(0.1, gamut.GetSampleMedian()));
    ASSERT_LT(gamut.GetSignedDistance(reached, VhVector()), 0.0);
    ExpectNear(seven->Apply(reached), VhConvertColor(VhColorTypeLab, reached), 1e-9);
    // The same colour that the seven inks return unchanged has to lose more than 5 units of chroma
    // when mapped for CMYK.
    const VhVector mapped = VhConvertColor(VhColorTypeLcs, cmyk->Apply(reached));
    EXPECT_LT(Chroma(mapped), Chroma(reached) - 5.0);

    // Colours outside the seven-colour hull come back as Lab and never more colourful.
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> lightness(5, 95), ab(-150, 150);
    int outside = 0;
    for (int32_t i = 0; i < 100; ++i)
    {
        const VhVector lab = Vec(VhColorTypeLab, {lightness(engine), ab(engine), ab(engine)});
        const VhVector out = seven->Apply(lab);
        EXPECT_EQ(out.GetType(), VhColorTypeLab);
        if (gamut.GetSignedDistance(lab, VhVector()) <= 0) continue;
        ++outside;
        const VhVector v = VhConvertColor(VhColorTypeLcs, lab);
        EXPECT_LE(Chroma(VhConvertColor(VhColorTypeLcs, out)), std::max(Chroma(v), 10.0) + 1e-9);
    }
    EXPECT_GT(outside, 30);
}

TEST(VhGamutMappingTest, ChromaScalingOfAGamutAgainstItselfIsOne)
{
    const VhGamut& gamut = RGBMapping().GetGamut();
    VhVector chromas, factors;
    // The object called on is the destination and the first argument the source. The last two
    // arguments are filled with matching lists of chromas and factors.
    gamut.ComputeChromaScaling(gamut, VhColorTypeLcs, chromas, factors);
    ASSERT_EQ(factors.GetSize(), 17);
    ASSERT_EQ(chromas.GetSize(), 17);
    for (int32_t i = 0; i < 17; ++i)
        EXPECT_EQ(factors[i], 1.0) << i;
    // A smaller destination compresses on the whole, and gently.
    VhGamut pale;
    VhObjectPtr<VhTrafo> paleModel(new RGBToLabTestTrafo(PaleRGB), true);
    pale.Calculate(paleModel.Get(), 0);
    pale.ComputeChromaScaling(gamut, VhColorTypeLcs, chromas, factors);
    // Single factors may rise above one, but each has to stay within 0.8 and its reciprocal 1.25.
    // Compression shows in the mean, which must be below one.
    for (int32_t i = 0; i < 17; ++i)
    {
        EXPECT_GE(factors[i], 0.8) << i;
        EXPECT_LE(factors[i], 1.25) << i;
    }
    EXPECT_LT(factors.Mean(), 1.0);
}

TEST(VhGamutMappingTest, OnlyGamutCompressionBuildsAChromaScaler)
{
    // The table rows hold raw pointers to these models, so the three owners have to stay in scope
    // for the whole test.
    VhObjectPtr<VhTrafo> src(RGBModel(), true);
    VhObjectPtr<VhTrafo> dst(new RGBToLabTestTrafo(PaleRGB), true);
    VhObjectPtr<VhTrafo> gray(new VhDefaultColorTrafo(VhColorTypeGray, VhColorTypeLab), true);
    struct Row
    {
        const char* name;
        VhTrafo* source;
        uint32_t intent;
        bool scaler;
    };
    // Intent 13 gives a chroma scaler for the RGB source. The gray source has no chroma to scale,
    // so the same intent gives none there.
    const Row rows[] = {
        {"perceptual", src.Get(), 0, false},
        {"relative", src.Get(), 1, false},
        {"gamut compression", src.Get(), 13, true},
        {"gamut compression from a gray device", gray.Get(), 13, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhCompressionTrafo trafo;
        EXPECT_EQ(trafo.GetDstType(VhColorTypeLab), VhColorTypeLab) << "passes through";
        trafo.SetUp(row.source, dst.Get(), row.intent, VhVector(), VhVector());
        ASSERT_NE(trafo.GetRenderingTrafo(), nullptr);
        EXPECT_EQ(trafo.GetChromaScaler() != nullptr, row.scaler);
        const VhVector out = trafo.Apply(VhLabMidGray());
        // The output type depends on what SetUp built, so it is compared with the transform's own
        // answer rather than with a fixed type.
        EXPECT_EQ(out.GetType(), trafo.GetDstType(VhColorTypeLab));
        EXPECT_TRUE(std::isfinite(out.GetValue(0)));
    }
    // The destination's white comes from its gamut: the pale device's white is grey.
    VhCompressionTrafo relative;
    relative.SetUp(src.Get(), dst.Get(), 1, VhVector(), VhVector());
    const VhVector dstWhite =
        VhConvertColor(VhColorTypeLab, relative.GetRenderingTrafo()->GetDstWhite());
    ExpectNear(dstWhite, VhConvertColor(VhColorTypeLab, Vec(VhColorTypeRGB, {191.5, 191.5, 191.5})),
               1e-6);
}

TEST(VhCalcIntegrityTrafoTest, RoundTripDifference)
{
    // Without any transforms set the difference is defined as zero, returned as a gray vector with
    // one element.
    VhCalcIntegrityTrafo none;
    EXPECT_EQ(none.GetSrcType(), VhColorTypeLab);
    const VhVector zero = none.Apply(VhLabMidGray());
    EXPECT_EQ(zero.GetType(), VhColorTypeGray);
    EXPECT_EQ(zero.GetSize(), 1);
    EXPECT_EQ(zero[0], 0.0);

    VhCalcIntegrityTrafo pair;
    pair.SetUp(new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeRGB),
               new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab), true);
    EXPECT_EQ(pair.GetSrcType(), VhColorTypeLab);
    EXPECT_NEAR(pair.Apply(Vec(VhColorTypeLab, {50, 20, -30}))[0], 0.0, 1e-9);

    // Half of a gray device: only the lightness comes back, so the difference is the chroma.
    VhCalcIntegrityTrafo gray;
    gray.SetUp(new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeGray),
               new VhDefaultColorTrafo(VhColorTypeGray, VhColorTypeLab), true);
    // The chroma is the hypotenuse of 30 and 40, that is 50. Gray drops it, so the round trip
    // differs by about 50, and the limit of 40 below leaves room for a small lightness change.
    const VhVector colour = Vec(VhColorTypeLab, {50, 30, 40});
    const VhVector back = VhConvertColor(VhColorTypeLab, VhConvertColor(VhColorTypeGray, colour));
    EXPECT_NEAR(gray.Apply(colour)[0], colour.Distance(back), 1e-9);
    EXPECT_GT(gray.Apply(colour)[0], 40.0);
}

TEST(VhGamutMappingTest, SegmentParameter)
{
    const VhVector a = Vec(VhColorTypeLab, {50, 10, 10});
    // Equal end points give no direction to project on, and the answer is the middle, 0.5, instead
    // of a division by zero.
    EXPECT_EQ(VhSegmentParameter(a, a, Vec(VhColorTypeLab, {1, 2, 3})), 0.5);
    const VhVector b = Vec(VhColorTypeLab, {50, 30, 10});
    // The segment runs 20 units along a*, and the point lies 5 units along it: 5 / 20 = 0.25. Its
    // offsets in L* and b* are at right angles to the segment and do not count.
    EXPECT_NEAR(VhSegmentParameter(a, b, Vec(VhColorTypeLab, {70, 15, -5})), 0.25, 1e-12);
    // The parameter is not limited to 0..1: 40 / 20 = 2 lies one segment length beyond the end.
    EXPECT_NEAR(VhSegmentParameter(a, b, Vec(VhColorTypeLab, {50, 50, 10})), 2.0, 1e-12);
}

TEST(VhGamutMappingTest, FindClipAlongLine)
{
    ClipTrafo clip;
    const VhVector base = Vec(0, {50, 50, 50});
    // Ten units long, so positions along the line are divided by 10 to express them in multiples
    // of the direction.
    const VhVector direction = Vec(0, {10, 0, 0});
    VhVector point, values;
    ASSERT_TRUE(VhFindClipAlongLine(clip, base, direction, point, values, 0.0));
    // Clipped where the output comes within 1/255 of the range 0..100 from 100.
    const double expected = (100.0 - 100.0 / 255.0 - 50.0) / 10.0;
    // The expected position is (99.608 - 50) / 10, about 4.961. An error of 1e-4 here equals 1e-3
    // in the output value, which is the tolerance of the next check.
    EXPECT_NEAR((point[0] - 50.0) / 10.0, expected, 1e-4);
    EXPECT_NEAR(values[0], 100.0 - 100.0 / 255.0, 1e-3);

    VhVector point2, values2;
    // Passing 1/255 explicitly has to give exactly the same point as 0.0, which shows that zero
    // selects this margin.
    VhFindClipAlongLine(clip, base, direction, point2, values2, 1.0 / 255.0);
    ExpectNear(point2, point, 0.0);
    // A margin of 0.1 is 10 units of the range 0..100, so the search stops at 90, four directions
    // from the base.
    VhFindClipAlongLine(clip, base, direction, point2, values2, 0.1);
    EXPECT_NEAR((point2[0] - 50.0) / 10.0, (100.0 - 10.0 - 50.0) / 10.0, 1e-4);

    // A transform that never clips: the last unclipped probe, 2^19 directions out.
    MidGrayTrafo constant;
    EXPECT_FALSE(VhFindClipAlongLine(constant, base, direction, point, values, 0.0));
    // The false result still leaves a usable point: 50 + 10 * 524288 = 5242930, a whole number
    // that a double holds exactly.
    EXPECT_EQ(point[0], 50.0 + 10.0 * 524288.0);
}

TEST(VhGamutMappingTest, ResampleMatrixRows)
{
    VhMatrix m(2, 3, VhColorTypeLab);
    // The values fill the matrix row by row: 0, 1, 4 in the first row and 10, 20, 30 in the
    // second.
    m.SetValues(2, 3, 0.0, 1.0, 4.0, 10.0, 20.0, 30.0);
    const VhMatrix same = VhResampleMatrixRows(m, 3);
    EXPECT_EQ(same.Get(1, 2), 30.0);
    const VhMatrix five = VhResampleMatrixRows(m, 5);
    ASSERT_EQ(five.GetCols(), 5);
    EXPECT_EQ(five.GetType(), VhColorTypeLab);
    // Five columns spread over three put column c at position c * 2 / 4. Column 1 falls at 0.5,
    // halfway between 0 and 1; column 3 falls at 1.5, giving 2.5 between 1 and 4, and 25 between
    // 20 and 30.
    EXPECT_NEAR(five.Get(0, 1), 0.5, 1e-12);
    EXPECT_NEAR(five.Get(0, 3), 2.5, 1e-12);
    EXPECT_NEAR(five.Get(1, 3), 25.0, 1e-12);
    // A single column cannot span both ends of the old range and is refused with an error.
    EXPECT_EQ(VhErrorCodeOf([&] { VhResampleMatrixRows(m, 1); }), VhDimMismatch);
}

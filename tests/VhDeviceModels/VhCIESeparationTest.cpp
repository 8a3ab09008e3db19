/*
 * Checks how Lab colours are turned into ink amounts, mainly for a six-channel model: CMYK plus
 * two extra solids, one within reach of CMY and one beyond it. Typically a test hands the model to
 * a separation with a method number, then applies colours to it or inspects the samples its method
 * object derived from the model. Reference points such as paper, darkest colour and solids are
 * taken from the model itself, so they follow when its solids change.
 */
#include "VhCIESeparation.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhInverseTestModels.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The indices follow the order of the solids in SixInkModel(): CMYK takes channels 0 to 3, the
// first extra solid is 4 and the second 5. Reordering the solids there means changing these
// constants too.
constexpr int32_t InsideInk = 4;
constexpr int32_t OutsideInk = 5;

VhVector Lab(double l, double a, double b)
{
    return VhVector(3, VhColorTypeLab, l, a, b);
}

// CMYK plus a dull red that CMY already reaches and a vivid orange beyond it.
VhObjectPtr<VhTrafoList> SixInkModel()
{
    // Chroma separates the two solids: sqrt(30^2 + 20^2) is about 36 for the red and sqrt(75^2 +
    // 85^2) about 113 for the orange.
    return VhObjectPtr<VhTrafoList>(
        NewCMYKPlusSolidsModel({Lab(55, 30, 20), Lab(65, 75, 85)}), true);
}

VhObjectPtr<VhCIESeparation> Separation(int32_t method, VhTrafo* model)
{
    VhObjectPtr<VhCIESeparation> separation(new VhCIESeparation(method), true);
    separation->SetDeviceTrafo(model);
    return separation;
}

// A spread of colours over lightness, chroma and hue.
std::vector<VhVector> ColourTable()
{
    std::vector<VhVector> colours;
    for (const double l : {20.0, 45.0, 70.0, 90.0})
        for (const double a : {-60.0, 0.0, 40.0})
            for (const double b : {-50.0, 0.0, 70.0})
                colours.push_back(Lab(l, a, b));
    return colours;
}
} // namespace

TEST(VhCIESeparationTest, MethodNumbersChooseTheMethod)
{
    const struct
    {
        int32_t method;
        const char* className;
    } cases[] = {{0, "VhCIESeparation2"}, {1, "VhCIESeparation1"}, {2, "VhCIESeparation2"},
                 {3, "VhCIESeparation3"}, {-1, "VhCIESeparation2"}, {7, "VhCIESeparation2"}};
    // Numbers other than 1 to 3, here 0, -1 and 7, end at the class of method 2 instead of raising
    // an error.
    for (const auto& c : cases)
    {
        VhCIESeparation separation(c.method);
        EXPECT_EQ(std::string(separation.GetMethod()->ClassName()), c.className) << c.method;
    }
}

TEST(VhCIESeparationTest, MethodZeroSeparatesLikeMethodTwo)
{
    const auto model = SixInkModel();
    const auto zero = Separation(0, model.Get());
    const auto two = Separation(2, model.Get());
    EXPECT_EQ(zero->GetDstType(0), model->GetSrcType());
    for (const VhVector& colour : ColourTable())
    {
        const VhVector a = zero->Apply(colour);
        const VhVector b = two->Apply(colour);
        ASSERT_EQ(a.GetSize(), 6);
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(a[i], b[i]) << colour[0] << " " << colour[1] << " " << colour[2];
    }
}

TEST(VhCIESeparationTest, AnExtraInkInsideTheCMYGamutAddsNoSample)
{
    const auto model = SixInkModel();
    const auto separation = Separation(2, model.Get());
    const auto* method = static_cast<VhCIESeparation2*>(separation->GetMethod());
    EXPECT_EQ(method->GetBlackChannel(), 3);
    const VhMatrix device = method->GetDeviceSamples();
    // Six channels give only five samples, CMYK and the outside ink. Column and channel numbers
    // part ways at the end: column 4 shows channel 5, which is why the table of shown channels is
    // needed.
    ASSERT_EQ(device.GetCols(), 5);
    const int32_t shown[] = {0, 1, 2, 3, OutsideInk};
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(device.GetColumn(k)[shown[k]], 100.0) << k;
    // The inside solid keeps its chroma; the outside one is brought onto the CMY gamut.
    const VhVector chromas = method->GetSolidChromas();
    const VhColorType type = model->GetSrcType();
    const auto ownChroma = [&](int32_t channel)
    { return VhConvertColor(VhColorTypeLcsh, model->Apply(VhChannelColor(type, channel)))[1]; };
    EXPECT_NEAR(chromas[InsideInk], ownChroma(InsideInk), 1e-9);
    EXPECT_LT(chromas[OutsideInk], ownChroma(OutsideInk) - 10.0);
}

TEST(VhCIESeparationTest, ColoursLighterThanPaperTakeNoInk)
{
    const auto model = SixInkModel();
    const auto separation = Separation(2, model.Get());
    const double paper = VhConvertColor(VhColorTypeLcsh, separation->GetMethod()->GetWhite())[0];
    for (const double above : {0.5, 2.0, 4.0})
        for (const VhVector& chroma : {Lab(0, 0, 0), Lab(0, 3, 4), Lab(0, -4, -3)})
        {
            // Only a* and b* of the chroma entry are used; its L* of 0 is a filler. The tints have
            // a chroma of 5, and even so a colour above the paper's lightness must get exactly
            // zero in every channel.
            const VhVector out = separation->Apply(Lab(paper + above, chroma[1], chroma[2]));
            for (int32_t i = 0; i < 6; ++i)
                EXPECT_EQ(out[i], 0.0) << above << " channel " << i;
        }
}

TEST(VhCIESeparationTest, ColoursDarkerThanTheDarkestTakeFullBlack)
{
    const auto model = SixInkModel();
    const auto separation = Separation(2, model.Get());
    const double darkest =
        VhConvertColor(VhColorTypeLcsh, separation->GetMethod()->GetDarkest())[0];
    for (const double below : {0.5, 3.0, 6.0})
    {
        const VhVector neutral = separation->Apply(Lab(darkest - below, 0, 0));
        EXPECT_NEAR(neutral[3], 100.0, 1e-6) << below;
        // Chroma lowers the black so that colourful darks keep their colour.
        const VhVector colourful = separation->Apply(Lab(darkest - below, 30, 20));
        EXPECT_LT(colourful[3], neutral[3] - 1.0) << below;
    }
}

TEST(VhCIESeparationTest, TheFirstThreeChannelsStayAtWhite)
{
    const auto model = SixInkModel();
    const auto separation = Separation(2, model.Get());
    for (const VhVector& colour : ColourTable())
    {
        const VhVector out = separation->Apply(colour);
        // Method 2 leaves CMY at exactly zero and expresses the colour through black and the extra
        // inks, channels 3 to 5, which must stay between 0 and 100.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(out[i], 0.0) << colour[0] << " " << colour[1] << " " << colour[2];
        for (int32_t i = 3; i < 6; ++i)
        {
            EXPECT_GE(out[i], 0.0);
            EXPECT_LE(out[i], 100.0);
        }
    }
}

TEST(VhCIESeparationTest, SampleValuesBelongToTheInkTheSampleShows)
{
    const auto model = SixInkModel();
    const auto separation = Separation(2, model.Get());
    const VhColorType type = model->GetSrcType();
    // The second case pins the less obvious rule: the inside ink is no sample, so it gets 0 even
    // for the very colour its own solid prints. The 0.0 for the outside ink in that row asks only
    // that the value is not negative.
    const struct
    {
        int32_t solid;
        double insideInk;
        double outsideInkAtLeast;
    } cases[] = {{OutsideInk, 0.0, 90.0}, {InsideInk, 0.0, 0.0}};
    for (const auto& c : cases)
    {
        const VhVector out = separation->Apply(model->Apply(VhChannelColor(type, c.solid)));
        EXPECT_EQ(out[InsideInk], c.insideInk) << c.solid;
        EXPECT_GE(out[OutsideInk], c.outsideInkAtLeast) << c.solid;
    }
}

TEST(VhCIESeparationTest, DecompositionMethodStaysInRangeAndFindsTheOutsideInk)
{
    const auto model = SixInkModel();
    const auto separation = Separation(3, model.Get());
    for (const VhVector& colour : ColourTable())
    {
        const VhVector out = separation->Apply(colour);
        ASSERT_EQ(out.GetSize(), 6);
        for (int32_t i = 0; i < 6; ++i)
        {
            EXPECT_GE(out[i], 0.0);
            EXPECT_LE(out[i], 100.0);
        }
    }
    const VhVector solid = model->Apply(VhChannelColor(model->GetSrcType(), OutsideInk));
    EXPECT_GE(separation->Apply(solid)[OutsideInk], 90.0);
}

TEST(VhCIESeparationTest, OverprintMethodSamplesWideningOverprints)
{
    const auto model = SixInkModel();
    const auto separation = Separation(1, model.Get());
    // Six solids, white, three overprints of CMY, all inks, then the outside ink's overprints
    // that widen the gamut.
    const int32_t columns = separation->GetMethod()->GetDeviceSamples().GetCols();
    // The fixed part is 6 + 1 + 3 + 1 = 11 samples, so more than 11 means that at least one
    // widening overprint was found, and 17 leaves room for six.
    EXPECT_GT(columns, 11);
    EXPECT_LE(columns, 17);
    const VhVector solid = model->Apply(VhChannelColor(model->GetSrcType(), OutsideInk));
    EXPECT_GE(separation->Apply(solid)[OutsideInk], 90.0);
}

TEST(VhCIESeparationTest, OverprintMethodNeedsFourInks)
{
    VhObjectPtr<VhSolidsCMYModel> cmy(new VhSolidsCMYModel, true);
    // Method 1 can be created without a model, so the error comes from SetDeviceTrafo() inside
    // Separation(), when the three-channel model is handed over.
    EXPECT_EQ(VhErrorCodeOf([&] { Separation(1, cmy.Get()); }), VhArgErr);
}

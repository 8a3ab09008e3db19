/*
 * Checks how a colour exception corrects the result of a colour transform, given the source colour
 * that produced it. Nearly all tests walk a table of rows: a row sets the flags, colour types or
 * parameter text of a new exception, runs one source and transformed pair through it and compares
 * the outcome with values worked out by hand. Further tests cover the parsing of parameter lines,
 * the weights of spots and of the total ink window, and the free functions that purify colours and
 * adjust flag sets. The last group of helpers builds a real chain, in which LittleCMS evaluates a
 * device link between a feeder and the exception, so that the source reaches the exception before
 * the link's result does.
 */
#include "VhColorException.h"

#include "VhColorTrafo.h"
#include "VhColorTools.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhLinearizeGridPoints.h"
#include "VhObjectPtr.h"
#include "../VhColor/VhTestColor.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using Ex = VhColorException;

VhVector CMYK(double c, double m, double y, double k)
{
    return VhVector(4, VhColorTypeCMYK, c, m, y, k);
}

VhVector Inks5(double a, double b, double c, double d, double e)
{
    const double values[] = {a, b, c, d, e};
    return VhVector(5, VhNColorType(5), values);
}

VhVector ColorExceptionGray(double g)
{
    return VhVector(1, VhColorTypeGray, &g);
}

// The size check comes first because the loop indexes both vectors by the size of actual.
// ASSERT_EQ leaves only this helper, so after a size mismatch the calling test still goes on. The
// colour type is not compared: an RGB and a CMY vector with equal numbers would pass, and tests
// that care about the type check GetType themselves.
void ColorExceptionExpectNear(const VhVector& actual, const VhVector& expected, double tolerance)
{
    ASSERT_EQ(actual.GetSize(), expected.GetSize());
    for (int32_t i = 0; i < actual.GetSize(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}

// The tolerance stays at the default of the class here; tests that depend on a certain falloff
// width call SetTolerance on the returned object before they set parameters.
VhObjectPtr<Ex> MakeException(VhColorType src, VhColorType dst, uint32_t flags)
{
    VhObjectPtr<Ex> exception(new Ex(src, dst), true);
    exception->SetFlags(flags);
    return exception;
}

// Returning by value means the result is taken before the local out goes away, so a caller can
// keep it in whatever form ApplyException hands it back.
VhVector Corrected(Ex& exception, const VhVector& source, const VhVector& transformed)
{
    VhVector out;
    return exception.ApplyException(out, source, transformed);
}

// A stand-in link that adds 5 to every channel.
class AddFive : public VhTrafo
{
public:
    // The fixed offset makes it visible which colour came out: for an input of 10 0 0 0 the link's
    // result is 15 5 5 5, so a source and its result can't be confused. Nothing is clamped to the
    // ink range.
    VhVector Apply(const VhVector& in) override
    {
        VhVector out = in;
        out.AddScalar(5.0);
        return out;
    }
};

// LittleCMS evaluates the device link: the transform the exceptions correct.
class LcmsLink : public VhTrafo
{
public:
    // Opening or creating may fail, in which case m_Transform stays null and IsValid reports
    // false. The output profile is null because a device link already holds both ends of the
    // conversion. The double CMYK format of LittleCMS carries ink percentages from 0 to 100, the
    // same range the tests use, so no scaling is needed.
    explicit LcmsLink(const char* path)
    {
        cmsHPROFILE link = cmsOpenProfileFromFile(path, "r");
        if (!link) return;
        m_Transform = cmsCreateTransform(link, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
        // LittleCMS keeps what it needs in the transform, so the profile can be closed at once;
        // closing it before cmsCreateTransform would leave that call without its input.
        cmsCloseProfile(link);
    }
    ~LcmsLink() override
    {
        if (m_Transform) cmsDeleteTransform(m_Transform);
    }
    bool IsValid() const override { return m_Transform != nullptr; }
    int32_t GetSrcDim() const override { return 4; }
    int32_t GetDstDim(int32_t) const override { return 4; }
    VhColorType GetSrcType() const override { return VhColorTypeCMYK; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeCMYK; }
    // Needs a valid transform and an input of at least four doubles in the order C, M, Y, K, since
    // the pixel format tells LittleCMS to read exactly that. The last argument of cmsDoTransform
    // counts pixels, not channels.
    VhVector Apply(const VhVector& in) override
    {
        VhVector out(4, VhColorTypeCMYK);
        double values[4];
        cmsDoTransform(m_Transform, in.GetData(), values, 1);
        out.SetValues(4, values);
        return out;
    }

private:
    cmsHTRANSFORM m_Transform = nullptr;
};

// The chain a caller builds: the feeder hands each source colour to the exception, the link
// converts it, the exception corrects the result.
struct LinkChain
{
    // Declaration order matters here. Members are destroyed in reverse, so the chain goes first,
    // while the link and the exception it was given as raw pointers still exist.
    VhObjectPtr<LcmsLink> link;
    VhObjectPtr<Ex> exception;
    VhObjectPtr<VhTrafoList> chain;

    LinkChain(uint32_t flags, double tolerance, const char* parameters)
        : link(new LcmsLink(VH_EXCEPTION_LINK), true),
          exception(MakeException(VhColorTypeCMYK, VhColorTypeCMYK, flags))
    {
        // The tolerance is set before the parameters because the width of a spot comes from it:
        // 0.02 on the CMYK scale of 100 gives a falloff width of 2.
        exception->SetTolerance(tolerance);
        exception->SetParameters(parameters);
        chain = VhObjectPtr<VhTrafoList>(
            new VhTrafoList(new VhSetRefVectorTrafo(exception.Get(), false), nullptr, nullptr,
                            nullptr, nullptr, nullptr, true),
            true);
        // The link must stand before the exception. The other way round the exception would be
        // handed the source as if it were a result, and the link would then convert the corrected
        // colour once more.
        chain->Append(link.Get(), false);
        chain->Append(exception.Get(), false);
    }
};
} // namespace

TEST(VhColorExceptionTest, NoFlagsOrSuppressedPassTheResult)
{
    struct PassRow
    {
        const char* name;
        uint32_t flags;
    };
    const PassRow rows[] = {
        {"no flags", 0},
        {"suppressed", Ex::SuppressExceptions},
        {"suppressed with others", Ex::SuppressExceptions | Ex::PureBlack | Ex::PureWhite},
    };
    // Solid black and, further down, paper are chosen because PureBlack and PureWhite would change
    // exactly these two. If suppression failed to override the other flags, the third row would
    // show it.
    const VhVector source = CMYK(0, 0, 0, 100);
    const VhVector transformed = CMYK(70, 60, 55, 90);
    VhMatrix sources(4, 2, VhColorTypeCMYK);
    sources.SetColumn(0, source);
    sources.SetColumn(1, CMYK(0, 0, 0, 0));
    VhMatrix results(4, 2, VhColorTypeCMYK);
    results.SetColumn(0, transformed);
    results.SetColumn(1, CMYK(1, 2, 3, 4));
    for (const PassRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto exception = MakeException(VhColorTypeCMYK, VhColorTypeCMYK, row.flags);
        // Exact equality is asked for, not nearness: with nothing to correct the result has to
        // pass through without any arithmetic on it. The matrix call pairs source and result by
        // column and has to agree with the call for one colour.
        EXPECT_TRUE(VhVectorsEqual(Corrected(*exception, source, transformed), transformed));
        VhMatrix out;
        exception->ApplyExceptionMatrix(out, sources, results);
        for (int32_t j = 0; j < 2; ++j)
            EXPECT_TRUE(VhVectorsEqual(out.GetColumn(j), results.GetColumn(j)));
    }
}

// The weight is 1 minus the absolute distance over the width, cut off at 0: 0.5 over 2 gives 0.75,
// 1.999 over 2 gives 0.0005, and the sign of the distance plays no part. At width 0 there is
// nothing to divide by, so only a distance of exactly 0 weighs 1 and even 1e-12 weighs 0.
TEST(VhColorExceptionTest, FalloffIsLinearAndExactAtWidthZero)
{
    struct FalloffRow
    {
        double distance;
        double width;
        double weight;
    };
    const FalloffRow rows[] = {
        {0.0, 0.0, 1.0},      {1e-12, 0.0, 0.0}, {-3.0, 0.0, 0.0},
        {0.0, 2.0, 1.0},      {0.5, 2.0, 0.75},  {-0.5, 2.0, 0.75},
        {1.999, 2.0, 0.0005}, {2.0, 2.0, 0.0},   {2.5, 2.0, 0.0},
    };
    auto exception = MakeException(VhColorTypeCMYK, VhColorTypeCMYK, 0);
    for (const FalloffRow& row : rows)
    {
        SCOPED_TRACE(row.distance);
        SCOPED_TRACE(row.width);
        EXPECT_NEAR(exception->Falloff(row.distance, row.width), row.weight, 1e-12);
    }
}

TEST(VhColorExceptionTest, BlackAndGreyRowsOfEachSourceType)
{
    // The colours carry their own types, and these must agree with src and dst: source has the
    // type of src, while transformed and expected have the type of dst.
    struct RuleRow
    {
        const char* name;
        VhColorType src;
        VhColorType dst;
        uint32_t flags;
        VhVector source;
        VhVector transformed;
        VhVector expected;
    };
    // Some rows worked out. For zero black, the source black is 0, so all 10 percent move: the
    // bare paper 100 - 30 shrinks to 0.9 of itself, 63, and cyan becomes 37. Limited primaries
    // take the smaller of source and result in each channel: 40, 20, 0, 10. RGB cyan at weight
    // 0.36 moves 20 down to 12.8. RGB 128 has an ink amount of 127 / 255, about 49.8. Overprinted
    // black lifts only the black, to 100, and keeps the chromatic inks of the result.
    const RuleRow rows[] = {
        // A grey becomes a black-only tint over the destination paper.
        {"gray IgnoreGray", VhColorTypeGray, VhColorTypeCMYK, Ex::IgnoreGray,
         ColorExceptionGray(50), CMYK(40, 30, 30, 20), CMYK(0, 0, 0, 50)},
        {"gray IgnoreGray and LinearizeGray", VhColorTypeGray, VhColorTypeCMYK,
         Ex::IgnoreGray | Ex::LinearizeGray, ColorExceptionGray(30), CMYK(10, 10, 10, 20),
         CMYK(0, 0, 0, 30)},
        // With an identity grey curve LinearizeGray keeps the grey as black too.
        {"gray LinearizeGray", VhColorTypeGray, VhColorTypeCMYK, Ex::LinearizeGray,
         ColorExceptionGray(80), CMYK(60, 50, 50, 60), CMYK(0, 0, 0, 80)},
        {"RGB black to CMYK", VhColorTypeRGB, VhColorTypeCMYK, Ex::PureBlack, VhTestRGB(0, 0, 0),
         CMYK(75, 68, 67, 90), CMYK(0, 0, 0, 100)},
        {"RGB black to RGB", VhColorTypeRGB, VhColorTypeRGB, Ex::PureBlack, VhTestRGB(0, 0, 0),
         VhTestRGB(12, 10, 9), VhTestRGB(0, 0, 0)},
        {"CMYK black keeps its values", VhColorTypeCMYK, VhColorTypeCMYK, Ex::PureBlack,
         CMYK(0, 0, 0, 100), CMYK(70, 60, 55, 90), CMYK(0, 0, 0, 100)},
        {"CMYK white", VhColorTypeCMYK, VhColorTypeCMYK, Ex::PureWhite, CMYK(0, 0, 0, 0),
         CMYK(2, 1, 3, 0), CMYK(0, 0, 0, 0)},
        {"100 black weighted fully", VhColorTypeCMYK, VhColorTypeCMYK, Ex::Preserve100Black,
         CMYK(20, 10, 5, 100), CMYK(60, 50, 50, 95), CMYK(20, 10, 5, 100)},
        {"overprinted black", VhColorTypeCMYK, VhColorTypeCMYK, Ex::BlackOverprint,
         CMYK(30, 20, 10, 99.7), CMYK(50, 40, 40, 90), CMYK(50, 40, 40, 100)},
        {"full black", VhColorTypeCMYK, VhColorTypeCMYK, Ex::FullBlack, CMYK(100, 100, 100, 100),
         CMYK(80, 70, 70, 95), CMYK(100, 100, 100, 100)},
        {"full black to black", VhColorTypeCMYK, VhColorTypeCMYK, Ex::FullBlackToBlack,
         CMYK(100, 100, 100, 100), CMYK(80, 70, 70, 95), CMYK(0, 0, 0, 100)},
        {"both full blacks", VhColorTypeCMYK, VhColorTypeCMYK, Ex::FullBlack | Ex::FullBlackToBlack,
         CMYK(100, 100, 100, 100), CMYK(80, 70, 70, 95), CMYK(100, 100, 100, 100)},
        // Black beyond four times the source's goes into the chromatic inks.
        {"zero black", VhColorTypeCMYK, VhColorTypeCMYK, Ex::PreserveZeroBlack, CMYK(40, 30, 30, 0),
         CMYK(30, 20, 20, 10), CMYK(100 - 90 * 0.7, 100 - 90 * 0.8, 100 - 90 * 0.8, 0)},
        {"limited primaries", VhColorTypeCMYK, VhColorTypeCMYK, Ex::LimitPrimaries,
         CMYK(40, 30, 0, 10), CMYK(45, 20, 5, 15), CMYK(40, 20, 0, 10)},
        {"gray solid black", VhColorTypeGray, VhColorTypeCMYK, Ex::PureBlack,
         ColorExceptionGray(100), CMYK(70, 60, 60, 95), CMYK(0, 0, 0, 100)},
        {"gray paper", VhColorTypeGray, VhColorTypeCMYK, Ex::PureWhite, ColorExceptionGray(0),
         CMYK(2, 1, 1, 0), CMYK(0, 0, 0, 0)},
        {"gray to gray", VhColorTypeGray, VhColorTypeGray, Ex::IgnoreGray, ColorExceptionGray(37),
         ColorExceptionGray(40), ColorExceptionGray(37)},
        {"RGB red solid", VhColorTypeRGB, VhColorTypeRGB, Ex::FullRGB, VhTestRGB(255, 0, 0),
         VhTestRGB(240, 20, 10), VhTestRGB(255, 0, 0)},
        // The cyan solid of an RGB source weighs 0.6, squared by the blend.
        {"RGB cyan at six tenths", VhColorTypeRGB, VhColorTypeRGB, Ex::MaxCMY,
         VhTestRGB(0, 255, 255), VhTestRGB(20, 240, 250),
         VhTestRGB(20 - 0.36 * 20, 240 + 0.36 * 15, 250 + 0.36 * 5)},
        {"RGB one channel", VhColorTypeRGB, VhColorTypeRGB, Ex::Duplex, VhTestRGB(200, 0, 0),
         VhTestRGB(190, 10, 5), VhTestRGB(200, 0, 0)},
        {"RGB yellow tint", VhColorTypeRGB, VhColorTypeRGB, Ex::PureY, VhTestRGB(255, 255, 100),
         VhTestRGB(250, 252, 105), VhTestRGB(255, 255, 100)},
        {"RGB orange", VhColorTypeRGB, VhColorTypeRGB, Ex::PureMY, VhTestRGB(255, 100, 50),
         VhTestRGB(250, 110, 45), VhTestRGB(255, 100, 50)},
        {"RGB grey", VhColorTypeRGB, VhColorTypeRGB, Ex::IgnoreGray, VhTestRGB(128, 128, 128),
         VhTestRGB(125, 130, 127), VhTestRGB(128, 128, 128)},
        // With an identity grey curve the black is the grey's ink amount.
        {"RGB grey to black", VhColorTypeRGB, VhColorTypeCMYK, Ex::LinearizeGray,
         VhTestRGB(128, 128, 128), CMYK(40, 30, 30, 20), CMYK(0, 0, 0, 100.0 * 254.0 / 510.0)},
    };
    // Several rows differ in a single flag so that precedence shows: with FullBlack and
    // FullBlackToBlack together the four-ink black wins over the black-only one.
    for (const RuleRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto exception = MakeException(row.src, row.dst, row.flags);
        ColorExceptionExpectNear(Corrected(*exception, row.source, row.transformed), row.expected,
                                 1e-9);
    }
}

// Paper is 0 0 0 in CMY but 255 255 255 in RGB. As both types have three channels, a result left
// in RGB would pass a size check, which is why the type is tested on its own before the values.
TEST(VhColorExceptionTest, CMYSourcesGoThroughTheRGBRules)
{
    auto exception = MakeException(VhColorTypeCMY, VhColorTypeCMY, Ex::PureWhite);
    const VhVector out = Corrected(*exception, VhVector(3, VhColorTypeCMY, 0.0, 0.0, 0.0),
                                   VhVector(3, VhColorTypeCMY, 3.0, 2.0, 1.0));
    EXPECT_EQ(out.GetType(), VhColorTypeCMY);
    ColorExceptionExpectNear(out, VhVector(3, VhColorTypeCMY, 0.0, 0.0, 0.0), 1e-9);
    // Into four inks the result keeps the destination's type.
    auto toCMYK = MakeException(VhColorTypeCMY, VhColorTypeCMYK, Ex::PureWhite);
    const VhVector inks =
        Corrected(*toCMYK, VhVector(3, VhColorTypeCMY, 0.0, 0.0, 0.0), CMYK(3, 2, 1, 0));
    EXPECT_EQ(inks.GetType(), VhColorTypeCMYK);
    ColorExceptionExpectNear(inks, CMYK(0, 0, 0, 0), 1e-9);
}

TEST(VhColorExceptionTest, PurifyColorRows)
{
    // Each row gives one colour and one mask. The expected vector lists all channels, so an ink
    // that should stay untouched is checked along with the ones that move.
    struct PurifyRow
    {
        const char* name;
        VhVector color;
        uint32_t mask;
        VhVector expected;
    };
    // Triplex takes the smallest chromatic ink, 10, as black. What remains is 50 and 30; the first
    // ink keeps its 60 and the second becomes 60 * 30 / 50 = 36. Solid scales the chromatic inks
    // until the largest is 100, so 50 and 25 become 100 and 50 while the black 30 stays. The last
    // row sets every bit of the mask and still expects no change, as a colour of two channels is
    // outside these rules.
    const PurifyRow rows[] = {
        // The second ink becomes black, the first keeps its amount; -90 is clamped.
        {"duplex", CMYK(60, 40, 10, 0), Ex::Duplex, CMYK(60, 0, 0, 40)},
        {"triplex", CMYK(60, 40, 10, 0), Ex::Triplex, CMYK(60, 60 * 30.0 / 50.0, 0, 10)},
        {"primaries", CMYK(50, 10, 5, 20), Ex::PurePrimaries, CMYK(50, 0, 0, 0)},
        {"pure cyan", CMYK(50, 10, 5, 20), Ex::PureC, CMYK(50, 0, 0, 0)},
        {"pure magenta leaves a cyan colour", CMYK(50, 10, 5, 20), Ex::PureM, CMYK(50, 10, 5, 20)},
        {"secondaries", CMYK(60, 50, 5, 3), Ex::PureSecondaries, CMYK(60, 50, 0, 0)},
        {"pure blue", CMYK(60, 50, 5, 3), Ex::PureCM, CMYK(60, 50, 0, 0)},
        {"zero black", CMYK(60, 50, 5, 3), Ex::PreserveZeroBlack, CMYK(60, 50, 5, 0)},
        {"solid", CMYK(50, 25, 0, 30), Ex::MaxCMY, CMYK(100, 50, 0, 30)},
        {"edges", CMYK(0.5, 50, 98.5, 1), Ex::ClipToEdge, CMYK(0, 50, 100, 0)},
        {"RGB edges", VhTestRGB(1.5, 128, 253.5), Ex::ClipToEdge, VhTestRGB(0, 128, 255)},
        {"no mask", CMYK(60, 40, 10, 0), 0, CMYK(60, 40, 10, 0)},
        {"two channels", VhVector(2, VhDeviceColorType(2), 30.0, 70.0), 0xFFFFFFFFu,
         VhVector(2, VhDeviceColorType(2), 30.0, 70.0)},
    };
    for (const PurifyRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector out;
        // The same colour serves as the one to purify and as the source that guides the
        // purification, so a row shows the effect of the mask alone. Elsewhere the two differ: the
        // link's result is purified by the look of its source.
        VhPurifyColor(out, row.color, row.color, row.mask);
        EXPECT_EQ(out.GetType(), row.color.GetType());
        ColorExceptionExpectNear(out, row.expected, 1e-9);
    }
}

TEST(VhColorExceptionTest, MergeFartherKeepsTheLargerMove)
{
    auto exception = MakeException(VhColorTypeCMYK, VhColorTypeCMYK, 0);
    VhVector out;
    // The second argument is the starting point, the third the current value and the fourth the
    // candidate. Cyan moves by 2 against 1 and keeps 12, magenta by 2 against 5 and takes 5,
    // yellow by 0 against 4 and takes 14; black moves by 2 in both directions and stays at 12. The
    // comparison tolerance is 0 because values are picked, not computed.
    exception->MergeFarther(out, CMYK(10, 10, 10, 10), CMYK(12, 8, 10, 12), CMYK(11, 5, 14, 8));
    // Equal moves (the black) keep the current value.
    ColorExceptionExpectNear(out, CMYK(12, 5, 14, 12), 0.0);
}

TEST(VhColorExceptionTest, ParameterLines)
{
    // Describes the one spot a text should yield. A spot without a border has equal lower and
    // upper corners, and respect turns false only in the rows that carry IgnoreTAC.
    struct ParamRow
    {
        const char* name;
        const char* text;
        std::vector<double> lower;
        std::vector<double> upper;
        double radius;
        bool respect;
    };
    // A border is added on both sides without clamping to the ink range: 100 with border 5 runs
    // from 95 to 105, and 0 from -5 to 5. That keeps a solid or an empty channel inside its box
    // instead of on the face. Keywords match in either case, blanks may repeat, tabs also
    // separate, and a comma is read as a decimal point.
    const ParamRow rows[] = {
        {"border",
         "Spot CMYK 100 0 0 0 Border 5 IgnoreTAC",
         {95, -5, -5, -5},
         {105, 5, 5, 5},
         0,
         false},
        {"double blanks",
         "Spot  CMYK 100  0 0 0  Border 5 ignoretac",
         {95, -5, -5, -5},
         {105, 5, 5, 5},
         0,
         false},
        {"tabs", "Spot\tCMYK\t20\t30\t40\t0", {20, 30, 40, 0}, {20, 30, 40, 0}, 0, true},
        {"comma decimals",
         "spot CMYK 20,5 30 40 0 radius 2,5",
         {20.5, 30, 40, 0},
         {20.5, 30, 40, 0},
         2.5,
         true},
        {"border and radius",
         "Spot CMYK 50 50 50 50 Border 2 Radius 3",
         {48, 48, 48, 48},
         {52, 52, 52, 52},
         3,
         true},
        {"range",
         "Range CMYK 10 20 30 0 CMYK 40 50 60 10 IgnoreTAC",
         {10, 20, 30, 0},
         {40, 50, 60, 10},
         0,
         false},
        {"RGB spot", "Spot RGB 255 0 0", {255, 0, 0}, {255, 0, 0}, 0, true},
    };
    for (const ParamRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto exception = MakeException(VhColorTypeCMYK, VhColorTypeCMYK, Ex::PureBlack);
        exception->SetTolerance(0.02);
        exception->SetParameters(row.text);
        // GetAt(0) and the loop below rely on these two assertions; without them a text that
        // failed to parse would lead to reads past the end.
        ASSERT_EQ(exception->GetSpots().GetCount(), 1);
        const VhColorExceptionSpot& spot = exception->GetSpots().GetAt(0);
        ASSERT_EQ(spot.lower.GetSize(), int32_t(row.lower.size()));
        for (int32_t i = 0; i < spot.lower.GetSize(); ++i)
        {
            EXPECT_DOUBLE_EQ(spot.lower[i], row.lower[i]) << i;
            EXPECT_DOUBLE_EQ(spot.upper[i], row.upper[i]) << i;
        }
        // The scale is that of the spot's own type, not of the exception's. The RGB spot sits in a
        // CMYK exception and still gets a width on the RGB scale.
        EXPECT_DOUBLE_EQ(spot.width, 0.02 * VhColorTypeScale(spot.lower.GetType()));
        EXPECT_DOUBLE_EQ(spot.radius, row.radius);
        EXPECT_EQ(spot.respectInkLimit, row.respect);
    }
}

TEST(VhColorExceptionTest, LinesThatAreIgnored)
{
    // A line is dropped when its type is unknown, when it has fewer values than the type has
    // channels, when the two ends of a range differ in type, or when it starts with another word.
    // Ignored means just that: no error is raised.
    const char* texts[] = {
        "",
        "\n\r\n",
        "Spot Nonsense 1 2 3",
        "Spot CMYK 10 20 30",
        "Spot",
        "Range CMYK 10 20 30 0 RGB 40 50 60 10",
        "Range CMYK 10 20 30 0 CMYK 40 50 60",
        "Comment Spot CMYK 1 2 3 4",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        auto exception = MakeException(VhColorTypeCMYK, VhColorTypeCMYK, Ex::PureBlack);
        // A valid spot goes in first, so a count of 0 afterwards proves two things: the second
        // call replaced the old list, even for an empty text, and the bad line added nothing.
        exception->SetParameters("Spot CMYK 1 2 3 4");
        exception->SetParameters(text);
        EXPECT_EQ(exception->GetSpots().GetCount(), 0);
    }
}

TEST(VhColorExceptionTest, AutomaticBorderFollowsTheGridSizeBeforeIt)
{
    // The grid member is the size that the spot's line should see, which is not always the number
    // in the text.
    struct AutoRow
    {
        const char* name;
        const char* text;
        int32_t grid;
    };
    // Lines take effect in order, so a GridSize after the spot leaves it with the default of 11. A
    // size of 1 has no cell to bracket a colour in, and the default is used in its place.
    const AutoRow rows[] = {
        {"default grid", "Spot CMYK 50 0 37 100 Border Auto", 11},
        {"grid line before", "GridSize 5\nSpot CMYK 50 0 37 100 Border Auto", 5},
        {"grid line after", "Spot CMYK 50 0 37 100 Border Auto\r\nGridSize 5", 11},
        {"grid of one point", "GridSize 1\nSpot CMYK 50 0 37 100 Border auto", 11},
        {"largest grid", "GridSize 65\nSpot CMYK 50 0 37 100 Border Auto", 65},
    };
    // The channels cover both cases: 0 and 100 are the ends of the range and lie on a grid point,
    // while the others may fall between two points, depending on the grid.
    const VhVector color = CMYK(50, 0, 37, 100);
    for (const AutoRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto exception = MakeException(VhColorTypeCMYK, VhColorTypeCMYK, Ex::PureBlack);
        exception->SetParameters(row.text);
        ASSERT_EQ(exception->GetSpots().GetCount(), 1);
        const VhColorExceptionSpot& spot = exception->GetSpots().GetAt(0);
        VhVector lower, upper;
        // The expected corners are taken from the grid class itself, so the test holds whatever
        // the spacing of its points, and only the way the spot uses them is checked.
        VhLinearizeGridPoints(row.grid, VhColorTypeCMYK, VhColorTypeCMYK)
            .BracketGridPoints(color, lower, upper);
        for (int32_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            // A colour within 0.1 of a grid point would sit on a face of its cell. It therefore
            // gets a box of 0.1 to either side: 0 becomes -0.1 to 0.1, and 100 becomes 99.9 to
            // 100.1.
            if (std::fabs(color[i] - lower[i]) <= 0.1 || std::fabs(color[i] - upper[i]) <= 0.1)
            {
                // A value on a grid point gets a small box of its own.
                EXPECT_DOUBLE_EQ(spot.lower[i], color[i] - 0.1);
                EXPECT_DOUBLE_EQ(spot.upper[i], color[i] + 0.1);
            }
            else
            {
                EXPECT_DOUBLE_EQ(spot.lower[i], lower[i]);
                EXPECT_DOUBLE_EQ(spot.upper[i], upper[i]);
                // Guards the other branch: the cell has to enclose the value strictly, or the
                // equal corners above would say little.
                EXPECT_LT(lower[i], color[i]);
                EXPECT_GT(upper[i], color[i]);
            }
        }
        // The ends of the range are grid points.
        EXPECT_DOUBLE_EQ(spot.lower[1], -0.1);
        EXPECT_DOUBLE_EQ(spot.upper[3], 100.1);
    }
}

TEST(VhColorExceptionTest, AutomaticBorderBeyondTheLargestGridFails)
{
    auto exception = MakeException(VhColorTypeCMYK, VhColorTypeCMYK, Ex::PureBlack);
    // 66 is the first size beyond the limit, as 65 is accepted in the test before. The huge one
    // still fits a 32-bit integer, so it must be turned down by the limit and not by the parsing
    // of the number. The same exception is used throughout, which shows that it still takes
    // parameters after a failure.
    for (const char* grid : {"66", "2000000000"})
    {
        SCOPED_TRACE(grid);
        VhString text("GridSize ");
        text += grid;
        text += "\nSpot CMYK 50 0 37 100 Border Auto";
        EXPECT_EQ(VhErrorCodeOf([&] { exception->SetParameters(text); }), VhArgErr);
    }
    // Without an automatic border the grid size is not used.
    exception->SetParameters("GridSize 2000000000\nSpot CMYK 50 0 37 100 Border 2");
    EXPECT_EQ(exception->GetSpots().GetCount(), 1);
}

TEST(VhColorExceptionTest, SpotWeightAroundABoxWithARadius)
{
    // The respect member is what the call should write: false only in rows where the weight is 1,
    // so IgnoreTAC takes effect on the spot itself and not in its falloff.
    struct WeightRow
    {
        const char* name;
        VhVector color;
        double weight;
        bool respect;
    };
    // Box 40..60 in cyan, radius 3, width 1 (tolerance 0.01).
    const WeightRow rows[] = {
        {"inside the box", CMYK(50, 0, 0, 0), 1.0, false},
        {"on the box", CMYK(60, 0, 0, 0), 1.0, false},
        {"within the radius", CMYK(62, 0, 0, 0), 1.0, false},
        {"at the radius", CMYK(63, 0, 0, 0), 1.0, false},
        {"half a width beyond", CMYK(63.5, 0, 0, 0), 0.5, true},
        {"a width beyond", CMYK(64, 0, 0, 0), 0.0, true},
        {"off the box in two channels", CMYK(66, 4, 0, 0), 0.0, true},
        {"another channel count", VhTestRGB(50, 0, 0), 0.0, true},
    };
    // Distance is measured from the box, the radius is taken off, and the rest falls off over the
    // width. Cyan 63.5 is 3.5 from the face at 60, 0.5 beyond the radius, and so weighs 1 - 0.5 /
    // 1 = 0.5; at 64 the weight reaches 0. A colour with another number of channels can't be
    // compared and weighs 0.
    auto exception = MakeException(VhColorTypeCMYK, VhColorTypeCMYK, Ex::PureBlack);
    exception->SetParameters("Spot CMYK 50 0 0 0 Border 10 Radius 3 IgnoreTAC");
    for (const WeightRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Starts as the opposite of the expected value, so the check passes only if SpotWeight
        // really writes the flag, also when the weight is 0.
        bool respect = !row.respect;
        EXPECT_NEAR(exception->SpotWeight(row.color, &respect), row.weight, 1e-12);
        EXPECT_EQ(respect, row.respect);
    }
}

TEST(VhColorExceptionTest, SpotColourProtectedWhenTheRadiusExceedsTheWidth)
{
    auto exception = MakeException(VhColorTypeCMYK, VhColorTypeCMYK, Ex::ClipToEdge);
    exception->SetParameters("Spot CMYK 30 40 50 0 Radius 5");
    const VhVector spot = CMYK(30, 40, 50, 0);
    // SpotWeight accepts null for the second argument when only the weight is wanted. At the
    // centre of the spot the weight has to be 1 however radius and width relate.
    EXPECT_DOUBLE_EQ(exception->SpotWeight(spot, nullptr), 1.0);
    // The spot comes out as its direct target, not as the link's result.
    ColorExceptionExpectNear(Corrected(*exception, spot, CMYK(35, 45, 44, 3)), spot, 1e-9);
}

TEST(VhColorExceptionTest, TotalInkWindow)
{
    struct WindowRow
    {
        const char* name;
        const char* text;
        VhVector color;
        double weight;
    };
    // The sum of the inks is weighed like a distance. Three times 75 plus 75.5 is 300.5, half a
    // width above the maximum, which gives 0.5; 99.5 is as far below the minimum. A window counts
    // only if its maximum is above 0 and above its minimum, so the sum of 0 weighs nothing in the
    // window from -10 to 0. RGB has no ink sum and weighs 0.
    const WindowRow rows[] = {
        {"inside", "TAC Min 100 Max 300", CMYK(50, 50, 50, 50), 1.0},
        {"at the maximum", "TAC Min 100 Max 300", CMYK(75, 75, 75, 75), 1.0},
        {"above", "TAC Min 100 Max 300", CMYK(75, 75, 75, 75.5), 0.5},
        {"below", "TAC Min 100 Max 300", CMYK(25, 25, 25, 24.5), 0.5},
        {"far below", "TAC Min 100 Max 300", CMYK(10, 0, 0, 0), 0.0},
        {"maximum not above minimum", "TAC Min 300 Max 300", CMYK(75, 75, 75, 75), 0.0},
        {"maximum 0", "TAC Min -10 Max 0", CMYK(0, 0, 0, 0), 0.0},
        {"not an ink type", "TAC Min 0 Max 300", VhTestRGB(50, 50, 50), 0.0},
    };
    for (const WindowRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto exception = MakeException(VhColorTypeCMYK, VhColorTypeCMYK, Ex::PureBlack);
        exception->SetParameters(row.text);
        EXPECT_NEAR(exception->SpotWeight(row.color, nullptr), row.weight, 1e-12);
    }
    // A text without a TAC line keeps the window.
    auto exception = MakeException(VhColorTypeCMYK, VhColorTypeCMYK, Ex::PureBlack);
    exception->SetParameters("TAC Min 100 Max 300");
    // Unlike the spots, which a new text replaces, the window survives. The colour sums to 200 and
    // lies far from the spot at 1 2 3 4, so a weight of 1 can only come from the window.
    exception->SetParameters("Spot CMYK 1 2 3 4");
    EXPECT_DOUBLE_EQ(exception->SpotWeight(CMYK(50, 50, 50, 50), nullptr), 1.0);
}

TEST(VhColorExceptionTest, FindAffectedColors)
{
    // The changed member holds column indices in ascending order. The same list serves both runs
    // of the test, since the unchanged colours are its complement.
    struct AffectedRow
    {
        const char* name;
        VhColorType type;
        uint32_t flags;
        std::vector<VhVector> colors;
        std::vector<int32_t> changed;
    };
    const AffectedRow rows[] = {
        // Greys keep their value where the moved result would not; 0 moves nowhere.
        {"gray",
         VhColorTypeGray,
         Ex::IgnoreGray | Ex::FilterExceptions | Ex::Purify,
         {ColorExceptionGray(0), ColorExceptionGray(50), ColorExceptionGray(100)},
         {1, 2}},
        {"paper only",
         VhColorTypeCMYK,
         Ex::PureWhite,
         {CMYK(0, 0, 0, 0), CMYK(50, 20, 10, 0), CMYK(30, 30, 30, 30)},
         {0}},
        {"no flags", VhColorTypeCMYK, 0, {CMYK(0, 0, 0, 0), CMYK(50, 20, 10, 0)}, {}},
    };
    for (const AffectedRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto exception = MakeException(row.type, row.type, row.flags);
        VhMatrix colors(VhColorTypeChannels(row.type), int32_t(row.colors.size()), row.type);
        for (size_t j = 0; j < row.colors.size(); ++j)
            colors.SetColumn(int32_t(j), row.colors[j]);
        // Asking for the unchanged colours has to give precisely the columns left out before. The
        // comparison with unchanged below works as an exclusive or: a column is expected if it is
        // in the list and changed ones are wanted, or if it is in neither.
        for (const bool unchanged : {false, true})
        {
            VhRefArray<int32_t> list;
            exception->FindAffectedColors(list, colors, unchanged);
            std::vector<int32_t> expected;
            for (int32_t j = 0; j < colors.GetCols(); ++j)
                if ((std::find(row.changed.begin(), row.changed.end(), j) != row.changed.end()) !=
                    unchanged)
                    expected.push_back(j);
            ASSERT_EQ(list.GetCount(), int32_t(expected.size()));
            for (int32_t i = 0; i < list.GetCount(); ++i)
                EXPECT_EQ(list.GetAt(i), expected[i]);
            // The search must leave the exception as it found it, so the flags are compared again
            // after each run.
            EXPECT_EQ(exception->GetFlags(), row.flags);
        }
    }
}

TEST(VhColorExceptionTest, ApplyTakesTheSourceFromWhereItIs)
{
    // The steps build on one another: the same exception first has no reference, then a transform,
    // then a vector as well. Moving a step would change which source the next ones see.
    auto exception = MakeException(VhColorTypeCMYK, VhColorTypeCMYK, Ex::PureWhite);
    const VhVector paper = CMYK(0, 0, 0, 0);
    // Without a reference the input is both source and result.
    ColorExceptionExpectNear(exception->Apply(paper), paper, 0.0);
    ColorExceptionExpectNear(exception->Apply(CMYK(10, 0, 0, 0)), CMYK(10, 0, 0, 0), 0.0);
    // With a referenced transform the input is the source and its result is corrected.
    VhObjectPtr<AddFive> link(new AddFive, true);
    // Paper turns into 5 5 5 5 in the link and is pulled back to 0, because the source is paper.
    // The source 10 0 0 0 is too far from paper to be touched, so its 15 5 5 5 comes through.
    exception->SetRefTrafo(link.Get(), false);
    ColorExceptionExpectNear(exception->Apply(paper), paper, 1e-12);
    ColorExceptionExpectNear(exception->Apply(CMYK(10, 0, 0, 0)), CMYK(15, 5, 5, 5), 0.0);
    // A reference vector is the source before all.
    exception->SetRefVector(paper);
    ColorExceptionExpectNear(exception->Apply(CMYK(4, 3, 2, 1)), paper, 1e-12);
    // With a vector set, the input counts as a result already transformed. It comes back as 4 3 2
    // 1 and not as 9 8 7 6, which shows that the referenced transform is no longer applied.
    exception->SetRefVector(CMYK(5, 0, 0, 0));
    ColorExceptionExpectNear(exception->Apply(CMYK(4, 3, 2, 1)), CMYK(4, 3, 2, 1), 0.0);
    EXPECT_EQ(exception->GetSrcDim(), 4);
    EXPECT_EQ(exception->GetDstDim(0), 4);
    EXPECT_EQ(exception->GetSrcType(), VhColorTypeCMYK);
    EXPECT_STREQ(exception->ClassName(), "VhRefTrafo");
}

TEST(VhColorExceptionTest, FlagNamesAndHelp)
{
    struct NameRow
    {
        uint32_t flag;
        const char* name;
    };
    // The lookup knows single bits and 0. Combined values such as 3, and also 12, which the help
    // text lists as a pair of 4 and 8, give Unknown.
    const NameRow rows[] = {
        {0, "None"},
        {1, "PureBlack"},
        {12, "Unknown"},
        {0x10, "FullCMY"},
        {0x40, "FullRGB"},
        {0x80000, "FilterExceptions"},
        {0x4000000, "MaxCMY"},
        {0x40000000, "PreserveTVI"},
        {0x80000000u, "SuppressExceptions"},
        {3, "Unknown"},
    };
    for (const NameRow& row : rows)
    {
        SCOPED_TRACE(row.flag);
        EXPECT_STREQ(ColorExceptionFlagName(row.flag), row.name);
    }
    // The text is compared as a whole, so its names, numbers and separators are part of the
    // contract. It ends at 524288, while the name lookup also knows higher bits such as MaxCMY.
    EXPECT_STREQ(VhColorExceptionFlagHelp(),
                 "PureBlack(1) + BlackOverprint(2) + LinearizeGray(4)|IgnoreGray(8)|PureGray(12) "
                 "+ PureCMY(16) + PurePrimaries(32) + PureRGB(64) + PureWhite(128) + Duplex(256) "
                 "+ Triplex(512) + FullBlack(1024) + Purify(2048) + PureSecondaries(4096) + "
                 "LimitPrimaries(8192) + PreserveZeroBlack(16384) + TriplexBelowTAC(32768) + "
                 "ClipToEdge(65536) + Preserve100Black(131072) + FullBlackToBlack(262144) + "
                 "FilterExceptions(524288)");
}

TEST(VhColorExceptionTest, AllowedFlags)
{
    struct AllowedRow
    {
        const char* name;
        uint32_t current;
        VhColorType src;
        VhColorType dst;
        int32_t intent;
        uint32_t allowed;
    };
    // Part of every expected mask below. By the numbers in the help text it holds Purify (2048),
    // ClipToEdge (65536) and FilterExceptions (524288), besides two higher bits.
    const uint32_t always = 0x30090800u;
    // In terms of the help text, 13 is 1 + 4 + 8, the three black and grey flags, and it is all
    // that a grey end adds of the lower rules, with the filter or without. 0x2E702 holds the rules
    // that need black ink on both sides, such as BlackOverprint, Duplex, Triplex and FullBlack.
    // Between the first two rows the filter mode adds 0x3F00000. PureWhite appears in the rows
    // with intent 3, 11 and 26.
    const AllowedRow rows[] = {
        {"RGB to RGB", 0, VhColorTypeRGB, VhColorTypeRGB, 1, 0xC00107Du | always},
        {"RGB to RGB filtered", Ex::FilterExceptions, VhColorTypeRGB, VhColorTypeRGB, 1,
         0xFF0107Du | always},
        {"CMYK to RGB", 0, VhColorTypeCMYK, VhColorTypeRGB, 0,
         0xC00107Du | Ex::FullBlackToBlack | always},
        {"CMYK to CMYK", 0, VhColorTypeCMYK, VhColorTypeCMYK, -1,
         0xC00107Du | Ex::FullBlackToBlack | 0x2E702u | Ex::PreserveTVI | always},
        {"CMYK to CMYK absolute", 0, VhColorTypeCMYK, VhColorTypeCMYK, 3,
         0xC00107Du | Ex::FullBlackToBlack | 0x2E702u | Ex::PreserveTVI | Ex::PureWhite | always},
        {"gray to CMYK", 0, VhColorTypeGray, VhColorTypeCMYK, 2, 13u | Ex::PreserveTVI | always},
        {"CMYK to gray absolute", Ex::FilterExceptions, VhColorTypeCMYK, VhColorTypeGray, 11,
         13u | Ex::PreserveTVI | Ex::PureWhite | always},
        {"CMY to CMY", 0, VhColorTypeCMY, VhColorTypeCMY, 26,
         0xC00107Du | Ex::PreserveTVI | Ex::PureWhite | always},
    };
    for (const AllowedRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const uint32_t allowed =
            VhAllowedColorExceptionFlags(row.current, row.src, row.dst, row.intent);
        EXPECT_EQ(allowed, row.allowed);
        // Suppression is a switch over the whole exception and not a rule, so it is never among
        // the flags offered.
        EXPECT_EQ(allowed & Ex::SuppressExceptions, 0u);
    }
}

TEST(VhColorExceptionTest, AdjustedFlags)
{
    // The current flags matter as much as the request: they decide which flags are allowed and
    // which ones count as implied already.
    struct AdjustRow
    {
        const char* name;
        uint32_t current;
        int32_t intent;
        uint32_t requested;
        uint32_t expected;
    };
    const uint32_t singles = Ex::PureC | Ex::PureM | Ex::PureY;
    const uint32_t pairs = Ex::PureMY | Ex::PureCY | Ex::PureCM;
    // Flags imply others in a chain: secondaries bring the pairs and the primaries, and the
    // primaries bring the singles, FullCMY and MaxCMY. The request is held to the allowed set
    // first and the implied flags are added afterwards. That is why singles alone give 0 without
    // the filter, yet appear when PureSecondaries is requested. In filter mode Triplex brings far
    // fewer flags along.
    const AdjustRow rows[] = {
        {"triplex", 0, -1, Ex::Triplex,
         Ex::Triplex | Ex::Duplex | Ex::PureSecondaries | Ex::PureBlack | Ex::LinearizeGray |
             Ex::PurePrimaries | pairs | singles | Ex::FullCMY | Ex::FullRGB | Ex::MaxCMY |
             Ex::MaxRGB},
        // The single and pair flags are allowed only with the filter mode.
        {"three singles", Ex::FilterExceptions, -1, singles,
         singles | Ex::PurePrimaries | Ex::FullCMY | Ex::MaxCMY},
        {"singles without the filter", 0, -1, singles, 0},
        {"three pairs", Ex::FilterExceptions, -1, pairs,
         pairs | Ex::PureSecondaries | Ex::PurePrimaries | singles | Ex::FullRGB | Ex::MaxRGB |
             Ex::FullCMY | Ex::MaxCMY},
        {"secondaries", 0, -1, Ex::PureSecondaries,
         Ex::PureSecondaries | pairs | Ex::PurePrimaries | singles | Ex::FullRGB | Ex::MaxRGB |
             Ex::FullCMY | Ex::MaxCMY},
        // Implied by the current flags: dropped, and back as long as the request implies it.
        {"implied and requested", Ex::Duplex, -1, Ex::Duplex | Ex::PurePrimaries,
         Ex::Duplex | Ex::PureBlack | Ex::LinearizeGray | Ex::PurePrimaries | singles |
             Ex::FullCMY | Ex::MaxCMY},
        {"implied only", Ex::Duplex, -1, Ex::PurePrimaries, 0},
        {"not allowed", 0, -1, Ex::SuppressExceptions | Ex::PureWhite, 0},
        {"filtered triplex", Ex::FilterExceptions, 1, Ex::FilterExceptions | Ex::Triplex,
         Ex::FilterExceptions | Ex::Triplex | Ex::Duplex | Ex::LinearizeGray | Ex::PureWhite},
        {"perceptual grey", 0, 0, Ex::LinearizeGray | Ex::Purify,
         Ex::LinearizeGray | Ex::Purify | Ex::PureBlack},
    };
    for (const AdjustRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const uint32_t adjusted = VhAdjustColorExceptionFlags(
            row.current, VhColorTypeCMYK, VhColorTypeCMYK, row.intent, row.requested);
        // On failure the exclusive or is printed in hexadecimal, which shows just the bits that
        // differ.
        EXPECT_EQ(adjusted, row.expected) << std::hex << (adjusted ^ row.expected);
    }
    const uint32_t allowed =
        VhAllowedColorExceptionFlags(Ex::Triplex, VhColorTypeCMYK, VhColorTypeCMYK, -1);
    // Selectable flags are the allowed ones less those the current flags imply, as an implied flag
    // could not be switched on its own. Triplex itself stays selectable, so it can still be turned
    // off.
    EXPECT_EQ(VhSelectableColorExceptionFlags(Ex::Triplex, VhColorTypeCMYK, VhColorTypeCMYK, -1),
              allowed & ~(Ex::Duplex | Ex::PureSecondaries | Ex::PureBlack | Ex::LinearizeGray |
                          Ex::PurePrimaries | pairs | singles | Ex::FullCMY | Ex::FullRGB |
                          Ex::MaxCMY | Ex::MaxRGB));
}

TEST(VhColorExceptionTest, LittleCMSLinkCorrected)
{
    const double tolerance = 1e-9;
    {
        SCOPED_TRACE("no flags");
        LinkChain chain(0, 0.01, "");
        // Asserted once for the whole test: the later blocks open the same link, and a failure
        // here returns before they would call LittleCMS with a null transform.
        ASSERT_TRUE(chain.link->IsValid());
        for (const VhVector& in : {CMYK(0, 0, 0, 0), CMYK(100, 0, 0, 0), CMYK(20, 40, 60, 80),
                                   CMYK(0, 0, 0, 50), CMYK(100, 100, 100, 100)})
            EXPECT_TRUE(VhVectorsEqual(chain.chain->Apply(in), chain.link->Apply(in)));
    }
    {
        SCOPED_TRACE("IgnoreGray");
        LinkChain chain(Ex::IgnoreGray, 0.01, "");
        // Steps of 5 are exact in a double, so the loop does reach 100 and covers paper and solid
        // black as well as the tints between.
        for (double k = 0; k <= 100; k += 5)
        {
            SCOPED_TRACE(k);
            const VhVector out = chain.chain->Apply(CMYK(0, 0, 0, k));
            ColorExceptionExpectNear(out, CMYK(0, 0, 0, k), tolerance);
        }
    }
    {
        SCOPED_TRACE("PurePrimaries");
        LinkChain chain(Ex::PurePrimaries, 0.01, "");
        // The tints run from 0.5 in steps of 9.5 up to 95.5. The first is a very light one, where
        // a stray trace of another ink would weigh most.
        for (int32_t ink = 0; ink < 3; ++ink)
            for (double v = 0.5; v <= 100; v += 9.5)
            {
                SCOPED_TRACE(ink);
                SCOPED_TRACE(v);
                VhVector in = CMYK(0, 0, 0, 0);
                in[ink] = v;
                const VhVector out = chain.chain->Apply(in);
                // The ink under test is compared with itself, so its amount is left open, and the
                // others must be 0. The check after the loop then demands that some of that ink is
                // left, or an empty result would pass.
                for (int32_t c = 0; c < 4; ++c)
                    EXPECT_NEAR(out[c], c == ink ? out[c] : 0.0, tolerance) << c;
                EXPECT_GT(out[ink], 0.0);
            }
    }
    {
        SCOPED_TRACE("FullCMY and PureWhite");
        LinkChain chain(Ex::FullCMY | Ex::PureWhite, 0.01, "");
        for (const VhVector& in :
             {CMYK(100, 0, 0, 0), CMYK(0, 100, 0, 0), CMYK(0, 0, 100, 0), CMYK(0, 0, 0, 0)})
            ColorExceptionExpectNear(chain.chain->Apply(in), in, tolerance);
        // One falloff width from a solid the link's own result comes through.
        for (const VhVector& in : {CMYK(99, 0, 0, 0), CMYK(0, 99, 0, 0), CMYK(0, 0, 100, 1)})
            EXPECT_TRUE(VhVectorsEqual(chain.chain->Apply(in), chain.link->Apply(in)));
    }
    {
        SCOPED_TRACE("spot");
        // Tolerance 0.02 makes the falloff 2 wide, so black 12 against the spot's 10 is just out
        // of reach and weighs 0.
        LinkChain chain(Ex::ClipToEdge, 0.02, "Spot CMYK 40 30 20 10");
        ColorExceptionExpectNear(chain.chain->Apply(CMYK(40, 30, 20, 10)), CMYK(40, 30, 20, 10),
                                 tolerance);
        const VhVector away = CMYK(40, 30, 20, 12);
        VhVector clipped;
        // Away from the spot the flags still apply. The expected colour is therefore the link's
        // result after edge clipping, with the source as guide, and not the bare result.
        VhPurifyColor(clipped, chain.link->Apply(away), away, Ex::ClipToEdge);
        EXPECT_TRUE(VhVectorsEqual(chain.chain->Apply(away), clipped));
    }
}

TEST(VhColorExceptionTest, PurifiedTargetCleansTheLinkResult)
{
    struct PurifiedRow
    {
        const char* name;
        VhColorType src;
        uint32_t flags;
        VhVector source;
        VhVector transformed;
        VhVector expected;
    };
    // Black only: the common grey of the result is 8, which covers 8 percent of the 55 left free
    // by the black 45, so the black grows by 4.4 to 49.4. Grey without black goes the other way:
    // the black 20 leaves 80 percent of the bare paper, so cyan becomes 100 - 80 * 0.8 = 36 and
    // magenta 100 - 80 * 0.85 = 32.
    const PurifiedRow rows[] = {
        // The result's grey goes into the black of a black-only source.
        {"black only", VhColorTypeCMYK, Ex::Purify, CMYK(0, 0, 0, 50), CMYK(10, 8, 8, 45),
         CMYK(0, 0, 0, 49.4)},
        // The result's black goes into the chromatic inks of a grey without black.
        {"grey without black", VhColorTypeCMYK, Ex::Purify, CMYK(30, 30, 30, 0),
         CMYK(20, 15, 15, 20), CMYK(36, 32, 32, 0)},
        {"no ink where the source has none", VhColorTypeCMYK, Ex::Purify, CMYK(50, 0, 0, 0),
         CMYK(48, 4, 2, 1), CMYK(48, 0, 0, 0)},
        {"paper", VhColorTypeCMYK, Ex::Purify | Ex::PureWhite, CMYK(0, 0, 0, 0), CMYK(3, 2, 1, 0.5),
         CMYK(0, 0, 0, 0)},
        {"RGB black", VhColorTypeRGB, Ex::Purify | Ex::PureBlack, VhTestRGB(0, 0, 0),
         CMYK(70, 60, 60, 90), CMYK(0, 0, 0, 100)},
    };
    for (const PurifiedRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto exception = MakeException(row.src, VhColorTypeCMYK, row.flags);
        VhVector target;
        // This looks at the target before any weighting. For paper the full correction is run too,
        // with tolerance 0, since at full weight no rounding may leave a trace of ink.
        ColorExceptionExpectNear(exception->PurifiedTarget(target, row.source, row.transformed),
                                 row.expected, 1e-9);
        // The paper comes out exactly.
        if (row.flags & Ex::PureWhite)
            ColorExceptionExpectNear(Corrected(*exception, row.source, row.transformed),
                                     row.expected, 0.0);
    }
}

TEST(VhColorExceptionTest, FilterModeRows)
{
    struct FilterRow
    {
        const char* name;
        VhColorType src;
        VhColorType dst;
        uint32_t flags;
        VhVector source;
        VhVector transformed;
        VhVector expected;
    };
    // The two duplex rows differ only in Purify. Without it the target is the source, 60 0 0 20.
    // With it the link's own amounts stay, 55 and 22, and just the magenta and yellow that the
    // source doesn't have are removed. A grey source goes to black by its own value, 40, in filter
    // mode too.
    const FilterRow rows[] = {
        // The filter keeps the link's amount of the one ink; the rules take the source's.
        {"primaries filtered", VhColorTypeCMYK, VhColorTypeCMYK,
         Ex::FilterExceptions | Ex::PurePrimaries, CMYK(50, 0, 0, 0), CMYK(45, 3, 2, 1),
         CMYK(45, 0, 0, 0)},
        {"primaries by the rules", VhColorTypeCMYK, VhColorTypeCMYK, Ex::PurePrimaries,
         CMYK(50, 0, 0, 0), CMYK(45, 3, 2, 1), CMYK(50, 0, 0, 0)},
        {"gray source", VhColorTypeGray, VhColorTypeCMYK, Ex::FilterExceptions | Ex::IgnoreGray,
         ColorExceptionGray(40), CMYK(30, 20, 20, 30), CMYK(0, 0, 0, 40)},
        {"duplex toward the target", VhColorTypeCMYK, VhColorTypeCMYK,
         Ex::FilterExceptions | Ex::Duplex, CMYK(60, 0, 0, 20), CMYK(55, 5, 3, 22),
         CMYK(60, 0, 0, 20)},
        {"duplex purified", VhColorTypeCMYK, VhColorTypeCMYK,
         Ex::FilterExceptions | Ex::Duplex | Ex::Purify, CMYK(60, 0, 0, 20), CMYK(55, 5, 3, 22),
         CMYK(55, 0, 0, 22)},
        {"RGB solid", VhColorTypeRGB, VhColorTypeRGB, Ex::FilterExceptions | Ex::FullCMY,
         VhTestRGB(0, 255, 255), VhTestRGB(20, 240, 250), VhTestRGB(0, 255, 255)},
        // Extra inks in the source leave the link's result alone.
        {"extra ink", VhNColorType(5), VhNColorType(5), Ex::FilterExceptions | Ex::PurePrimaries,
         Inks5(50, 0, 0, 0, 10), Inks5(45, 3, 2, 1, 12), Inks5(45, 3, 2, 1, 12)},
    };
    for (const FilterRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto exception = MakeException(row.src, row.dst, row.flags);
        ColorExceptionExpectNear(Corrected(*exception, row.source, row.transformed), row.expected,
                                 1e-9);
    }
}

// The rule table reaches this case without the filter and with numbers by hand; here the expected
// colour is put together from the two free functions, so that the filter path is tied to their
// behaviour.
TEST(VhColorExceptionTest, FilterModeWeighsRGBSolidsAtSixTenths)
{
    const VhVector source = VhTestRGB(0, 255, 255);
    const VhVector result = VhTestRGB(20, 240, 250);
    auto exception =
        MakeException(VhColorTypeRGB, VhColorTypeRGB, Ex::FilterExceptions | Ex::MaxCMY);
    // The source is passed in CMY because the mask speaks of inks: full cyan is one solid ink
    // there, but two full channels in RGB. The loop at the end keeps the test meaningful, for if
    // the blend left a channel where it was, an exception that did nothing would agree with it
    // there.
    VhVector solid, expected;
    VhPurifyColor(solid, result, VhConvertColor(VhColorTypeCMY, source),
                  Ex::MaxCMY | Ex::PreserveZeroBlack | Ex::PureSecondaries);
    VhBlendColors(expected, result, solid, 0.6, 2);
    ColorExceptionExpectNear(Corrected(*exception, source, result), expected, 1e-9);
    // The cyan solid is full cyan, every channel moves.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NE(expected[i], result[i]) << i;
}

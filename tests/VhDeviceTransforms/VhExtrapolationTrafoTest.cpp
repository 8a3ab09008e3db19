/*
 * Checks how a transform is continued for inputs outside 0 to 100. The test transforms are simple
 * enough that the right value outside the range can be computed directly, and each test wraps one,
 * picks a mode and compares Apply with that value. Inside the range the modes must hand back the
 * wrapped result untouched; outside they mirror, clip, extend from the middle or move overflow
 * into black. The wrapped transform and the mode are set before Apply, and the wrapped objects
 * live on the stack and outlive their wrapper.
 */
#include "VhExtrapolationTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// y = A x + b from CMY to a type of rows channels.
class AffineTrafo : public VhTrafo
{
public:
    // Only the source and destination types and the row count vary, so one class serves as a Lab,
    // CMY or CMYK producing transform. The source always has three channels.
    AffineTrafo(VhColorType srcType, VhColorType dstType, int32_t rows)
        : m_SrcType(srcType), m_DstType(dstType), m_Rows(rows)
    {
    }

    VhColorType GetSrcType() const override { return m_SrcType; }
    VhColorType GetDstType(VhColorType) const override { return m_DstType; }
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return m_Rows; }
    VhVector Apply(const VhVector& in) override
    {
        ++calls;
        // Each row has its own offset and weights, so mixed up channels show. Row 0 at (100, 50,
        // 50) is 3 + 50 - 12.5 + 35 = 75.5.
        VhVector out(m_Rows, m_DstType);
        for (int32_t r = 0; r < m_Rows; ++r)
            out[r] = 3.0 + r + (r + 1) * 0.5 * in[0] - 0.25 * in[1] + (r % 2 ? 0.1 : 0.7) * in[2];
        return out;
    }

    int32_t calls = 0;

private:
    VhColorType m_SrcType;
    VhColorType m_DstType;
    int32_t m_Rows;
};

// Not affine: the modes only agree inside the range.
class CurvedTrafo : public AffineTrafo
{
public:
    CurvedTrafo() : AffineTrafo(VhColorTypeCMY, VhColorTypeLab, 3) {}
    VhVector Apply(const VhVector& in) override
    {
        VhVector out = AffineTrafo::Apply(in);
        // The product of two channels bends the first output. At (100, 100, 0) it adds 0.01 * 100
        // * 100 = 100.
        out[0] += 0.01 * in[0] * in[1];
        return out;
    }
};

} // namespace

TEST(VhExtrapolationTrafoTest, InsideTheRangeEveryModeIsTheTransform)
{
    CurvedTrafo inner;
    // The fixed seed repeats the same draws from run to run. The order in which the three channel
    // values are drawn does not matter, since both sides of the comparison get the same colour.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(0.0, 100.0);
    // Black overflow needs a black channel: its test below.
    for (int32_t mode : {0, 1, 2, 4, 5})
    {
        VhExtrapolationTrafo trafo;
        trafo.SetTrafo(&inner, false);
        trafo.SetMode(mode);
        for (int32_t n = 0; n < 50; ++n)
        {
            const VhVector in(3, VhColorTypeCMY, value(random), value(random), value(random));
            // The difference must be exactly zero, so these modes may not send an inside value
            // through arithmetic that rounds.
            EXPECT_EQ(trafo.Apply(in).MaxAbsDifference(inner.Apply(in)), 0.0) << "mode " << mode;
        }
    }
}

TEST(VhExtrapolationTrafoTest, AffineTransformsExtendExactly)
{
    AffineTrafo inner(VhColorTypeCMY, VhColorTypeLab, 3);
    // The points leave the range on both sides and in two or three channels at once, so a mode
    // that handles only one overflowing channel fails.
    const VhVector outside[] = {VhVector(3, VhColorTypeCMY, -20.0, 50.0, 130.0),
                                VhVector(3, VhColorTypeCMY, 110.0, -5.0, 40.0),
                                VhVector(3, VhColorTypeCMY, 150.0, 120.0, -30.0)};
    // An affine function is fixed by its values inside the range, so a straight continuation has
    // to meet it. For the first point, row 0 is 3 - 10 - 12.5 + 91 = 71.5.
    for (int32_t mode : {VhExtrapolationTrafo::ModePointMirror,
                         VhExtrapolationTrafo::ModeChannelMirror,
                         VhExtrapolationTrafo::ModeLinearFromMiddle})
    {
        VhExtrapolationTrafo trafo;
        trafo.SetTrafo(&inner, false);
        trafo.SetMode(mode);
        for (const VhVector& in : outside)
            EXPECT_LT(trafo.Apply(in).MaxAbsDifference(inner.Apply(in)), 1e-9) << "mode " << mode;
    }
    VhExtrapolationTrafo clip;
    clip.SetTrafo(&inner, false);
    clip.SetMode(VhExtrapolationTrafo::ModeClip);
    // Clipping moves (-20, 50, 130) to (0, 50, 100) and evaluates there. Row 0 becomes 3 - 12.5 +
    // 70 = 60.5 instead of the extended 71.5.
    EXPECT_EQ(clip.Apply(outside[0]).MaxAbsDifference(
                  inner.Apply(VhVector(3, VhColorTypeCMY, 0.0, 50.0, 100.0))),
              0.0);
}

TEST(VhExtrapolationTrafoTest, MirrorsOfManyChannelsStayApart)
{
    // Twelve channels live on the heap, where copies share their values until written.
    const VhColorType type = VhDeviceColorType(12);
    // A plain sum is affine and depends on every channel, so a mirrored copy that overwrites
    // another one changes the result.
    class Sum : public VhTrafo
    {
    public:
        explicit Sum(VhColorType type) : m_Type(type) {}
        VhColorType GetSrcType() const override { return m_Type; }
        VhVector Apply(const VhVector& in) override
        {
            VhVector out(1);
            out.GetValueRef(0) = in.Sum();
            return out;
        }

    private:
        VhColorType m_Type;
    } sum(type);
    VhVector in(12, type);
    // Channels 0, 3, 6 and 9 are 120 and channel 11 is 110, so five overflow; channel 10 sits on
    // the edge at 100. The sum is 960.
    for (int32_t i = 0; i < 12; ++i)
        in.GetValueRef(i) = i % 3 == 0 ? 120.0 : 10.0 * i;
    const double expected = in.Sum();
    for (int32_t mode : {VhExtrapolationTrafo::ModeChannelMirror,
                         VhExtrapolationTrafo::ModeLinearFromMiddle})
    {
        VhExtrapolationTrafo trafo;
        trafo.SetTrafo(&sum, false);
        trafo.SetMode(mode);
        EXPECT_NEAR(trafo.Apply(in)[0], expected, 1e-9) << "mode " << mode;
    }
}

TEST(VhExtrapolationTrafoTest, RadialModeGrowsFromTheMiddle)
{
    AffineTrafo inner(VhColorTypeCMY, VhColorTypeLab, 3);
    VhExtrapolationTrafo trafo;
    trafo.SetTrafo(&inner, false);
    trafo.SetMode(VhExtrapolationTrafo::ModeRadial);
    // 120 is clamped to 100 (2 h), r = 20; y = T(g) + (20 / 50) (T(g) - T(middle)).
    const VhVector g(3, VhColorTypeCMY, 100.0, 50.0, 50.0);
    const VhVector middle(3, VhColorTypeCMY, 50.0, 50.0, 50.0);
    // In row 0 the value at g is 75.5 and at the middle 50.5. The step of 25 scaled by 0.4 adds
    // 10, giving 85.5.
    VhVector expected = inner.Apply(g);
    VhVector step = inner.Apply(g);
    step.Subtract(inner.Apply(middle));
    step.Scale(0.4);
    expected.Add(step);
    EXPECT_LT(trafo.Apply(VhVector(3, VhColorTypeCMY, 120.0, 50.0, 50.0))
                  .MaxAbsDifference(expected),
              1e-9);
}

TEST(VhExtrapolationTrafoTest, BlackOverflowMovesOverflowIntoBlack)
{
    AffineTrafo inner(VhColorTypeCMY, VhColorTypeCMYK, 4);
    VhExtrapolationTrafo trafo;
    trafo.SetTrafo(&inner, false);
    trafo.SetMode(VhExtrapolationTrafo::ModeBlackOverflow);
    const VhVector within(3, VhColorTypeCMY, 30.0, 60.0, 90.0);
    EXPECT_EQ(trafo.Apply(within).MaxAbsDifference(inner.Apply(within)), 0.0);

    // The overflows are 10, 4 and 20, and the smallest, 4, is what all three inks have in common.
    const VhVector in(3, VhColorTypeCMY, 110.0, 104.0, 120.0);
    const VhVector inside(3, VhColorTypeCMY, 100.0, 100.0, 100.0);
    const VhVector y = inner.Apply(inside);
    // The share is black over smallest ink plus black. Here y is (98, 89, 200, 191), so r = 191 /
    // 280 = 0.682. Black gains 4 r = 2.73 and each ink keeps its own overflow less that amount.
    const double r = y[3] / (std::min({y[0], y[1], y[2]}) + y[3]);
    const VhVector out = trafo.Apply(in);
    EXPECT_NEAR(out[3], y[3] + 4.0 * r, 1e-9);
    EXPECT_NEAR(out[0], y[0] + 10.0 - 4.0 * r, 1e-9);
    EXPECT_NEAR(out[1], y[1] + 4.0 - 4.0 * r, 1e-9);
    EXPECT_NEAR(out[2], y[2] + 20.0 - 4.0 * r, 1e-9);
}

// The inputs 1, 2, 3 lie inside the range, so these errors have to come before any shortcut for
// inside values. Black overflow demands CMY at the source and a black channel at the destination.
TEST(VhExtrapolationTrafoTest, Failures)
{
    VhExtrapolationTrafo bare;
    EXPECT_EQ(bare.GetSrcType(), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { bare.Apply(VhVector(3, VhColorTypeCMY, 1.0, 2.0, 3.0)); }),
              VhArgErr);

    AffineTrafo rgbInner(VhColorTypeRGB, VhColorTypeCMYK, 4);
    VhExtrapolationTrafo rgb;
    rgb.SetTrafo(&rgbInner, false);
    rgb.SetMode(VhExtrapolationTrafo::ModeBlackOverflow);
    EXPECT_EQ(VhErrorCodeOf([&] { rgb.Apply(VhVector(3, VhColorTypeRGB, 1.0, 2.0, 3.0)); }),
              VhWrongDataType);

    AffineTrafo threeOut(VhColorTypeCMY, VhColorTypeCMY, 3);
    VhExtrapolationTrafo noBlack;
    noBlack.SetTrafo(&threeOut, false);
    noBlack.SetMode(VhExtrapolationTrafo::ModeBlackOverflow);
    EXPECT_EQ(VhErrorCodeOf([&] { noBlack.Apply(VhVector(3, VhColorTypeCMY, 1.0, 2.0, 3.0)); }),
              VhWrongDataType);

    VhExtrapolationTrafo unknown;
    unknown.SetTrafo(&threeOut, false);
    unknown.SetMode(6);
    EXPECT_EQ(VhErrorCodeOf([&] { unknown.Apply(VhVector(3, VhColorTypeCMY, 1.0, 2.0, 3.0)); }),
              VhUndefProc);
    // An unknown mode stops only Apply; the types and dimensions of the wrapped transform can
    // still be queried.
    EXPECT_EQ(unknown.GetSrcType(), VhColorTypeCMY);
    EXPECT_EQ(unknown.GetDstDim(0), 3);
}

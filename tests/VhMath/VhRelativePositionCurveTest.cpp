/*
 * Checks VhRelativePositionCurve, which walks from one input colour to another in equal steps and
 * tells how far the transformed colour has moved between the transformed ends. Two small
 * transforms make the answer known beforehand: squaring gives t^2, and a constant gives ends that
 * coincide. The remaining checks pin the arguments that must be refused.
 */
#include "VhRelativePositionCurve.h"

#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>

namespace
{
// Squares every channel: along 0..1 the image moves as t^2.
class Square : public VhTrafo
{
public:
    VhVector Apply(const VhVector& in) override
    {
        VhVector out(in.GetSize(), in.GetType());
        for (int32_t i = 0; i < in.GetSize(); ++i)
            out[i] = in[i] * in[i];
        return out;
    }
};

class RelativePositionCurveConstant : public VhTrafo
{
public:
    VhVector Apply(const VhVector&) override { return VhVector(1, 0, 5.0, 0.0); }
};
} // namespace

TEST(VhRelativePositionCurve, FollowsTheTransformAlongThePath)
{
    Square square;
    const VhVector curve = VhRelativePositionCurve(&square, VhVector(2, 0, 0.0, 0.0),
                                                   VhVector(2, 0, 1.0, 1.0), 11);
    ASSERT_EQ(curve.GetSize(), 11);
    for (int32_t i = 0; i <= 10; ++i)
        EXPECT_NEAR(curve[i], (i / 10.0) * (i / 10.0), 1e-12) << i;
    // Reversed ends run the other way: 1 - (1 - t)^2.
    const VhVector back = VhRelativePositionCurve(&square, VhVector(1, 0, 1.0, 0.0),
                                                  VhVector(1, 0, 0.0, 0.0), 3);
    // At the middle the input 0.5 maps to 0.25. The image has then moved 0.75 from its start at 1,
    // out of a whole way of 1.
    EXPECT_NEAR(back[1], 0.75, 1e-12);
}

TEST(VhRelativePositionCurve, EndsOnOneColourGiveZeroAndBadArgumentsFail)
{
    RelativePositionCurveConstant constant;
    // Both ends map to 5, so the whole way is zero; the curve must be 0 there and not the NaN of 0
    // / 0.
    const VhVector flat =
        VhRelativePositionCurve(&constant, VhVector(1, 0, 0.0, 0.0), VhVector(1, 0, 1.0, 0.0), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(flat[i], 0.0);
    Square square;
    const VhVector a(1, 0, 0.0, 0.0), b(1, 0, 1.0, 0.0);
    // Refused in turn: no transform, fewer than two points, and ends of different sizes.
    EXPECT_EQ(VhErrorCodeOf([&] { VhRelativePositionCurve(nullptr, a, b, 4); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { VhRelativePositionCurve(&square, a, b, 1); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { VhRelativePositionCurve(&square, a, VhVector(2), 4); }),
              VhArgErr);
}

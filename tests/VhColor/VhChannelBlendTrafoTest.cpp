/*
 * Checks two single-channel blend transforms, first by value and then through an 8-bit link built
 * from them. Two helpers reduce the transforms to plain functions of numbers, so one table can run
 * many modes against results worked out by hand. The second test links a squaring and a
 * multiplying transform and compares the output bytes with the real formula, allowing one step of
 * rounding.
 */
#include "VhChannelBlendTrafo.h"

#include "VhError.h"
#include "VhLinkGenericTrafo.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
double Merge(double strength, int32_t mode, double p, double a, double b)
{
    VhMergeChannelTrafo trafo(strength, mode, p);
    return trafo.Apply(VhVector(2, 0, a, b))[0];
}

double Adjust(double strength, int32_t mode, double p, double a)
{
    VhApplyChannelTrafo trafo(strength, mode, p);
    VhVector in(1);
    in[0] = a;
    return trafo.Apply(in)[0];
}
} // namespace

TEST(VhChannelBlendTrafo, ModesGiveTheirValues)
{
    struct Row
    {
        const char* name;
        bool merge;
        double strength;
        int32_t mode;
        double p, a, b, expected;
    };
    // The unsharp rows keep a = 0.5 and a threshold of 0.1. A gap of 0.05 changes nothing, a gap
    // of 0.15 takes off twice its excess of 0.05, and a gap of 0.3 is taken off in full, leaving
    // 0.2.
    const Row rows[] = {
        {"strength 0 ignores even an unknown mode", true, 0.0, 99, 0.0, 0.3, 0.9, 0.3},
        {"apply strength 0 ignores an unknown mode", false, 0.0, 99, 0.0, 0.3, 0.0, 0.3},
        {"divide by 0 gives 1", true, 1.0, 4, 0.0, 0.5, 0.0, 1.0},
        {"dodge past the top gives 1", true, 1.0, 6, 0.0, 0.8, 0.3, 1.0},
        {"pin light low", true, 1.0, 17, 0.0, 0.9, 0.25, 0.5},
        {"pin light high", true, 1.0, 17, 0.0, 0.2, 0.75, 0.5},
        {"unsharp below the threshold", true, 1.0, 22, 0.1, 0.5, 0.55, 0.5},
        {"unsharp in the ramp", true, 1.0, 22, 0.1, 0.5, 0.65, 0.4},
        {"unsharp past twice the threshold", true, 1.0, 22, 0.1, 0.5, 0.8, 0.2},
        {"multiply", true, 1.0, 3, 0.0, 0.5, 0.4, 0.2},
        {"screen", true, 1.0, 5, 0.0, 0.5, 0.5, 0.75},
        {"plus one half is not clamped", true, 1.0, 12, 0.0, 0.5, 0.5, 1.5},
        {"half strength mixes with the base", true, 0.5, 0, 0.0, 0.2, 0.6, 0.4},
        {"power squares", false, 1.0, 3, 2.0, 0.5, 0.0, 0.25},
        {"scale", false, 1.0, 1, 0.5, 0.8, 0.0, 0.4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const double value = row.merge ? Merge(row.strength, row.mode, row.p, row.a, row.b)
                                       : Adjust(row.strength, row.mode, row.p, row.a);
        EXPECT_NEAR(value, row.expected, 1e-12);
    }
    // Mode numbers belong to their class: 4 divides when merging but is rejected here when
    // adjusting. The same kind of number passes in the table at strength 0.
    EXPECT_EQ(VhErrorCodeOf([] { Merge(1.0, 23, 0.0, 0.5, 0.5); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([] { Adjust(1.0, 4, 0.0, 0.5); }), VhArgErr);
}

TEST(VhChannelBlendTrafo, LinksFollowTheOperation)
{
    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    VhApplyChannelTrafo square(1.0, 3, 2.0);
    square.LinkInto(*link);
    for (int32_t v = 0; v < 256; v += 15)
    {
        uint8_t in = uint8_t(v), out = 0;
        link->ApplyBuffer8(1, &in, &out, 0, 0);
        EXPECT_NEAR(out, v * v / 255.0, 1.0) << v;
    }
    VhMergeChannelTrafo multiply(1.0, 3, 0.0);
    // The link still holds the squaring transform, so this call has to replace it before
    // two-channel input is sent through.
    multiply.LinkInto(*link);
    // Steps of 51 are fifths of full scale, so 0 and 255 are both hit; 102 and 153 should give
    // 61.2.
    for (int32_t a = 0; a < 256; a += 51)
        for (int32_t b = 0; b < 256; b += 51)
        {
            const uint8_t in[2] = {uint8_t(a), uint8_t(b)};
            uint8_t out = 0;
            link->ApplyBuffer8(1, in, &out, 0, 0);
            EXPECT_NEAR(out, a * b / 255.0, 1.0) << a << " " << b;
        }
}

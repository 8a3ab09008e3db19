/*
 * Checks a transformation that holds one curve per channel and sends each vector element through
 * the curve with the same index. A shared helper builds two curves from numeric codes, and the
 * tests apply, invert, copy, compose and reset them, or write them to text and read them back.
 * Curves with sampled values are compared with tolerances that fit their sampling or text
 * precision. Failing calls are checked for their error code, and in several cases also for leaving
 * the object as it was.
 */
#include "VhError.h"
#include "VhMath.h"
#include "VhTestSupport.h"
#include "VhTestVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr VhColorType VectorLinearizationTypeRGB = VhMakeColorType('R', 'G', 'B', ' ');

VhVectorLinearization GammaSquareAndSRGB()
{
    VhVectorLinearization lin;
    lin.SetCount(2);
    lin.GetCurve(0).SetCurveCode(2.0);
    lin.GetCurve(1).SetCurveCode(-4);
    return lin;
}
} // namespace

TEST(VhVectorLinearization, AppliesOneCurvePerChannel)
{
    VhVectorLinearization lin = GammaSquareAndSRGB();
    EXPECT_EQ(lin.GetSrcDim(), 2);
    // The reported output size is the number of curves and ignores the argument, while the output
    // type is simply the type passed in.
    EXPECT_EQ(lin.GetDstDim(7), 2);
    EXPECT_EQ(lin.GetSrcType(), 0);
    EXPECT_EQ(lin.GetDstType(VectorLinearizationTypeRGB), VectorLinearizationTypeRGB);
    EXPECT_STREQ(lin.ClassName(), "VhVectorLinearization");
    EXPECT_EQ(lin.CastTo("VhVectorLinearization"), &lin);
    EXPECT_EQ(lin.CastTo("VhTrafo"), &lin);
    EXPECT_EQ(lin.CastTo("VhColorLinearization"), nullptr);
    EXPECT_FALSE(lin.Supports8Bit());

    // Values beyond the curves pass unchanged; the type stays.
    const VhVector out =
        lin.Apply(VhTestVector({0.5, 0.5, 0.9}, VectorLinearizationTypeRGB));
    VhTestExpectVector(out, {0.25, 0.214041140482232, 0.9}, 1e-12);
    EXPECT_EQ(out.GetType(), VectorLinearizationTypeRGB);
    VhTestExpectVector(lin.ApplyInverse(out), {0.5, 0.5, 0.9}, 1e-12);

    // There may be more elements than curves but not fewer: a single element leaves the second
    // curve without input, which is an index error in both directions.
    EXPECT_EQ(VhErrorCodeOf([&] { lin.Apply(VhTestVector({0.5})); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { lin.ApplyInverse(VhTestVector({0.5})); }),
              VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { lin.GetCurve(2); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { lin.GetCurve(-1); }), VhIndexError);

    // The matrix form goes column by column.
    VhMatrix in(2, 2);
    // The values are given row by row, so the columns are (0.5, 0.5) and (1, 0). The row index
    // picks the curve: row 0 is squared and row 1 goes through the sRGB curve.
    in.SetValues(2, 2, 0.5, 1.0, 0.5, 0.0);
    const VhMatrix matrix = lin.ApplyMatrix(in);
    EXPECT_NEAR(matrix(0, 0), 0.25, 1e-15);
    EXPECT_NEAR(matrix(1, 0), 0.214041140482232, 1e-12);
    EXPECT_NEAR(matrix(0, 1), 1.0, 1e-15);
    EXPECT_NEAR(matrix(1, 1), 0.0, 1e-15);
}

TEST(VhVectorLinearization, CountsAndIdentity)
{
    VhVectorLinearization lin;
    EXPECT_EQ(lin.GetCount(), 0);
    // The argument -1 asks about the curves together, and an object without curves counts as an
    // identity. One changed curve among three is enough to turn the answer to false.
    EXPECT_TRUE(lin.IsIdentity(-1));
    lin.SetCount(3);
    EXPECT_TRUE(lin.IsIdentity(-1));
    lin.GetCurve(2).SetCurveCode(1.8);
    EXPECT_FALSE(lin.IsIdentity(-1));

    // Curves dropped and added again come back as identities.
    lin.SetCount(2);
    lin.SetCount(3);
    EXPECT_TRUE(lin.IsIdentity(-1));
    lin.SetCount(0);
    EXPECT_EQ(lin.GetCount(), 0);

    VhVectorLinearization reset = GammaSquareAndSRGB();
    // Reset turns the curves into identities and puts the parameter back to "1", but it keeps the
    // number of curves.
    reset.SetParam(1, "0");
    reset.Reset();
    EXPECT_TRUE(reset.IsIdentity(-1));
    EXPECT_EQ(reset.GetCount(), 2);
    EXPECT_EQ(reset.GetParam(1), "1");
}

TEST(VhVectorLinearization, PerChannelParameter)
{
    VhVectorLinearization fresh;
    EXPECT_EQ(fresh.GetParam(1), "1");

    // A value set before any read overwrites the default.
    VhVectorLinearization set;
    set.SetParam(1, "0");
    EXPECT_EQ(set.GetParam(1), "0");
}

TEST(VhVectorLinearization, CopiesAreIndependent)
{
    VhVectorLinearization original = GammaSquareAndSRGB();
    VhVectorLinearization copy(original);
    // Changing a curve of the copy must not reach the original, which still has its gamma curve.
    copy.GetCurve(0).SetIdentity();
    EXPECT_TRUE(copy.GetCurve(0).IsIdentity(-1));
    EXPECT_TRUE(original.GetCurve(0).IsGamma());

    VhVectorLinearization assigned;
    assigned = original;
    EXPECT_EQ(assigned.GetCount(), 2);
    // A curve given by a negative code shows that code as the size of its value vector. Inverting
    // changes -4 to -5 in the assigned object, while the original still shows -4.
    assigned.Invert();
    EXPECT_EQ(assigned.GetCurve(1).GetValues().GetSize(), -5);
    EXPECT_EQ(original.GetCurve(1).GetValues().GetSize(), -4);
}

TEST(VhVectorLinearization, InvertIsAllOrNothing)
{
    VhVectorLinearization lin = GammaSquareAndSRGB();
    lin.Invert();
    // A gamma is inverted by taking its reciprocal, so 2 becomes 0.5.
    EXPECT_NEAR(lin.GetCurve(0).GetValues().GetValue(0), 0.5, 1e-15);
    EXPECT_EQ(lin.GetCurve(1).GetValues().GetSize(), -5);

    lin.SetCount(3);
    // This third curve cannot be inverted, so the whole call has to fail. Curve 0 must still hold
    // 0.5 afterwards; had it been inverted before the failure was noticed, it would be back at 2.
    lin.GetCurve(2).SetCurveCode(-1);
    EXPECT_EQ(VhErrorCodeOf([&] { lin.Invert(); }), VhArgErr);
    EXPECT_NEAR(lin.GetCurve(0).GetValues().GetValue(0), 0.5, 1e-15);
}

TEST(VhVectorLinearization, TextReadsBack)
{
    VhVectorLinearization lin;
    lin.SetCount(3);
    lin.GetCurve(0).SetValues(VhTestVector({0.0, 0.1, 0.4, 0.9, 1.0}));
    lin.GetCurve(1).SetValues(VhTestVector({0.0, 0.25, 0.5, 0.75, 1.0}));
    lin.GetCurve(2).SetValues(VhTestVector({1.0, 0.8, 0.5, 0.125, 0.0}));
    const VhString text = lin.ToText(" %9.6f");
    EXPECT_EQ(text.CStr()[0], '3');
    // The count and one separator take 2 characters. Each of the 3 * 5 values takes 10, one blank
    // and a field 9 wide, which makes 152 in total.
    EXPECT_EQ(text.Length(), 2 + 3 * 5 * 10);

    VhVectorLinearization read;
    read.FromText(text);
    ASSERT_EQ(read.GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // The text is read in single precision.
        const VhVector expected = lin.GetCurve(i).GetValues();
        const VhVector actual = read.GetCurve(i).GetValues();
        ASSERT_EQ(actual.GetSize(), expected.GetSize());
        // Rounding a value between 0 and 1 to single precision moves it by at most about 3e-8,
        // which is below this bound and too small to change the six decimals compared next.
        EXPECT_LT(actual.MaxAbsDifference(expected), 1e-7);
    }
    EXPECT_EQ(read.ToText(" %9.6f"), text);
}

TEST(VhVectorLinearization, TextPieces)
{
    struct Row
    {
        const char* name;
        const char* text;
        int32_t code;
        int32_t count;
    };
    // A count of -1 marks text that must be refused, in which case the two curves from before the
    // call have to survive. Empty text is valid and removes the curves. A count may also stand
    // without enough values, as in "9 0.5", which still gives nine curves.
    const Row rows[] = {
        {"two pieces", "2  0.1 0.9 0.2 0.8", 0, 2},
        {"empty", "", 0, 0},
        {"count 0", "0 0.5 0.5", VhArgErr, -1},
        {"blank first", " 1 0.5", VhArgErr, -1},
        {"count only", "1", 0, 1},
        {"more curves than characters", "9 0.5", 0, 9},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVectorLinearization lin = GammaSquareAndSRGB();
        EXPECT_EQ(VhErrorCodeOf([&] { lin.FromText(row.text); }), row.code);
        EXPECT_EQ(lin.GetCount(), row.count < 0 ? 2 : row.count);
    }

    VhVectorLinearization two;
    two.FromText("2  0.1 0.9 0.2 0.8");
    // The four numbers are split evenly, two for each curve. The expected values are float
    // literals because the comparison is exact and a double 0.1 differs from the 0.1 read in
    // single precision.
    EXPECT_TRUE(VhVectorsEqual(two.GetCurve(0).GetValues(), VhTestVector({0.1f, 0.9f})));
    EXPECT_TRUE(VhVectorsEqual(two.GetCurve(1).GetValues(), VhTestVector({0.2f, 0.8f})));
}

TEST(VhVectorLinearization, AppendLinearization)
{
    VhVectorLinearization inner;
    inner.SetCount(2);
    inner.GetCurve(0).SetValues(VhTestVector({0.0, 0.5, 1.0}));
    inner.GetCurve(1).SetCurveCode(2.0);
    VhVectorLinearization outer = GammaSquareAndSRGB();
    // The added third curve is an identity. The composition still ends up with the two curves of
    // the inner object.
    outer.SetCount(3);

    VhVectorLinearization composed = inner;
    composed.AppendLinearization(outer);
    EXPECT_EQ(composed.GetCount(), 2);
    for (double x : {0.0, 0.3, 0.5, 0.8, 1.0})
    {
        SCOPED_TRACE(x);
        // The outer object has three curves and so needs three elements, whereas the composed one
        // has two curves and gets along with two.
        const VhVector expected = outer.Apply(inner.Apply(VhTestVector({x, x, x})));
        const VhVector actual = composed.Apply(VhTestVector({x, x}));
        // The sampled inner curve keeps its three samples, each taken through the outer curve.
        if (x == 0.0 || x == 0.5 || x == 1.0)
        {
            EXPECT_NEAR(actual.GetValue(0), expected.GetValue(0), 1e-15);
        }
        // The inner gamma is sampled at 256 points before the outer curve goes over it.
        EXPECT_NEAR(actual.GetValue(1), expected.GetValue(1), 2e-4);
    }
    // The samples of the composed curve are 0, 0.25 and 1. An input of 0.25 lies halfway between
    // the first two and gives 0.125, not the 0.0625 of the exact composition, which is why the
    // loop compares this channel only at the samples.
    EXPECT_NEAR(composed.Apply(VhTestVector({0.25, 0.0})).GetValue(0), 0.125, 1e-15);

    VhVectorLinearization self = inner;
    // Appending an object to itself has to work although its curves are read while they are being
    // replaced. Squaring twice takes 0.5 to 0.25 and then to 0.0625.
    self.AppendLinearization(self);
    EXPECT_NEAR(self.Apply(VhTestVector({0.5, 0.5})).GetValue(1), 0.0625, 1e-4);

    VhVectorLinearization shorter;
    // The appended object must have a curve for each one already present, and one curve for two is
    // an index error.
    shorter.SetCount(1);
    EXPECT_EQ(VhErrorCodeOf([&] { composed.AppendLinearization(shorter); }), VhIndexError);
}

/*
 * Checks a transform that applies a formula to the channels of a vector, or to a matrix column by
 * column. The channels are bound to x0, x1 and so on before the formula runs and are read back
 * afterwards, while the colour type of the input is kept. A formula written with xi runs once per
 * channel, and one that contains a bracket works on the whole vector as the matrix x. Further
 * values come in through SetYValues and SetVariable.
 */
#include "VhEvaluateTrafo.h"

#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr VhColorType kLab = VhMakeColorType('L', 'a', 'b', ' ');

VhVector Values(std::vector<double> v, VhColorType type = kLab)
{
    return VhVector(static_cast<int32_t>(v.size()), type, v.data());
}
} // namespace

TEST(VhEvaluateTrafoTest, Formulas)
{
    struct Row
    {
        const char* name;
        const char* formula;
        std::vector<double> in;
        std::vector<double> expected;
    };
    // Statements see the values already changed by earlier ones. In "compression on lines" the
    // first channel becomes 60 + 0.25 * 40 = 70. Names end at x9, so with eleven channels the last
    // passes through unchanged.
    const std::vector<Row> rows = {
        {"chroma dropped", "x1=0;x2=0;", {50, 20, -30}, {50, 0, 0}},
        {"compression on lines",
         "x0=60+0.25*x0\nx1=0.75*x1\nx2=0.75*x2",
         {40, 20, -40},
         {70, 15, -30}},
        {"unassigned channels stay", "x2=x0", {1, 2, 3}, {1, 2, 1}},
        {"per channel", "xi=2*xi", {1, 2, 3}, {2, 4, 6}},
        {"channel ten has no name",
         "x9=-x9",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, -9, 10}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhEvaluateTrafo trafo(row.formula);
        const VhVector out = trafo.Apply(Values(row.in));
        ASSERT_EQ(out.GetSize(), static_cast<int32_t>(row.expected.size()));
        const std::vector<double>& expected = row.expected;
        for (int32_t k = 0; k < out.GetSize(); ++k)
            EXPECT_NEAR(out.GetValue(k), expected[k], 1e-12) << "channel " << k;
        EXPECT_EQ(out.GetType(), kLab);
    }
}

TEST(VhEvaluateTrafoTest, YValuesAndVariables)
{
    VhEvaluateTrafo perChannel("xi=xi+yi");
    perChannel.SetYValues(Values({10, 20}, 0));
    // The third channel has no y value of its own: "yi" keeps the one bound before.
    const VhVector out = perChannel.Apply(Values({1, 2, 3}));
    // With xi and yi bound per channel the sums are 1 + 10, 2 + 20 and 3 + 20.
    EXPECT_DOUBLE_EQ(out.GetValue(0), 11);
    EXPECT_DOUBLE_EQ(out.GetValue(1), 22);
    EXPECT_DOUBLE_EQ(out.GetValue(2), 23);

    VhEvaluateTrafo scaled("x0=x0+y1*k");
    scaled.SetYValues(Values({10, 20}, 0));
    scaled.SetVariable("k", 2.0);
    const VhVector whole = scaled.Apply(Values({1, 2, 3}));
    // y1 is the second y value, so the result is 1 + 20 * 2 = 41; x1 is not assigned and stays 2.
    EXPECT_DOUBLE_EQ(whole.GetValue(0), 41);
    EXPECT_DOUBLE_EQ(whole.GetValue(1), 2);
    EXPECT_DOUBLE_EQ(scaled.GetVariable("k"), 2.0);
    EXPECT_TRUE(scaled.UsesVariable("k"));
    EXPECT_TRUE(scaled.UsesVariable("y1"));
    // Just the names in the formula count: the input has a channel x1, but the text does not
    // mention it.
    EXPECT_FALSE(scaled.UsesVariable("x1"));
}

TEST(VhEvaluateTrafoTest, MatrixFormula)
{
    // The product takes x as a column of three values and doubles the first.
    VhEvaluateTrafo trafo("x=[2 0 0; 0 1 0; 0 0 1]*x");
    const VhVector out = trafo.Apply(Values({1, 2, 3}));
    ASSERT_EQ(out.GetSize(), 3);
    EXPECT_DOUBLE_EQ(out.GetValue(0), 2);
    EXPECT_DOUBLE_EQ(out.GetValue(1), 2);
    EXPECT_DOUBLE_EQ(out.GetValue(2), 3);
    EXPECT_EQ(out.GetType(), kLab);
    trafo.SetVariable("s", 4.0);
    // A number set as variable also comes back as a number when the formula works on matrices.
    EXPECT_DOUBLE_EQ(trafo.GetVariable("s"), 4.0);
}

TEST(VhEvaluateTrafoTest, MatrixFormAndErrors)
{
    VhEvaluateTrafo counter("n=n+1;x0=n");
    // The formula reads n before it assigns it, so n needs a starting value.
    counter.SetVariable("n", 0.0);
    VhMatrix in(3, 3, kLab);
    const VhMatrix out = counter.ApplyMatrix(in);
    // Equal columns are not reused: each one runs the formula.
    EXPECT_DOUBLE_EQ(out.Get(0, 0), 1);
    // n is kept from one column to the next, so the third column sees 3.
    EXPECT_DOUBLE_EQ(out.Get(0, 2), 3);
    EXPECT_EQ(out.GetType(), kLab);
    const VhMatrix none = counter.ApplyMatrix(VhMatrix(3, 0, kLab));
    // Without columns the formula has nothing to run on, yet the result keeps its type.
    EXPECT_EQ(none.GetCols(), 0);
    EXPECT_EQ(none.GetType(), kLab);

    // The tokeniser already refuses the text when the constructor looks for a "[".
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      // The object is created inside the lambda because the error already comes
                      // from its constructor.
                      VhEvaluateTrafo("x0=x0$2").Apply(Values({1, 2, 3}));
                  }),
              VhFormatErr);
}

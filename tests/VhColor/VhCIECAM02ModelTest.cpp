/*
 * Checks the CIECAM02 appearance model in both directions, from XYZ to JCh and back. The constants
 * the model derives from white and viewing conditions are tested first, then whole colours against
 * a worked example and against fixture rows computed with LittleCMS, and last the edges of the
 * domain and the cone matrices. Viewing conditions travel as a plain vector whose order is LA, Yb,
 * F, c, Nc, and a shorter vector is filled up with defaults.
 */
#include "VhCIECAM02Model.h"

#include "VhCIEFixtureTools.h"
#include "VhStandardColors.h"
#include "VhTestColor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
VhVector Conditions(double la, double yb, double f, double c, double nc)
{
    VhVector v;
    // The parameters come in the order the model reads them, with LA first and Nc last; swapping
    // two would still compile, since they are all doubles.
    v.SetValues(5, la, yb, f, c, nc);
    return v;
}

double HueDifference(double a, double b)
{
    // Hue is an angle, so 359 and 1 are 2 degrees apart: the plain difference 358 is over 180 and
    // becomes 360 - 358. Both hues must lie within one turn.
    const double d = std::fabs(a - b);
    return d > 180.0 ? 360.0 - d : d;
}
} // namespace

TEST(VhCIECAM02ModelTest, DefaultConditionConstants)
{
    const VhCIECAM02Model model(VhD50XYZ(), VhVector());
    EXPECT_EQ(model.GetLA(), 4.0);
    EXPECT_EQ(model.GetYb(), 20.0);
    EXPECT_EQ(model.GetF(), 1.0);
    EXPECT_EQ(model.GetC(), 0.69);
    EXPECT_EQ(model.GetNc(), 1.0);
    EXPECT_DOUBLE_EQ(model.GetN(), 0.2);
    // These follow from LA 4, Yb 20 and a white of Y 100: n = 20 / 100 = 0.2, z = 1.48 + sqrt(0.2)
    // = 1.92721, and D = 1 - exp(-46 / 92) / 3.6 = 0.83152.
    EXPECT_NEAR(model.GetZ(), 1.9272135954999579, 1e-15);
    EXPECT_NEAR(model.GetFL(), 0.27146, 5e-6);
    EXPECT_NEAR(model.GetNbb(), 1.000304, 5e-7);
    EXPECT_EQ(model.GetNcb(), model.GetNbb());
    EXPECT_NEAR(model.GetD(), 0.83152, 5e-6);
    EXPECT_NEAR(model.GetAw(), 25.465, 5e-4);

    // With D below 1 the adapted white keeps a little chroma.
    VhVector jch;
    model.FromXYZ(jch, VhD50XYZ());
    EXPECT_EQ(jch.GetType(), VhColorTypeJCh);
    EXPECT_NEAR(jch.GetValue(0), 100.0, 1e-9);
    EXPECT_NEAR(jch.GetValue(1), 2.32, 0.005);
    EXPECT_NEAR(jch.GetValue(2), 112.5, 0.05);
}

TEST(VhCIECAM02ModelTest, ViewingConditionsFillUpWithDefaults)
{
    struct Row
    {
        const char* name;
        VhVector conditions;
        double F;
        double c;
        double Nc;
    };
    // The vectors hold 0, 2, 4 or 5 values, and each missing one takes its default. With four
    // values Nc is the one left over and stays 1.0, even though F and c are not the average ones.
    const Row rows[] = {
        {"empty", VhVector(), 1.0, 0.69, 1.0},
        {"LA and Yb only", VhVector(2, 0, 4.0, 20.0), 1.0, 0.69, 1.0},
        {"F and c given", VhVector(4, 0, 4.0, 20.0, 0.9, 0.59), 0.9, 0.59, 1.0},
        {"dim", Conditions(4, 20, 0.9, 0.59, 0.95), 0.9, 0.59, 0.95},
        {"dark", Conditions(4, 20, 0.8, 0.525, 0.8), 0.8, 0.525, 0.8},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhCIECAM02Model model(VhD50XYZ(), row.conditions);
        EXPECT_EQ(model.GetLA(), 4.0);
        EXPECT_EQ(model.GetYb(), 20.0);
        EXPECT_EQ(model.GetF(), row.F);
        EXPECT_EQ(model.GetC(), row.c);
        EXPECT_EQ(model.GetNc(), row.Nc);
        // D follows F without clipping.
        EXPECT_NEAR(model.GetD(), row.F * (1.0 - std::exp(-46.0 / 92.0) / 3.6), 1e-15);
    }
}

TEST(VhCIECAM02ModelTest, CIE159WorkedExample)
{
    struct Row
    {
        const char* name;
        double LA;
        double J;
        double C;
        double h;
        double tolerance;
    };
    // CIE 159:2004 worked example: white (98.88, 90, 32.03), Yb 18, average surround.
    const Row rows[] = {
        {"LA 200", 200.0, 48.0314, 38.7789, 191.0452, 1e-4},
        {"LA 20", 20.0, 47.6856, 36.0527, 185.3445, 1e-4},
    };
    // This white has Y 90 and not 100, so the model must divide by the white's own Y: n = 18 / 90
    // = 0.2.
    const VhVector white = VhTestXYZ(98.88, 90.0, 32.03);
    const VhVector sample = VhTestXYZ(19.31, 23.93, 10.14);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector full = Conditions(row.LA, 18.0, 1.0, 0.69, 1.0);
        VhVector jch;
        VhXYZToJCh(jch, sample, white, full);
        EXPECT_NEAR(jch.GetValue(0), row.J, row.tolerance);
        EXPECT_NEAR(jch.GetValue(1), row.C, row.tolerance);
        EXPECT_NEAR(jch.GetValue(2), row.h, row.tolerance);
        VhVector xyz;
        VhJChToXYZ(xyz, jch, white, full);
        EXPECT_EQ(xyz.GetType(), VhColorTypeXYZ);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(xyz.GetValue(i), sample.GetValue(i), 5e-5 * sample.GetValue(i));
    }
}

TEST(VhCIECAM02ModelTest, ForwardAgreesWithLittleCMS)
{
    const auto rows = VhReadCIEFixture("cam");
    // The reader returns no rows when the file does not open, and the loop would then pass without
    // testing anything.
    ASSERT_GT(rows.size(), 400u);
    for (const auto& row : rows)
    {
        ASSERT_EQ(row.size(), 11u);
        // Columns 0 to 4 are the viewing conditions, 5 to 7 the XYZ sample and 8 to 10 the
        // expected J, C and h.
        const VhVector full = Conditions(row[0], row[1], row[2], row[3], row[4]);
        VhVector jch;
        VhXYZToJCh(jch, VhTestXYZ(row[5], row[6], row[7]), VhD50XYZ(), full);
        SCOPED_TRACE(::testing::Message() << "LA " << row[0] << " F " << row[2] << " XYZ " << row[5]
                                          << " " << row[6] << " " << row[7]);
        EXPECT_NEAR(jch.GetValue(0), row[8], 1e-6);
        EXPECT_NEAR(jch.GetValue(1), row[9], 1e-6);
        EXPECT_NEAR(HueDifference(jch.GetValue(2), row[10]), 0.0, 1e-6);
    }
}

TEST(VhCIECAM02ModelTest, InverseRoundTrips)
{
    // The five-decimal coefficients of the inverse limit the agreement to a few 1e-5.
    const auto rows = VhReadCIEFixture("cam");
    for (const auto& row : rows)
    {
        const VhVector full = Conditions(row[0], row[1], row[2], row[3], row[4]);
        const VhVector xyz = VhTestXYZ(row[5], row[6], row[7]);
        VhVector jch;
        VhVector back;
        VhXYZToJCh(jch, xyz, VhD50XYZ(), full);
        VhJChToXYZ(back, jch, VhD50XYZ(), full);
        SCOPED_TRACE(::testing::Message() << "XYZ " << row[5] << " " << row[6] << " " << row[7]);
        // The bound grows with the colour: for the D50 white, with a norm near 161.6, it is about
        // 0.008. As the comparison is strict, a black row with norm 0 could not pass.
        EXPECT_LT(back.Distance(xyz), 5e-5 * xyz.Norm());
    }
}

TEST(VhCIECAM02ModelTest, EdgesOfTheDomain)
{
    const VhCIECAM02Model model(VhD50XYZ(), VhVector());
    VhVector jch;
    model.FromXYZ(jch, VhTestXYZ(0, 0, 0));
    EXPECT_NEAR(jch.GetValue(0), 0.0, 1e-12);
    EXPECT_NEAR(jch.GetValue(1), 0.0, 1e-12);

    // Negative cone responses follow the straight line; A < 0 gives a negative J, not NaN.
    model.FromXYZ(jch, VhTestXYZ(-5, -5, -5));
    EXPECT_LT(jch.GetValue(0), 0.0);
    EXPECT_TRUE(std::isfinite(jch.GetValue(1)));
    // On the straight line the value is 4 * 0.27146 * -10 / 27.13 + 0.1, about -0.300. The 0.1 is
    // the offset that an input of 0 gets.
    EXPECT_NEAR(model.Compress(-10.0), 4.0 * model.GetFL() * -10.0 / 27.13 + 0.1, 1e-15);
    // The inverse of such a colour is defined, though not exact: the forward model folds the
    // sign of a negative chroma term.
    VhVector back;
    model.ToXYZ(back, jch);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(back.GetValue(i)));

    // No chroma: a = b = 0 whatever the hue.
    for (double hue : {0.0, 45.0, 90.0, 200.0})
    {
        model.ToXYZ(back, VhVector(3, VhColorTypeJCh, 50.0, 0.0, hue));
        VhVector again;
        model.FromXYZ(again, back);
        // Lightness must come back closely, while the bound on chroma is wide, as a small error in
        // the cone responses shows up enlarged there.
        EXPECT_NEAR(again.GetValue(0), 50.0, 1e-3);
        EXPECT_LT(again.GetValue(1), 2.0);
    }
}

TEST(VhCIECAM02ModelTest, ConeMatrices)
{
    // Multiplying by (1, 1, 1) gives the sum of each matrix row, so those rows test the sums. The
    // D65 matrix is tested with its white at Y 100 instead, hence the expected 100, and the
    // tolerances follow the number of decimals in the coefficients.
    struct Row
    {
        const char* name;
        const VhMatrix& matrix;
        VhVector white;
        double expected;
        double tolerance;
    };
    // Each matrix is normalised so that its white gives equal responses.
    const Row rows[] = {
        {"CAT02", VhCAT02Matrix(), VhTestXYZ(1, 1, 1), 1.0, 1e-12},
        {"Bradford", VhBradfordMatrix(), VhTestXYZ(1, 1, 1), 1.0, 2e-4},
        {"HPE equal energy", VhHPEMatrix(), VhTestXYZ(1, 1, 1), 1.0, 1e-12},
        {"HPE D65", VhHPED65Matrix(), VhD65XYZ(), 100.0, 0.05},
        {"HPE from CAT02", VhHPEFromCAT02Matrix(), VhTestXYZ(1, 1, 1), 1.0, 2e-5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector response = VhMultiplyMatrixVector(row.matrix, row.white);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(response.GetValue(i), row.expected, row.tolerance);
    }
    // Inverses must match their matrices to 1e-12, so they have to be computed and not typed in
    // with a few decimals.
    EXPECT_TRUE(VhMultiplyMatrices(VhCAT02Matrix(), VhCAT02InverseMatrix()).IsIdentity(1e-12));
    EXPECT_TRUE(
        VhMultiplyMatrices(VhHPEFromCAT02Matrix(), VhCAT02FromHPEMatrix()).IsIdentity(1e-12));
    // Hunt-Pointer-Estevez (four decimals here) after the inverse of CAT02.
    const VhMatrix product = VhMultiplyMatrices(VhHPEMatrix(), VhCAT02InverseMatrix());
    EXPECT_TRUE(VhSubtractMatrices(product, VhHPEFromCAT02Matrix()).IsZero(3e-4));
}

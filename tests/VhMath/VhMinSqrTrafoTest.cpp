/*
 * Tests least-squares fitting of a matrix that maps expanded inputs to outputs. An expansion
 * object first turns each sample column into terms, such as the monomials up to some degree, and
 * the fit then finds one coefficient row per output. The expansion is tested alone, then the
 * plain, weighted and robust fits, and finally the choice of the degree. Samples and targets are
 * stored with one column per sample throughout. Reference coefficients come from a data file, or
 * are known because the targets were computed from them.
 */
#include "VhMinSqrTrafo.h"

#include "VhError.h"
#include "VhHyperSquareTrafo.h"
#include "VhSrc2ParamTrafo.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Reads numbers separated by white space, one matrix row after the other; line ends in the file
// carry no meaning.
VhMatrix ReadRows(std::istream& in, int32_t rows, int32_t cols)
{
    VhMatrix m(rows, cols);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            in >> m(r, c);
    return m;
}

// One block of the data file. Samples are inputs x samples, targets and weights outputs x samples,
// and coefficients outputs x terms, so each output has its own weight for each sample.
struct PolynomialCase
{
    int32_t inputs = 0;
    int32_t degree = 0;
    VhMatrix samples, exact, exactCoefficients, noisy, weights, weightedCoefficients;
};

// tests/data/minsqr/polynomial_fits.txt, fitted by numpy lstsq.
std::vector<PolynomialCase> ReadPolynomialCases()
{
    std::vector<PolynomialCase> cases;
    std::ifstream in(VH_TEST_DATA_DIR "/minsqr/polynomial_fits.txt");
    std::string word;
    while (in >> word)
    {
        // A comment needs white space after the #, as only the single word # is recognised. The
        // rest of that line is read into word and dropped.
        if (word == "#")
        {
            std::getline(in, word);
            continue;
        }
        PolynomialCase c;
        int32_t samples = 0;
        int32_t outputs = 0;
        in >> c.inputs >> c.degree >> samples >> outputs;
        // The number of terms is not stored in the file. Expanding a dummy vector yields it, for
        // example 10 for 3 inputs at degree 2, and the coefficient blocks below cannot be read in
        // step without it.
        VhPolynomSrc2ParamTrafo terms(c.degree, 0);
        const int32_t count = terms.Apply(VhVector(c.inputs)).GetSize();
        c.samples = ReadRows(in, c.inputs, samples);
        c.exact = ReadRows(in, outputs, samples);
        c.exactCoefficients = ReadRows(in, outputs, count);
        c.noisy = ReadRows(in, outputs, samples);
        c.weights = ReadRows(in, outputs, samples);
        c.weightedCoefficients = ReadRows(in, outputs, count);
        cases.push_back(c);
    }
    return cases;
}

// Multiplying before dividing keeps each intermediate value a whole number: for (5, 2) the steps
// are 1 * 4 / 1 = 4 and 4 * 5 / 2 = 10. The result can therefore be compared exactly with an
// integer.
double Binomial(int32_t n, int32_t k)
{
    double result = 1.0;
    for (int32_t i = 1; i <= k; ++i)
        result = result * (n - k + i) / i;
    return result;
}

// ASSERT returns from the enclosing function, so this must be void, and after a shape mismatch the
// calling test carries on.
void ExpectMatricesNear(const VhMatrix& a, const VhMatrix& b, double tolerance)
{
    ASSERT_EQ(a.GetRows(), b.GetRows());
    ASSERT_EQ(a.GetCols(), b.GetCols());
    for (int32_t r = 0; r < a.GetRows(); ++r)
        for (int32_t c = 0; c < a.GetCols(); ++c)
            EXPECT_NEAR(a(r, c), b(r, c), tolerance) << "(" << r << ", " << c << ")";
}

// Returns a raw pointer that callers place in a VhObjectPtr. The expansion is passed on with true,
// and nothing here keeps or deletes it afterwards.
VhMinSqrTrafo* Polynomial(int32_t degree, int32_t options)
{
    auto* fit = new VhMinSqrTrafo();
    fit->SetParamTrafo(new VhPolynomSrc2ParamTrafo(degree, options), true);
    return fit;
}

// n random samples of `inputs` channels in 0..1.
VhMatrix RandomSamples(int32_t inputs, int32_t n, uint32_t seed)
{
    // The fixed seed makes runs repeatable, but the standard leaves the algorithm of
    // uniform_real_distribution open. Tests must not depend on particular values, only on the
    // range.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    VhMatrix m(inputs, n);
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < inputs; ++i)
            m(i, j) = value(random);
    return m;
}
} // namespace

TEST(VhSrc2ParamTrafoTest, PolynomialTermsInOrder)
{
    VhPolynomSrc2ParamTrafo quadratic(2, 0);
    const VhVector terms = quadratic.Apply(VhVector(3, 0, 2.0, 3.0, 5.0));
    // For inputs 2, 3, 5 the order is the constant, the inputs themselves, then the products with
    // the first factor leading: 2*2, 2*3, 2*5, 3*3, 3*5, 5*5. Coefficient columns follow this
    // order.
    const double expected[] = {1, 2, 3, 5, 4, 6, 10, 9, 15, 25};
    ASSERT_EQ(terms.GetSize(), 10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(terms[i], expected[i]) << "term " << i;

    for (int32_t n = 1; n <= 5; ++n)
        for (int32_t d = 0; d <= 5; ++d)
        {
            VhPolynomSrc2ParamTrafo expansion(d, 0);
            // n inputs up to degree d give C(n + d, d) terms, for example C(5, 2) = 10 for 3
            // inputs at degree 2.
            EXPECT_EQ(expansion.Apply(VhVector(n)).GetSize(), Binomial(n + d, d))
                << n << " inputs, degree " << d;
        }
    VhPolynomSrc2ParamTrafo constant(0, 0);
    EXPECT_EQ(constant.Apply(VhVector(3, 0, 7.0, 8.0, 9.0))[0], 1.0);

    // The linear expansion passes its input through and adds no constant term, so a fit with it
    // has no offset.
    VhLinearSrc2ParamTrafo linear;
    const VhVector same = linear.Apply(VhVector(3, 0, 7.0, 8.0, 9.0));
    EXPECT_EQ(same.GetSize(), 3);
    EXPECT_EQ(same[2], 9.0);
}

TEST(VhSrc2ParamTrafoTest, PrepareTakesRangeAndSizes)
{
    VhMatrix samples(2, 3, VhMakeColorType('R', 'G', 'B', ' '));
    samples.SetValues(2, 3, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0);
    VhPolynomSrc2ParamTrafo terms(2, VhPolynomSrc2ParamTrafo::ScaleToRange);
    terms.Prepare(samples);
    // There is one range for all channels together, not one for each: 10 comes from the first row
    // and 60 from the second.
    EXPECT_EQ(terms.GetRange().dataMin, 10.0);
    EXPECT_EQ(terms.GetRange().dataMax, 60.0);
    EXPECT_EQ(terms.GetRange().sampleCount, 3);
    EXPECT_EQ(terms.GetSrcDim(), 2);
    EXPECT_EQ(terms.GetDstDim(0), 6);
    EXPECT_EQ(terms.GetSrcType(), samples.GetType());
    // Scaling is (x - 10) / 50, so 35 becomes 0.5 and 60 becomes 1. Term 0 is the constant, which
    // is why the inputs start at index 1.
    const VhVector scaled = terms.Apply(VhVector(2, 0, 35.0, 60.0));
    EXPECT_DOUBLE_EQ(scaled[1], 0.5);
    EXPECT_DOUBLE_EQ(scaled[2], 1.0);

    // All-equal samples have no range: every expansion fails, scaled or not.
    VhMatrix flat(2, 4);
    flat.Fill(0.5);
    for (int32_t options : {0, 1})
    {
        VhPolynomSrc2ParamTrafo expansion(1, options);
        EXPECT_EQ(VhErrorCodeOf([&] { expansion.Prepare(flat); }), VhArgErr) << options;
        // The samples' own maximum is 0.5, so reading 1.0 shows that the rejected range was not
        // taken over.
        EXPECT_EQ(expansion.GetRange().dataMax, 1.0);
    }
}

TEST(VhMinSqrTrafoTest, ExactPolynomialsGiveTheirCoefficients)
{
    const std::vector<PolynomialCase> cases = ReadPolynomialCases();
    // Stops the test when the data file is missing or incomplete; the loop would otherwise pass
    // with fewer cases or none.
    ASSERT_EQ(cases.size(), 12u);
    for (const PolynomialCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.inputs << " inputs, degree " << c.degree);
        VhObjectPtr<VhMinSqrTrafo> fit(Polynomial(c.degree, 0), true);
        // An empty weight matrix selects the unweighted fit.
        fit->Fit(c.samples, c.exact, VhMatrix(), nullptr);
        ExpectMatricesNear(fit->GetCoefficients(), c.exactCoefficients, 1e-9);

        // Unit weights are the unweighted fit; other weights equal lstsq of the scaled rows.
        VhMatrix ones(c.weights.GetRows(), c.weights.GetCols());
        ones.Fill(1.0);
        VhObjectPtr<VhMinSqrTrafo> unit(Polynomial(c.degree, 0), true);
        unit->Fit(c.samples, c.noisy, ones, nullptr);
        VhObjectPtr<VhMinSqrTrafo> plain(Polynomial(c.degree, 0), true);
        plain->Fit(c.samples, c.noisy, VhMatrix(), nullptr);
        ExpectMatricesNear(unit->GetCoefficients(), plain->GetCoefficients(), 1e-9);
        VhObjectPtr<VhMinSqrTrafo> weighted(Polynomial(c.degree, 0), true);
        weighted->Fit(c.samples, c.noisy, c.weights, nullptr);
        ExpectMatricesNear(weighted->GetCoefficients(), c.weightedCoefficients, 1e-9);
    }
}

TEST(VhMinSqrTrafoTest, RobustFitDownweightsTheWorstTenth)
{
    // A plane in two inputs with every tenth sample thrown far off.
    const VhMatrix samples = RandomSamples(2, 200, 3);
    VhMatrix targets(1, 200);
    // 20 of the 200 targets are raised by 40. Plain least squares would spread that over the
    // samples and shift the constant by about 20 * 40 / 200 = 4, far outside the 0.01 allowed
    // below.
    for (int32_t j = 0; j < 200; ++j)
        targets(0, j) = 1.0 + 2.0 * samples(0, j) - 3.0 * samples(1, j) + (j % 10 == 7 ? 40.0 : 0.0);
    VhObjectPtr<VhMinSqrTrafo> fit(Polynomial(1, 0), true);
    fit->FitRobust(samples, targets, 0.9);
    const VhMatrix c = fit->GetCoefficients();
    EXPECT_NEAR(c(0, 0), 1.0, 0.01);
    EXPECT_NEAR(c(0, 1), 2.0, 0.01);
    EXPECT_NEAR(c(0, 2), -3.0, 0.01);

    // Twice the mean error as the threshold catches them as well.
    VhObjectPtr<VhMinSqrTrafo> mean(Polynomial(1, 0), true);
    // Measured from such a plain fit, absolute errors are near 36 for the outliers and 4 for the
    // rest. The mean is about 7.2, and twice that, 14.4, separates the two groups.
    mean->FitRobust(samples, targets, 0.0);
    EXPECT_NEAR(mean->GetCoefficients()(0, 1), 2.0, 0.01);
}

TEST(VhMinSqrTrafoTest, RankDeficientTermsStillFit)
{
    // The second input copies the first: their terms are the same column.
    VhMatrix samples = RandomSamples(2, 30, 9);
    VhMatrix targets(1, 30);
    for (int32_t j = 0; j < 30; ++j)
    {
        samples(1, j) = samples(0, j);
        targets(0, j) = 0.5 + 4.0 * samples(0, j);
    }
    VhObjectPtr<VhMinSqrTrafo> fit(Polynomial(1, 0), true);
    fit->Fit(samples, targets, VhMatrix(), nullptr);
    // Predictions are checked only where both inputs agree, as the samples say nothing about any
    // other point.
    for (double x : {0.0, 0.3, 1.0})
        EXPECT_NEAR(fit->Apply(VhVector(2, 0, x, x))[0], 0.5 + 4.0 * x, 1e-9);
    // Any pair of slopes adding up to 4 fits equally well. The solution of least norm splits them
    // evenly, 2 and 2, so equal coefficients show that this one is chosen.
    EXPECT_NEAR(fit->GetCoefficients()(0, 1), fit->GetCoefficients()(0, 2), 1e-9);
}

TEST(VhMinSqrTrafoTest, MultilinearCornerDataGiveTheCornerColours)
{
    // A CMYK-like device whose colours are exactly the corner weights times 16 corner colours.
    std::mt19937 random(4);
    std::uniform_real_distribution<double> value(-50.0, 100.0);
    // Four inputs span 2^4 = 16 corners, with one column of three output values for each.
    VhMatrix corners(3, 16);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 16; ++c)
            corners(r, c) = value(random);
    const VhMatrix samples = RandomSamples(4, 120, 5);
    VhMatrix targets(3, 120);
    for (int32_t j = 0; j < 120; ++j)
        targets.SetColumn(j, VhMultiplyMatrixVector(
                                 corners, VhHyperSquareTrafo::Weights(VhHyperSquareMultilinear,
                                                                      samples.GetColumn(j))));
    VhMatrix weights(16, 120);
    for (int32_t j = 0; j < 120; ++j)
        weights.SetColumn(j, VhHyperSquareTrafo::Weights(VhHyperSquareMultilinear,
                                                         samples.GetColumn(j)));
    // The corner weights as the terms of a linear fit.
    VhObjectPtr<VhMinSqrTrafo> fit(new VhMinSqrTrafo(), true);
    // The linear expansion is needed here: with the weights as the only terms, coefficient column
    // i is corner colour i. Multilinear weights sum to 1, so a constant term would depend on them
    // and the solution would no longer be unique.
    fit->SetParamTrafo(new VhLinearSrc2ParamTrafo(), true);
    fit->Fit(weights, targets, VhMatrix(), nullptr);
    ExpectMatricesNear(fit->GetCoefficients(), corners, 1e-9);
    // The free function has to give the same matrix without a fit object or expansion.
    ExpectMatricesNear(VhFitLinearMatrix(weights, targets, VhMatrix()), corners, 1e-9);
}

TEST(VhColorMinSqrTrafoTest, DegreeFollowsTheBudget)
{
    const struct
    {
        int32_t inputs;
        int32_t samples;
        // The budget in these cases is a tenth of the sample count, rounded down, with a cap that
        // depends on the inputs: 2000 samples give 200, cut to 60 for 3 inputs and to 5 for 1. The
        // degree rises from 0 until its term count exceeds the budget or the maximum is reached.
        int32_t degree;
    } cases[] = {
        // Under 10 samples the budget is 0.
        {3, 9, 0},
        // Budget 2, below 1 + 3 terms.
        {3, 20, 1},
        // The degree whose term count first passes the budget is the one taken:
        {3, 100, 3},   // budget 10: 10 terms at degree 2 do not pass it, 20 at degree 3 do
        {2, 2000, 4},  // budget 10: 10 terms at degree 3, then 15
        {6, 5000, 4},  // budget 150 (500 capped): 84 terms at degree 3, then 210
        // ... unless the maximum degree comes first.
        {3, 2000, 5},  // budget 60: 56 terms at degree 5
        {1, 2000, 5},  // budget 5: 5 terms at degree 4, 6 at degree 5
        {4, 1485, 5},  // budget 100: 70 terms at degree 4, 126 at degree 5
    };
    for (const auto& c : cases)
    {
        VhColorMinSqrTrafo fit;
        EXPECT_EQ(fit.ChooseDegree(RandomSamples(c.inputs, c.samples, 1)), c.degree)
            << c.inputs << " inputs, " << c.samples << " samples";
    }
    VhColorMinSqrTrafo capped;
    // With a budget of 60, the 10 terms at degree 2 do not exceed it, so the maximum is what stops
    // the search; the same samples reach degree 5 above.
    capped.SetMaxDegree(2);
    EXPECT_EQ(capped.ChooseDegree(RandomSamples(3, 2000, 1)), 2);
}

TEST(VhMinSqrTrafoTest, Failures)
{
    VhObjectPtr<VhMinSqrTrafo> fit(Polynomial(1, 0), true);
    // Before the first successful fit there are no coefficients, so Apply raises an error while
    // the output dimension simply reads 0.
    EXPECT_EQ(VhErrorCodeOf([&] { fit->Apply(VhVector(2, 0, 0.1, 0.2)); }), VhUndefProc);
    EXPECT_EQ(fit->GetDstDim(0), 0);

    const VhMatrix samples = RandomSamples(2, 20, 2);
    // Samples and targets must have the same number of columns; here it is 20 against 19.
    EXPECT_EQ(VhErrorCodeOf([&] { fit->Fit(samples, VhMatrix(1, 19), VhMatrix(), nullptr); }),
              VhArgErr);
    // No expansion has been set on this object, which is reported as an invalid pointer and not as
    // a bad argument.
    VhMinSqrTrafo bare;
    EXPECT_EQ(VhErrorCodeOf([&] { bare.Fit(samples, VhMatrix(1, 20), VhMatrix(), nullptr); }),
              VhPtrInvalid);

    // A failed fit leaves the last one in place.
    VhMatrix targets(1, 20);
    targets.Fill(3.0);
    fit->Fit(samples, targets, VhMatrix(), nullptr);
    // Equal samples have no range, so the expansion refuses them. The coefficients of the fit
    // before must survive this, and the constant 3 is still returned below.
    VhMatrix flat(2, 20);
    flat.Fill(0.25);
    EXPECT_EQ(VhErrorCodeOf([&] { fit->Fit(flat, targets, VhMatrix(), nullptr); }), VhArgErr);
    EXPECT_NEAR(fit->Apply(VhVector(2, 0, 0.5, 0.5))[0], 3.0, 1e-9);

    // No expansion is set here either, yet the error is about the flat samples and not the
    // VhPtrInvalid of the bare object, because this class supplies its own.
    VhColorMinSqrTrafo color;
    EXPECT_EQ(VhErrorCodeOf([&] { color.Fit(flat, targets, VhMatrix(), nullptr); }), VhArgErr);
}

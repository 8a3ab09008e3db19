/*
 * Checks the matrix inverse, pivot search, singular value decomposition and pseudoinverse against
 * hand-worked results and against results recorded from numpy. The recorded cases come from one
 * text file that is parsed on first use and then shared by the tests as constant references.
 * Comparisons go through MaxDifference, which folds shape and element errors into a single number
 * held against a tolerance. Decompositions are also judged by multiplying the factors back
 * together, which does not depend on the order or signs the algorithm picks.
 */
#include "VhMatrix.h"

#include "VhError.h"
#include "VhMatrixTestTools.h"
#include "VhProgress.h"
#include "VhRecordingProgress.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Colour types are four-character tags here; what they mean is the colour module's business.
constexpr VhColorType TypeLab = VhMakeColorType('L', 'a', 'b', ' ');
constexpr VhColorType TypeXYZ = VhMakeColorType('X', 'Y', 'Z', ' ');

// Largest |a - b| over all elements; infinity when the shapes differ.
double MaxDifference(const VhMatrix& a, const VhMatrix& b)
{
    // Infinity exceeds any finite tolerance, so a wrong shape fails an EXPECT_LE by itself, and
    // the loops below never index outside the smaller matrix.
    if (a.GetRows() != b.GetRows() || a.GetCols() != b.GetCols())
        return std::numeric_limits<double>::infinity();
    double largest = 0.0;
    for (int32_t r = 0; r < a.GetRows(); ++r)
        for (int32_t c = 0; c < a.GetCols(); ++c)
            largest = std::max(largest, std::fabs(a.Get(r, c) - b.Get(r, c)));
    return largest;
}

// Stops at the shorter side, so a 3 x 2 matrix yields two values.
std::vector<double> Diagonal(const VhMatrix& w)
{
    std::vector<double> values;
    for (int32_t i = 0; i < std::min(w.GetRows(), w.GetCols()); ++i)
        values.push_back(w.Get(i, i));
    return values;
}

// SVD hands back v itself, not its transpose, hence the transpose here. For an m x n input with k
// = min(m, n) the shapes chain as (m x k)(k x k)(k x n).
VhMatrix Reconstruct(const VhMatrix& u, const VhMatrix& w, const VhMatrix& v)
{
    return VhMultiplyMatrices(VhMultiplyMatrices(u, w), VhTransposeMatrix(v));
}

// The blocks of tests/data/matrix/algebra.txt, recorded from numpy: name -> key -> matrix.
using Fixtures = std::map<std::string, std::map<std::string, VhMatrix>>;

const Fixtures& NumpyFixtures()
{
    // The static initialiser runs the lambda once, on the first call. The references that tests
    // take into the map stay valid for the rest of the run because nothing changes it afterwards.
    static const Fixtures fixtures = []
    {
        Fixtures loaded;
        // A file that cannot be opened gives an empty map, not an error. Loops over the fixtures
        // would then check nothing, which is why InverseAgreesWithNumpy also tests the number of
        // cases.
        std::ifstream in(std::string(VH_TEST_DATA_DIR) + "/matrix/algebra.txt");
        std::string line;
        while (std::getline(in, line))
        {
            // Besides comments and separators this skips the remainder of a block's last value
            // line: >> stops before the newline, so the next getline returns an empty string.
            if (line.empty() || line[0] == '#') continue;
            std::istringstream header(line);
            std::string name;
            std::string key;
            int32_t rows = 0;
            int32_t cols = 0;
            header >> name >> key >> rows >> cols;
            VhMatrix m(rows, cols);
            for (int32_t r = 0; r < rows; ++r)
                for (int32_t c = 0; c < cols; ++c)
                    in >> m.GetRef(r, c);
            loaded[name][key] = m;
        }
        return loaded;
    }();
    return fixtures;
}
} // namespace

TEST(VhMatrixAlgebra, SmallInverses)
{
    struct Row
    {
        const char* name;
        VhMatrix m;
        VhMatrix expected;
        // Largest absolute error allowed in one element; 0 demands the exact doubles.
        double tol;
    };
    // The 2 x 2 row has determinant 4 * 6 - 7 * 2 = 10, so its inverse is {6, -7, -2, 4} / 10. In
    // the 4 x 4 row the first column is zero down to row 2, so elimination cannot start without a
    // row exchange.
    const Row rows[] = {
        {"1 x 1", Make({{4}}), Make({{0.25}}), 0},
        {"diag(2, 4)", Make({{2, 0}, {0, 4}}), Make({{0.5, 0}, {0, 0.25}}), 0},
        {"2 x 2", Make({{4, 7}, {2, 6}}), Make({{0.6, -0.7}, {-0.2, 0.4}}), 1e-15},
        {"3 x 3", Make({{2, 0, 1}, {1, 1, 0}, {0, 3, 1}}),
         Make({{0.2, 0.6, -0.2}, {-0.2, 0.4, 0.2}, {0.6, -1.2, 0.4}}), 1e-15},
        {"4 x 4 pivot from row 2", Make({{0, 1, 0, 0}, {0, 0, 1, 0}, {3, 0, 0, 0}, {0, 0, 0, 2}}),
         Make({{0, 0, 1.0 / 3, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0.5}}), 1e-16},
        {"empty", VhMatrix(), VhMatrix(), 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhMatrix inverse = VhInvertMatrix(row.m);
        EXPECT_LE(MaxDifference(inverse, row.expected), row.tol);
        EXPECT_EQ(inverse.GetType(), 0);
    }
}

// An inverse loses the colour type, whereas inverting an empty matrix passes the source's type on.
TEST(VhMatrixAlgebra, InverseTypeAndSharing)
{
    const VhMatrix typed = Make({{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, TypeXYZ);
    EXPECT_EQ(VhInvertMatrix(typed).GetType(), 0);
    VhMatrix same = typed;
    // same still shares typed's buffer when it is handed over as the output. The result therefore
    // has to go into separate storage, or typed would read 0.5 as well.
    typed.Invert(same, true);
    EXPECT_EQ(same.Get(1, 1), 0.5);
    EXPECT_EQ(typed.Get(1, 1), 2);
    const VhMatrix empty(0, 0, TypeLab);
    VhMatrix out;
    empty.Invert(out, true);
    EXPECT_EQ(out.GetType(), TypeLab);
}

TEST(VhMatrixAlgebra, PivotRow)
{
    // -3 and 3 tie in magnitude and the first one wins, so row 1 is exchanged with row 0. The
    // return value is the row where the pivot was found.
    VhMatrix m = Make({{0, 1}, {-3, 2}, {3, 4}});
    EXPECT_EQ(m.PivotRow(0), 1);
    EXPECT_EQ(m.Get(0, 0), -3);
    EXPECT_EQ(m.Get(1, 0), 0);
    // The search starts at the pivot's own row: rows 1 and 2 now hold 1 and 4 in column 1, so row
    // 2 moves up. Row 0, already finished, is left out.
    EXPECT_EQ(m.PivotRow(1), 2);
    EXPECT_EQ(m.Get(1, 1), 4);
    VhMatrix noSwap = Make({{5, 1}, {1, 1}});
    EXPECT_EQ(noSwap.PivotRow(0), 0);
    VhMatrix zeroColumn = Make({{1, 0}, {2, 0}});
    // No non-zero candidate remains from row 1 down, which is reported as -1 and not as an error.
    EXPECT_EQ(zeroColumn.PivotRow(1), -1);
}

// The second argument of Invert chooses how failure shows: true raises the error code, false
// returns normally with an empty 0 x 0 output.
TEST(VhMatrixAlgebra, SingularAndNonSquareInverses)
{
    struct Row
    {
        const char* name;
        VhMatrix m;
        int32_t code;
    };
    // The shape test comes before the emptiness shortcut: 0 x 3 is a dimension mismatch, although
    // 0 x 0 inverts to an empty matrix. In the 5 x 5 row, rows 0 and 2 are equal.
    const Row rows[] = {
        {"1 x 1 zero", Make({{0}}), VhSingularMatrixErr},
        {"2 x 2 rank 1", Make({{1, 2}, {2, 4}}), VhSingularMatrixErr},
        {"3 x 3 rank 2", Make({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), VhSingularMatrixErr},
        {"4 x 4 zero column", Make({{1, 0, 2, 3}, {4, 0, 5, 6}, {7, 0, 8, 9}, {1, 0, 1, 1}}),
         VhSingularMatrixErr},
        {"5 x 5 repeated row",
         Make(
             {{1, 2, 0, 0, 1}, {0, 1, 0, 2, 0}, {1, 2, 0, 0, 1}, {0, 0, 4, 0, 0}, {2, 0, 0, 0, 8}}),
         VhSingularMatrixErr},
        {"2 x 3", Make({{1, 2, 3}, {4, 5, 6}}), VhDimMismatch},
        {"0 x 3", VhMatrix(0, 3), VhDimMismatch},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The 42 is a marker: still finding it after the raised error proves that a failing call
        // leaves its output alone.
        VhMatrix out = Make({{42}});
        EXPECT_EQ(VhErrorCodeOf([&] { row.m.Invert(out, true); }), row.code);
        EXPECT_EQ(out.Get(0, 0), 42);
        row.m.Invert(out, false);
        EXPECT_EQ(out.GetRows(), 0);
        EXPECT_EQ(out.GetCols(), 0);
        EXPECT_EQ(out.GetData(), nullptr);
    }
}

TEST(VhMatrixAlgebra, InverseAgreesWithNumpy)
{
    for (const auto& [name, blocks] : NumpyFixtures())
    {
        // Cases without a recorded inverse take part in the SVD and pseudoinverse tests only.
        if (!blocks.count("inv")) continue;
        SCOPED_TRACE(name);
        const VhMatrix& a = blocks.at("a");
        const VhMatrix inverse = VhInvertMatrix(a);
        EXPECT_LE(MaxDifference(inverse, blocks.at("inv")), 1e-13);
        // Multiplying back gives a second check that does not rely on the recorded inverse.
        VhMatrix identity(a.GetRows(), a.GetRows());
        identity.SetIdentity();
        EXPECT_LE(MaxDifference(VhMultiplyMatrices(a, inverse), identity), 1e-13);
    }
    // Guards against a missing or truncated data file, with which the loop above would pass
    // without testing anything. The count covers all named cases, not just those with an inverse.
    EXPECT_GE(NumpyFixtures().size(), 8u);
}

TEST(VhMatrixAlgebra, SvdAgreesWithNumpyAndReconstructs)
{
    for (const auto& [name, blocks] : NumpyFixtures())
    {
        SCOPED_TRACE(name);
        const VhMatrix& a = blocks.at("a");
        const VhMatrix before = a;
        VhMatrix u;
        VhMatrix w;
        VhMatrix v;
        a.SVD(u, w, v);
        // The decomposition is the thin one: for 6 x 4 input, u is 6 x 4 and both w and v are 4 x
        // 4.
        const int32_t k = std::min(a.GetRows(), a.GetCols());
        EXPECT_EQ(u.GetRows(), a.GetRows());
        EXPECT_EQ(u.GetCols(), k);
        EXPECT_EQ(w.GetRows(), k);
        EXPECT_EQ(w.GetCols(), k);
        EXPECT_EQ(v.GetRows(), a.GetCols());
        EXPECT_EQ(v.GetCols(), k);
        EXPECT_TRUE(w.IsDiagonal(0));
        EXPECT_TRUE(VhMatricesEqual(a, before));

        // w is not sorted, while the recorded values are compared as a descending list. Sorting
        // through the reverse iterators puts the largest first.
        std::vector<double> values = Diagonal(w);
        EXPECT_GE(*std::min_element(values.begin(), values.end()), 0);
        std::sort(values.rbegin(), values.rend());
        const VhMatrix& reference = blocks.at("s");
        // The first recorded value is the largest, so it sets the size of the rounding error to
        // expect; the tolerances on values and reconstruction are relative to it.
        const double scale = reference.Get(0, 0);
        for (int32_t i = 0; i < k; ++i)
            EXPECT_NEAR(values[i], reference.Get(0, i), 1e-13 * scale) << "value " << i;

        EXPECT_LE(MaxDifference(Reconstruct(u, w, v), a), 1e-13 * scale);
        VhMatrix identity(k, k);
        identity.SetIdentity();
        // Columns of u that belong to a zero singular value carry no information, so only v is
        // orthonormal for every case.
        EXPECT_LE(MaxDifference(VhMultiplyMatrices(VhTransposeMatrix(v), v), identity), 1e-13);
        // With a largest value of 5, the smallest must exceed 5e-8 for u to be tested. The strict
        // comparison also skips an all-zero matrix, where both sides are 0.
        if (reference.Get(0, k - 1) > 1e-8 * scale)
        {
            EXPECT_LE(MaxDifference(VhMultiplyMatrices(VhTransposeMatrix(u), u), identity), 1e-13);
        }
    }
}

TEST(VhMatrixAlgebra, PseudoInverseAgreesWithNumpy)
{
    for (const auto& [name, blocks] : NumpyFixtures())
    {
        SCOPED_TRACE(name);
        const VhMatrix& a = blocks.at("a");
        VhMatrix pinv;
        a.PseudoInverse(pinv, 1e-6, nullptr);
        EXPECT_EQ(pinv.GetType(), 0);
        const VhMatrix& reference = blocks.at("pinv");
        // Elements of a pseudoinverse grow with the reciprocal of the smallest singular value
        // kept, so an absolute tolerance would not suit all cases; the largest recorded element
        // scales it.
        double largest = 0;
        for (int32_t r = 0; r < reference.GetRows(); ++r)
            for (int32_t c = 0; c < reference.GetCols(); ++c)
                largest = std::max(largest, std::fabs(reference.Get(r, c)));
        EXPECT_LE(MaxDifference(pinv, reference), 1e-11 * largest);
        // Where an inverse exists the pseudoinverse has to coincide with it, which ties the two
        // algorithms together.
        if (blocks.count("inv"))
        {
            EXPECT_LE(MaxDifference(pinv, VhInvertMatrix(a)), 1e-13);
        }
    }
}

// Callers that need sorted singular values must sort them: diag(3, 4) gives 3 before 4. The values
// are non-negative, so the sign of an entry such as -1 has to move into u or v, which the
// reconstruction confirms.
TEST(VhMatrixAlgebra, SingularValuesKeepTheDecompositionsOrder)
{
    struct Row
    {
        const char* name;
        VhMatrix m;
        std::vector<double> values;
    };
    const Row rows[] = {
        {"3 x 2 diagonal", Make({{3, 0}, {0, 4}, {0, 0}}), {3, 4}},
        {"negative diagonal", Make({{-1, 0, 0}, {0, 5, 0}, {0, 0, -2}}), {1, 5, 2}},
        {"2 x 3 diagonal", Make({{2, 0, 0}, {0, 7, 0}}), {2, 7}},
        {"column", Make({{3}, {4}}), {5}},
        {"zero", Make({{0, 0}, {0, 0}}), {0, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix u;
        VhMatrix w;
        VhMatrix v;
        row.m.SVD(u, w, v);
        const std::vector<double> values = Diagonal(w);
        // Must be an ASSERT, since the loop below indexes both vectors by the same count.
        ASSERT_EQ(values.size(), row.values.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], row.values[i], 1e-15);
        EXPECT_LE(MaxDifference(Reconstruct(u, w, v), row.m), 1e-15);
    }
}

TEST(VhMatrixAlgebra, WideMatrixShapes)
{
    const VhMatrix a = Make({{1, 2, 3}, {4, 5, 6}}, TypeLab);
    VhMatrix u;
    VhMatrix w;
    VhMatrix v;
    // With more columns than rows k is the row count, so v is 3 x 2 and not a full 3 x 3.
    a.SVD(u, w, v);
    EXPECT_EQ(u.GetRows(), 2);
    EXPECT_EQ(u.GetCols(), 2);
    EXPECT_EQ(w.GetRows(), 2);
    EXPECT_EQ(v.GetRows(), 3);
    EXPECT_EQ(v.GetCols(), 2);
    EXPECT_LE(MaxDifference(Reconstruct(u, w, v), a), 1e-14);
    EXPECT_EQ(a.GetType(), TypeLab);
}

TEST(VhMatrixAlgebra, EmptyAndInvalidDecompositions)
{
    // The outputs start non-empty so that the null buffers below can only come from the call
    // clearing them.
    VhMatrix u = Make({{1}});
    VhMatrix w = Make({{1}});
    VhMatrix v = Make({{1}});
    VhMatrix(0, 4).SVD(u, w, v);
    EXPECT_EQ(u.GetData(), nullptr);
    EXPECT_EQ(w.GetData(), nullptr);
    EXPECT_EQ(v.GetData(), nullptr);
    // SVD accepts wide input, as WideMatrixShapes shows, but calling SVDDecompose directly with a
    // 1 x 2 matrix is an argument error.
    EXPECT_EQ(VhErrorCodeOf([&] { Make({{1, 2}}).SVDDecompose(u, w, v, nullptr); }), VhArgErr);

    // One NaN or infinite element is enough to end in VhMatrixSVDErr.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(VhErrorCodeOf([&] { Make({{1, nan}, {2, 3}}).SVD(u, w, v); }), VhMatrixSVDErr);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(VhErrorCodeOf([&] { Make({{1, 2}, {inf, 3}}).SVD(u, w, v); }), VhMatrixSVDErr);

    const VhMatrix empty(3, 0, TypeLab);
    VhMatrix out;
    // An empty input keeps its shape and type: 3 x 0 stays 3 x 0 and is not turned into 0 x 3.
    empty.PseudoInverse(out);
    EXPECT_EQ(out.GetRows(), 3);
    EXPECT_EQ(out.GetCols(), 0);
    EXPECT_EQ(out.GetType(), TypeLab);
}

TEST(VhMatrixAlgebra, PseudoInverseCutsSmallSingularValues)
{
    VhMatrix out;
    // 1e-7 lies below the 1e-6 cut, so its reciprocal is replaced by 0 instead of becoming 1e7.
    // The 1e-5 in the next case lies above it and is inverted to 1e5.
    Make({{1, 0}, {0, 1e-7}}).PseudoInverse(out, 1e-6, nullptr);
    EXPECT_LE(MaxDifference(out, Make({{1, 0}, {0, 0}})), 1e-15);
    Make({{1, 0}, {0, 1e-5}}).PseudoInverse(out, 1e-6, nullptr);
    EXPECT_LE(MaxDifference(out, Make({{1, 0}, {0, 1e5}})), 1e-9);
    // With all singular values cut, the result is exactly zero but still has the transposed shape,
    // 3 x 2 for 2 x 3 input.
    Make({{0, 0, 0}, {0, 0, 0}}).PseudoInverse(out, 1e-6, nullptr);
    EXPECT_LE(MaxDifference(out, VhMatrix(3, 2)), 0);
    // Least squares: the line through three points.
    const VhMatrix design = Make({{1, 0}, {1, 1}, {1, 2}});
    design.PseudoInverse(out);
    // The points are (0, 1), (1, 3) and (2, 5), so the fit returns intercept 1 and slope 2.
    const VhVector fit = VhMultiplyMatrixVector(out, VhVector(3, 0, 1.0, 3.0, 5.0));
    EXPECT_NEAR(fit.GetValue(0), 1, 1e-14);
    EXPECT_NEAR(fit.GetValue(1), 2, 1e-14);
}

TEST(VhMatrixAlgebra, ProgressRisesInEqualStepsToOne)
{
    // at() throws when the case is missing, which fails the test instead of passing it on an empty
    // matrix.
    const VhMatrix& a = NumpyFixtures().at("tall6x4").at("a");
    for (const bool transposed : {false, true})
    {
        SCOPED_TRACE(transposed ? "wide" : "tall");
        RecordingProgress progress;
        VhMatrix u;
        VhMatrix w;
        VhMatrix v;
        (transposed ? VhTransposeMatrix(a) : a).SVD(u, w, v, &progress);
        // Both orientations report 8 times, at 1/8, 2/8 and so on up to 1, so a wide matrix costs
        // no extra reports.
        ASSERT_EQ(progress.fractions.size(), 8u);
        for (size_t i = 0; i < progress.fractions.size(); ++i)
            EXPECT_NEAR(progress.fractions[i], (i + 1) / 8.0, 1e-15);
    }
    RecordingProgress pinvProgress;
    VhMatrix out;
    a.PseudoInverse(out, 1e-6, &pinvProgress);
    // The pseudoinverse passes the progress object to its decomposition and adds no reports of its
    // own.
    EXPECT_EQ(pinvProgress.fractions.size(), 8u);
}

/*
 * Pins down the behaviour of the matrix class outside the decompositions: shapes, shared buffers,
 * element access, arithmetic, predicates, and conversion to and from text. Copies share one buffer
 * until a writing call separates them, and several tests compare GetData pointers to see whether
 * sharing happened. Contents are mostly compared exactly through Rows, with inputs chosen so that
 * the arithmetic has no rounding. Failures are checked by error code, and in many cases by the
 * state the matrix is left in.
 */
#include "VhMatrix.h"

#include "VhError.h"
#include "VhMatrixTestTools.h"
#include "VhTestSupport.h"
#include "VhTestVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
// Colour types are four-character tags here; what they mean is the colour module's business.
constexpr VhColorType MatrixTypeLab = VhMakeColorType('L', 'a', 'b', ' ');
constexpr VhColorType MatrixTypeXYZ = VhMakeColorType('X', 'Y', 'Z', ' ');
constexpr VhColorType TypeCMYK = VhMakeColorType('C', 'M', 'Y', 'K');

// Gives a nested vector that == can compare and gtest can print. A matrix without rows becomes an
// empty table and loses its column count, so tests of empty shapes ask GetRows and GetCols
// directly.
std::vector<std::vector<double>> Rows(const VhMatrix& m)
{
    std::vector<std::vector<double>> rows;
    for (int32_t r = 0; r < m.GetRows(); ++r)
    {
        rows.emplace_back();
        for (int32_t c = 0; c < m.GetCols(); ++c)
            rows.back().push_back(m.Get(r, c));
    }
    return rows;
}

using Table = std::vector<std::vector<double>>;
} // namespace

TEST(VhMatrix, ShapesAndBuffers)
{
    // New elements start at zero; later tests of Resize and of failed parsing rely on the same
    // rule.
    const VhMatrix m(2, 3, MatrixTypeLab);
    EXPECT_EQ(m.GetRows(), 2);
    EXPECT_EQ(m.GetCols(), 3);
    EXPECT_EQ(m.GetType(), MatrixTypeLab);
    EXPECT_EQ(Rows(m), (Table{{0, 0, 0}, {0, 0, 0}}));
    // A zero or negative dimension means no buffer at all, and GetData returns null.
    EXPECT_EQ(VhMatrix(0, 5).GetData(), nullptr);
    EXPECT_EQ(VhMatrix(3, 0).GetData(), nullptr);
    EXPECT_EQ(VhMatrix(-1, 4).GetData(), nullptr);
    EXPECT_EQ(VhMatrix().GetRows(), 0);

    // A vector turns into a single column and hands its colour type on.
    const VhMatrix column(VhVector(3, MatrixTypeXYZ, 1.0, 2.0, 3.0));
    EXPECT_EQ(Rows(column), (Table{{1}, {2}, {3}}));
    EXPECT_EQ(column.GetType(), MatrixTypeXYZ);
    // The braces matter: with parentheses this line would declare a function. An empty vector
    // still counts as one column, giving 0 x 1.
    const VhMatrix empty{VhVector()};
    EXPECT_EQ(empty.GetRows(), 0);
    EXPECT_EQ(empty.GetCols(), 1);
    EXPECT_EQ(empty.GetData(), nullptr);

    // The cast selects the constructor for the interface type. It copies the elements into a
    // buffer of its own, unlike the ordinary copy, which shares.
    const VhMatrix fromInterface(static_cast<const VhMatrixData&>(column));
    EXPECT_TRUE(VhMatricesEqual(fromInterface, column));
    EXPECT_NE(fromInterface.GetData(), column.GetData());
}

TEST(VhMatrix, CopiesShareUntilWritten)
{
    VhMatrix a = Make({{1, 2}, {3, 4}}, MatrixTypeLab);
    VhMatrix b = a;
    EXPECT_EQ(b.GetData(), a.GetData());
    // The type belongs to each matrix and not to the shared buffer, so changing it in b does not
    // reach a.
    b.SetType(MatrixTypeXYZ);
    EXPECT_EQ(a.GetType(), MatrixTypeLab);
    // Handing out a writable reference already counts as a write, so GetRef separates b from a
    // before the assignment takes place.
    b.GetRef(0, 0) = 9;
    EXPECT_NE(b.GetData(), a.GetData());
    EXPECT_EQ(a.Get(0, 0), 1);

    // Every writing operation leaves the sharers alone.
    const std::function<void(VhMatrix&)> writers[] = {
        [](VhMatrix& m) { m.Fill(0); },
        [](VhMatrix& m) { m.SetIdentity(); },
        [](VhMatrix& m) { m.Clip(2, 3); },
        [](VhMatrix& m) { m.AddScalar(1); },
        [](VhMatrix& m) { m.SubtractScalar(1); },
        [](VhMatrix& m) { m.Scale(1); },
        [](VhMatrix& m) { m.Divide(2); },
        [](VhMatrix& m) { m.SetRow(0, VhVector(2, 0, 7.0, 7.0)); },
        [](VhMatrix& m) { m.SetColumn(1, VhVector(2, 0, 7.0, 7.0)); },
        [](VhMatrix& m) { m.RemoveRow(0); },
        [](VhMatrix& m) { m.RemoveColumn(1); },
        [](VhMatrix& m) { m.Resize(3, 3); },
        [](VhMatrix& m) { m.Parse("5 6 7 8", VhMatrix::NoHeader); },
        [](VhMatrix& m) {
            // Multiplying from the right by this matrix exchanges the columns, so the contents
            // really change.
            m.MultiplyBy(Make({{0, 1}, {1, 0}}));
        },
        [](VhMatrix& m) { m.PivotRow(0); },
        [](VhMatrix& m) {
            m.Assign(Make({{0, 0}, {0, 0}}));
        },
    };
    for (const auto& write : writers)
    {
        // Each writer gets a fresh pair, since the previous writer has already separated the old
        // one.
        VhMatrix original = Make({{1, 2}, {3, 4}});
        VhMatrix copy = original;
        write(copy);
        EXPECT_EQ(Rows(original), (Table{{1, 2}, {3, 4}}));
    }
}

TEST(VhMatrix, AssignmentRules)
{
    VhMatrix a = Make({{1, 2}, {3, 4}});
    VhMatrix b = Make({{5}});
    b = a;
    EXPECT_EQ(b.GetData(), a.GetData());
    // Self-assignment must not release the buffer before taking it over again, or the values would
    // be lost.
    b = b;
    EXPECT_EQ(Rows(b), (Table{{1, 2}, {3, 4}}));
    // Assigning an empty matrix drops the old buffer but still takes over the shape, here 0 x 4.
    b = VhMatrix(0, 4);
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetCols(), 4);
    a.Assign(a);
    EXPECT_EQ(Rows(a), (Table{{1, 2}, {3, 4}}));
    // The 2 x 2 shape is discarded: the matrix becomes a 2 x 1 column and takes the vector's type.
    a.AssignVector(VhVector(2, TypeCMYK, 8.0, 9.0));
    EXPECT_EQ(Rows(a), (Table{{8}, {9}}));
    EXPECT_EQ(a.GetType(), TypeCMYK);
}

TEST(VhMatrix, ResizeKeepsTheOverlap)
{
    VhMatrix m = Make({{1, 2}, {3, 4}}, MatrixTypeLab);
    // Growing keeps each value at its row and column and fills the new places with zero. As the
    // row length changes, elements have to move and not merely stay where they are in memory.
    m.Resize(3, 3);
    EXPECT_EQ(Rows(m), (Table{{1, 2, 0}, {3, 4, 0}, {0, 0, 0}}));
    EXPECT_EQ(m.GetType(), MatrixTypeLab);
    // Shrinking cuts on both sides: of the 3 x 3 contents only column 0 of rows 0 and 1 remains.
    m.Resize(2, 1);
    EXPECT_EQ(Rows(m), (Table{{1}, {3}}));
    // Emptying the matrix frees the buffer but keeps the requested column count.
    m.Resize(0, 3);
    EXPECT_EQ(m.GetRows(), 0);
    EXPECT_EQ(m.GetCols(), 3);
    EXPECT_EQ(m.GetData(), nullptr);
}

TEST(VhMatrix, ElementRowAndColumnAccess)
{
    VhMatrix m = Make({{1, 2}, {3, 4}, {5, 6}}, MatrixTypeXYZ);
    EXPECT_EQ(VhTestValues(m.GetColumn(1)), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(m.GetColumn(1).GetType(), MatrixTypeXYZ);
    EXPECT_EQ(VhTestValues(m.GetRow(2)), (std::vector<double>{5, 6}));
    EXPECT_EQ(m.GetRow(2).GetType(), MatrixTypeXYZ);
    // The later write wins where the two cross: element (0, 0) becomes 7 and then -1. Both vectors
    // have type 0, yet the matrix keeps its own type, as checked further down.
    m.SetRow(0, VhVector(2, 0, 7.0, 8.0));
    m.SetColumn(0, VhVector(3, 0, -1.0, -2.0, -3.0));
    EXPECT_EQ(Rows(m), (Table{{-1, 8}, {-2, 4}, {-3, 6}}));
    // The rows below move up by one, so the former row 2 is now row 1.
    m.RemoveRow(1);
    EXPECT_EQ(Rows(m), (Table{{-1, 8}, {-3, 6}}));
    m.RemoveColumn(0);
    EXPECT_EQ(Rows(m), (Table{{8}, {6}}));
    EXPECT_EQ(m.GetType(), MatrixTypeXYZ);
    // Removing the last column is allowed and leaves a matrix with no columns and no buffer.
    m.RemoveColumn(0);
    EXPECT_EQ(m.GetCols(), 0);
    EXPECT_EQ(m.GetData(), nullptr);
}

TEST(VhMatrix, IndexErrors)
{
    struct Row
    {
        const char* name;
        std::function<void(VhMatrix&)> action;
    };
    // The matrix is 3 x 2, so a row vector needs 2 elements and a column vector 3. A vector of the
    // wrong length is reported as an index error, not as a dimension mismatch.
    const Row rows[] = {
        {"get row past end", [](VhMatrix& m) { m.Get(3, 0); }},
        {"get negative column", [](VhMatrix& m) { m.Get(0, -1); }},
        {"ref column past end", [](VhMatrix& m) { m.GetRef(0, 2); }},
        {"row past end", [](VhMatrix& m) { m.GetRow(3); }},
        {"column negative", [](VhMatrix& m) { m.GetColumn(-1); }},
        {"set row bad index", [](VhMatrix& m) { m.SetRow(3, VhVector(2)); }},
        {"set row wrong size", [](VhMatrix& m) { m.SetRow(0, VhVector(3)); }},
        {"set column wrong size", [](VhMatrix& m) { m.SetColumn(0, VhVector(2)); }},
        {"set column bad index", [](VhMatrix& m) { m.SetColumn(2, VhVector(3)); }},
        {"remove row past end", [](VhMatrix& m) { m.RemoveRow(3); }},
        {"remove column negative", [](VhMatrix& m) { m.RemoveColumn(-1); }},
        {"pivot column past end", [](VhMatrix& m) { m.PivotRow(2); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix m = Make({{1, 2}, {3, 4}, {5, 6}});
        EXPECT_EQ(VhErrorCodeOf([&] { row.action(m); }), VhIndexError);
        // The check has to come before any write, so a refused call leaves the contents untouched.
        EXPECT_EQ(Rows(m), (Table{{1, 2}, {3, 4}, {5, 6}}));
    }
    EXPECT_EQ(VhErrorCodeOf([] { VhMatrix(0, 3).Get(0, 0); }), VhIndexError);
    const VhMatrix m = Make({{1, 2}, {3, 4}, {5, 6}});
    // The message gives the valid range with both ends included, 0..1 for two columns.
    EXPECT_STREQ(VhErrorOf([&] { m.GetColumn(2); }).GetText(), "column 2 outside 0..1");
}

TEST(VhMatrix, FillingAndInPlaceArithmetic)
{
    VhMatrix m(1, 1);
    // SetValues replaces the 1 x 1 shape and takes the values row by row.
    m.SetValues(2, 3, 1.0, -2.0, 3.0, 4.0, 5.0, -6.0);
    EXPECT_EQ(Rows(m), (Table{{1, -2, 3}, {4, 5, -6}}));
    // Both limits are applied: -2 and -6 rise to -1, and 5 drops to 4.
    m.Clip(-1, 4);
    EXPECT_EQ(Rows(m), (Table{{1, -1, 3}, {4, 4, -1}}));
    // The calls run from left to right on the same matrix: ((x + 1) * 2 - 0.5) / 2 is x + 0.75, so
    // 1 becomes 1.75 and -1 becomes -0.25.
    m.AddScalar(1).Scale(2).SubtractScalar(0.5).Divide(2);
    EXPECT_EQ(Rows(m), (Table{{1.75, -0.25, 3.75}, {4.75, 4.75, -0.25}}));
    // The matrix need not be square; ones go where row and column index agree, and the third
    // column stays zero.
    m.SetIdentity();
    EXPECT_EQ(Rows(m), (Table{{1, 0, 0}, {0, 1, 0}}));
    m.Fill(2.5);
    EXPECT_EQ(Rows(m), (Table{{2.5, 2.5, 2.5}, {2.5, 2.5, 2.5}}));
    EXPECT_EQ(VhErrorCodeOf([&] { m.Divide(0); }), VhDivZero);

    VhMatrix typed = Make({{1, 2}, {3, 4}}, MatrixTypeLab);
    // The argument is the right-hand factor, so the exchange matrix swaps columns and not rows.
    // The product has type 0 even though the left side was typed.
    typed.MultiplyBy(Make({{0, 1}, {1, 0}}));
    EXPECT_EQ(Rows(typed), (Table{{2, 1}, {4, 3}}));
    EXPECT_EQ(typed.GetType(), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { typed.MultiplyBy(Make({{1, 2, 3}})); }), VhDimMismatch);
    EXPECT_EQ(Rows(typed), (Table{{2, 1}, {4, 3}}));
    // An empty matrix accepts a factor of any shape: 0 columns against 1 row raises nothing, and
    // the result stays 0 x 0.
    VhMatrix none;
    none.MultiplyBy(Make({{1, 2}}));
    EXPECT_EQ(none.GetRows(), 0);
    EXPECT_EQ(none.GetCols(), 0);
}

TEST(VhMatrix, ReductionsAndTests)
{
    const VhMatrix m = Make({{1, -7}, {7, 3}});
    EXPECT_EQ(m.Sum(), 4);
    EXPECT_EQ(m.Mean(), 1);
    EXPECT_EQ(m.Min(), -7);
    EXPECT_EQ(m.Max(), 7);
    // Returns the element of largest magnitude with its sign. -7 and 7 tie, and the one met first
    // in row order is kept.
    EXPECT_EQ(m.MaxAbsValue(), -7);
    const VhMatrix empty(0, 3);
    // An empty matrix has sum and mean 0, with no division by the element count, whereas a minimum
    // or maximum does not exist and is an error.
    EXPECT_EQ(empty.Sum(), 0);
    EXPECT_EQ(empty.Mean(), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.Min(); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.Max(); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.MaxAbsValue(); }), VhDimMismatch);

    struct Row
    {
        const char* name;
        VhMatrix m;
        double tol;
        bool zero, diagonal, scalar, identity;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Diagonal, scalar and identity require a square shape, so the 2 x 3 row fails all three. An
    // empty matrix counts as zero, diagonal and scalar but not as identity. The 1 x 1 NaN has no
    // off-diagonal element and no second diagonal one to disagree with, yet fails the zero and
    // identity tests even with tolerance 1.
    const Row rows[] = {
        {"identity", Make({{1, 0}, {0, 1}}), 1e-6, false, true, true, true},
        {"near identity", Make({{1 + 1e-7, 1e-7}, {0, 1}}), 1e-6, false, true, true, true},
        {"2 x 3", Make({{1, 0, 0}, {0, 1, 0}}), 1e-6, false, false, false, false},
        {"scalar", Make({{2, 0}, {0, 2}}), 1e-6, false, true, true, false},
        {"diagonal", Make({{2, 0}, {0, 3}}), 1e-6, false, true, false, false},
        {"zero", Make({{0, 0}, {0, -0.0}}), 0, true, true, true, false},
        {"empty", VhMatrix(), 0, true, true, true, false},
        {"NaN", Make({{nan}}), 1, false, true, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.m.IsZero(row.tol), row.zero);
        EXPECT_EQ(row.m.IsDiagonal(row.tol), row.diagonal);
        EXPECT_EQ(row.m.IsScalar(row.tol), row.scalar);
        EXPECT_EQ(row.m.IsIdentity(row.tol), row.identity);
    }
}

// The two comparisons are not interchangeable: 0.0 and -0.0 are equal as numbers but differ in the
// sign bit, so matrices holding them match and vectors do not.
TEST(VhMatrix, EqualityIsNumericWhileVectorsCompareBytes)
{
    EXPECT_TRUE(VhMatricesEqual(Make({{0.0}}), Make({{-0.0}})));
    EXPECT_FALSE(VhVectorsEqual(VhVector(1, 0, 0.0, 0.0), VhVector(1, 0, -0.0, 0.0)));
    // The colour type takes no part in matrix equality.
    EXPECT_TRUE(VhMatricesEqual(Make({{1, 2}}, MatrixTypeLab), Make({{1, 2}}, MatrixTypeXYZ)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const VhMatrix withNan = Make({{nan}});
    // A NaN differs from itself, so equality must not take a shortcut when both sides are the same
    // object.
    EXPECT_FALSE(VhMatricesEqual(withNan, withNan));
    EXPECT_FALSE(VhMatricesEqual(Make({{1, 2}}), Make({{1}, {2}})));
    // With no elements to compare, the shape alone decides, and the column count matters even with
    // zero rows.
    EXPECT_TRUE(VhMatricesEqual(VhMatrix(0, 2), VhMatrix(0, 2)));
    EXPECT_FALSE(VhMatricesEqual(VhMatrix(0, 2), VhMatrix(0, 3)));
}

TEST(VhMatrix, TextForm)
{
    struct Row
    {
        const char* name;
        VhMatrix m;
        // A printf format applied to each element, which also has to supply the separator; null
        // selects six decimals followed by a space.
        const char* format;
        int32_t flags;
        const char* expected;
    };
    // The header is rows, columns and type, each followed by a space. 1281450528 is MatrixTypeLab
    // written as a decimal number, 0x4C616220, with one byte for each character. LineBreaks adds a
    // newline after the header and after each row.
    const Row rows[] = {
        {"identity with header", Make({{1, 0}, {0, 1}}), nullptr, 0,
         "2 2 0 1.000000 0.000000 0.000000 1.000000 "},
        {"line breaks", Make({{1, 2}, {3, 4}}, MatrixTypeLab), "%g ", VhMatrix::LineBreaks,
         "2 2 1281450528 \n1 2 \n3 4 \n"},
        {"no header", Make({{1.5, 2}}), "%g,", VhMatrix::NoHeader, "1.5,2,"},
        {"empty", VhMatrix(0, 3), nullptr, 0, "0 3 0 "},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The old text shows that Format replaces the string's contents instead of appending to
        // them.
        VhString text("old");
        EXPECT_STREQ(row.m.Format(text, row.format, row.flags).CStr(), row.expected);
    }
}

TEST(VhMatrix, TextRoundTripInSinglePrecision)
{
    const VhMatrix source = Make({{0.1, -2}, {1e5, 3.25}, {7, 8}}, MatrixTypeLab);
    VhString text;
    // Seventeen significant digits preserve a double exactly, so the difference found in 0.1 below
    // comes from parsing and not from the text.
    source.Format(text, "%.17g ", 0);
    VhMatrix back(1, 1);
    back.Parse(text);
    EXPECT_EQ(back.GetRows(), 3);
    EXPECT_EQ(back.GetCols(), 2);
    EXPECT_EQ(back.GetType(), MatrixTypeLab);
    // Parse rounds each value to float, so 0.1 returns as about 0.10000000149. 1e5, 3.25 and the
    // small integers fit a float exactly and come back unchanged.
    EXPECT_EQ(back.Get(0, 0), static_cast<double>(0.1f));
    EXPECT_EQ(Rows(back)[1], (std::vector<double>{1e5, 3.25}));

    // Newlines count as ordinary white space when reading, so text with line breaks needs no flag
    // to be parsed.
    source.Format(text, "%g ", VhMatrix::LineBreaks);
    back.Parse(text);
    EXPECT_TRUE(VhMatricesEqual(back, Make({{0.1f, -2}, {1e5, 3.25}, {7, 8}})));

    // Without a header the values fill the present shape; the type stays.
    VhMatrix shaped(2, 2, MatrixTypeXYZ);
    // The 2 x 2 shape calls for four values; reading stops after them, and the text that follows
    // is ignored.
    shaped.Parse("1 2\n3 4 trailing", VhMatrix::NoHeader);
    EXPECT_EQ(Rows(shaped), (Table{{1, 2}, {3, 4}}));
    EXPECT_EQ(shaped.GetType(), MatrixTypeXYZ);
}

TEST(VhMatrix, ParseRejectsBadText)
{
    struct Row
    {
        const char* name;
        const char* text;
        int32_t flags;
    };
    // 99999999999 exceeds the 32-bit maximum of 2147483647. The huge header asks for 10^10
    // elements, a count that does not fit 32 bits either, and must end in the same format error as
    // the rest. Without a header the 2 x 2 matrix needs four values and gets three.
    const Row rows[] = {
        {"two header numbers", "2 2", 0},
        {"no header", "", 0},
        {"header not numeric", "a b c 1 2", 0},
        {"header beyond 32 bits", "1 99999999999 0 1", 0},
        {"too few values", "2 2 0 1 2 3", 0},
        {"bad value", "1 2 0 1 x", 0},
        {"huge header", "100000 100000 0 1 2 3", 0},
        {"too few values without header", "1 2 3", VhMatrix::NoHeader},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix m(2, 2);
        EXPECT_EQ(VhErrorCodeOf([&] { m.Parse(row.text, row.flags); }), VhFormatErr);
    }
    // After a failure the matrix has the header's shape and the values read so far.
    VhMatrix m;
    // The header 2 2 7 sets shape and type before the values are read. Parsing stops at x, so the
    // fourth element keeps its initial zero.
    EXPECT_EQ(VhErrorCodeOf([&] { m.Parse("2 2 7 1 2 3 x"); }), VhFormatErr);
    EXPECT_EQ(Rows(m), (Table{{1, 2}, {3, 0}}));
    EXPECT_EQ(m.GetType(), 7);
}

TEST(VhMatrix, OperationsReturningNewMatrices)
{
    const VhMatrix a = Make({{1, 2, 3}, {4, 5, 6}}, MatrixTypeLab);
    const VhMatrix b = Make({{1, 0}, {0, 1}, {2, 2}}, MatrixTypeXYZ);
    // The first row gives 1 * 1 + 2 * 0 + 3 * 2 = 7 and 1 * 0 + 2 * 1 + 3 * 2 = 8. Factors of two
    // different types give a product of type 0.
    const VhMatrix product = VhMultiplyMatrices(a, b);
    EXPECT_EQ(Rows(product), (Table{{7, 8}, {16, 17}}));
    EXPECT_EQ(product.GetType(), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { VhMultiplyMatrices(a, a); }), VhDimMismatch);
    // The inner dimension is 0, so each element is a sum of no terms: the result is a real 2 x 2
    // zero matrix, not an empty one.
    EXPECT_EQ(Rows(VhMultiplyMatrices(VhMatrix(2, 0), VhMatrix(0, 2))), (Table{{0, 0}, {0, 0}}));

    const VhMatrix t = VhTransposeMatrix(a);
    EXPECT_EQ(Rows(t), (Table{{1, 4}, {2, 5}, {3, 6}}));
    // Transposing drops the type, whereas the sums, shifts and powers checked below keep it.
    EXPECT_EQ(t.GetType(), 0);

    EXPECT_EQ(Rows(VhAddMatrices(a, a)), (Table{{2, 4, 6}, {8, 10, 12}}));
    EXPECT_EQ(VhAddMatrices(a, a).GetType(), MatrixTypeLab);
    EXPECT_EQ(Rows(VhSubtractMatrices(a, VhScaleMatrix(a, 2))),
              (Table{{-1, -2, -3}, {-4, -5, -6}}));
    EXPECT_EQ(VhErrorCodeOf([&] { VhAddMatrices(a, b); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { VhSubtractMatrices(a, t); }), VhDimMismatch);

    // Unlike the matrix product, this result takes its type from the matrix; the vector's type is
    // 0.
    const VhVector mv = VhMultiplyMatrixVector(a, VhVector(3, 0, 1.0, 1.0, 2.0));
    EXPECT_EQ(VhTestValues(mv), (std::vector<double>{9, 21}));
    EXPECT_EQ(mv.GetType(), MatrixTypeLab);
    EXPECT_EQ(VhErrorCodeOf([&] { VhMultiplyMatrixVector(a, VhVector(2)); }), VhDimMismatch);

    // Twice (1, -1) is added to each column, which raises row 0 by 2 and lowers row 1 by 2. The
    // vector therefore needs one element per row.
    const VhMatrix shifted = VhAddScaledVectorToColumns(a, 2, VhVector(2, 0, 1.0, -1.0));
    EXPECT_EQ(Rows(shifted), (Table{{3, 4, 5}, {2, 3, 4}}));
    EXPECT_EQ(shifted.GetType(), MatrixTypeLab);
    EXPECT_EQ(VhErrorCodeOf([&] { VhAddScaledVectorToColumns(a, 1, VhVector(3)); }), VhDimMismatch);

    EXPECT_EQ(Rows(VhAddScalarToMatrix(a, 1)), (Table{{2, 3, 4}, {5, 6, 7}}));
    EXPECT_EQ(Rows(VhSubtractScalarFromMatrix(a, 1)), (Table{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(Rows(VhScaleMatrix(0.5, a)), (Table{{0.5, 1, 1.5}, {2, 2.5, 3}}));
    EXPECT_EQ(Rows(VhDivideMatrix(a, 4)), (Table{{0.25, 0.5, 0.75}, {1, 1.25, 1.5}}));
    // The power is taken element by element, so the matrix need not be square. An exponent of 0
    // gives 1 even for a zero element.
    EXPECT_EQ(Rows(VhPowMatrix(a, 2)), (Table{{1, 4, 9}, {16, 25, 36}}));
    EXPECT_EQ(VhPowMatrix(a, 2).GetType(), MatrixTypeLab);
    EXPECT_EQ(Rows(VhPowMatrix(Make({{0, 4}}), 0)), (Table{{1, 1}}));
    EXPECT_EQ(VhErrorCodeOf([&] { VhDivideMatrix(a, 0); }), VhDivZero);
    // The divisor is checked before the empty matrix is, so dividing by zero fails even when there
    // is nothing to divide.
    EXPECT_EQ(VhErrorCodeOf([&] { VhDivideMatrix(VhMatrix(), 0); }), VhDivZero);

    // Identities share the input's buffer.
    EXPECT_EQ(VhAddScalarToMatrix(a, 0).GetData(), a.GetData());
    // Returning the shared buffer saves a copy and has no side effect, because a later write to
    // either matrix separates them first.
    EXPECT_EQ(VhSubtractScalarFromMatrix(a, 0).GetData(), a.GetData());
    EXPECT_EQ(VhScaleMatrix(1, a).GetData(), a.GetData());
    EXPECT_EQ(VhDivideMatrix(a, 1).GetData(), a.GetData());
    EXPECT_EQ(VhPowMatrix(a, 1).GetData(), a.GetData());
    EXPECT_EQ(Rows(a), (Table{{1, 2, 3}, {4, 5, 6}}));
}

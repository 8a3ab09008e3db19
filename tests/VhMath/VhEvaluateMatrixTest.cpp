/*
 * Checks the evaluator whose values are matrices: a text of statements is split into tokens,
 * evaluated, and yields the matrix of its last statement, a plain number being a 1 x 1 matrix. A
 * table of expressions covers literals, indexing, operators, functions and their error codes.
 * Further tests cover the text form of a matrix and variables, which are set before the evaluation
 * and read back after it.
 */
#include "VhEvaluate.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct EvaluateMatrixCase
{
    const char* name;
    const char* text;
    // The expected shape is 1 x 1 for a scalar and 0 x 0 for a text without any statement; rows
    // that expect an error do not read it.
    int32_t rows;
    int32_t cols;
    std::vector<double> values; // row by row
    int32_t code;               // 0: no error expected
    // Zero demands exact equality, which small whole numbers allow; the rows that invert a matrix
    // get 1e-12.
    double tolerance;
};

void EvaluateMatrixCheck(const EvaluateMatrixCase& row)
{
    SCOPED_TRACE(row.name);
    // A new evaluator per row keeps variables apart: many rows assign m, and the row "undefined"
    // relies on m being unknown.
    VhEvaluateMatrix evaluator;
    try
    {
        VhMatrix m = evaluator.EvaluateText(VhString(row.text));
        // This catches a row that should have failed but returned a value; the opposite case ends
        // in the handler, where the code differs from 0.
        ASSERT_EQ(row.code, 0) << "no error";
        ASSERT_EQ(m.GetRows(), row.rows);
        ASSERT_EQ(m.GetCols(), row.cols);
        // Values are listed row by row, so in a matrix of three columns the element (1, 0) is
        // number 3. The shape checks come first because a wrong shape would make these indices
        // meaningless.
        for (int32_t r = 0; r < row.rows; ++r)
            for (int32_t c = 0; c < row.cols; ++c)
                EXPECT_NEAR(m.Get(r, c), row.values[r * row.cols + c], row.tolerance)
                    << "at " << r << ", " << c;
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), row.code) << error.GetText();
    }
}
} // namespace

// Inside brackets a blank separates elements and a minus begins a new one, so "[1 - 2]" has two
// elements and a difference needs parentheses. Semicolons and line ends separate rows there, and
// statements elsewhere. Indices start at 0, row first, and are rounded: -1 still reaches row 0
// while -2 is refused. The huge index is 2 to the power 48, whose low 32 bits are zero, so it must
// be checked before it is narrowed, or it would pass as row 0.
TEST(VhEvaluateMatrix, ExpressionTable)
{
    // The order of operands matters for sums: "[1 2]+2" adds to each element, but "2+[1 2]" is a
    // mismatch. Products with a scalar work both ways. Powers go element by element, "==" gives a
    // single 1 or 0 and treats different shapes as unequal, and dividing by 0 is an error here
    // instead of NaN. An unknown name followed by parentheses is reported as an undefined
    // procedure, a bare one as an evaluation error.
    const EvaluateMatrixCase rows[] = {
        {"empty text", "", 0, 0, {}, 0, 0},
        {"comments only", "# x\n;", 0, 0, {}, 0, 0},
        {"number is a scalar", "0x10", 1, 1, {16}, 0, 0},
        {"literal", "[1 2 3; 4 5 6]", 2, 3, {1, 2, 3, 4, 5, 6}, 0, 0},
        {"literal rows by line end", "[1 2\n3 4]", 2, 2, {1, 2, 3, 4}, 0, 0},
        {"prefix minus element", "[1 -2]", 1, 2, {1, -2}, 0, 0},
        {"spaced minus is still an element", "[1 - 2]", 1, 2, {1, -2}, 0, 0},
        {"computed element", "[(1-2) 3]", 1, 2, {-1, 3}, 0, 0},
        {"variable element", "a=4; [a 1]", 1, 2, {4, 1}, 0, 0},
        {"product", "[1 2; 3 4]*[1; 1]", 2, 1, {3, 7}, 0, 0},
        {"indexing", "m=[1 2; 3 4]; m(1,0)", 1, 1, {3}, 0, 0},
        {"index rounds", "m=[1 2; 3 4]; m(0.6,0.4)", 1, 1, {3}, 0, 0},
        {"index outside", "m=[1 2; 3 4]; m(2,0)", 0, 0, {}, VhIndexError, 0},
        {"index -1 rounds to 0", "m=[1 2; 3 4]; m(-1,0)", 1, 1, {1}, 0, 0},
        {"negative index", "m=[1 2; 3 4]; m(-2,0)", 0, 0, {}, VhIndexError, 0},
        {"huge index", "m=[1 2; 3 4]; m(0x1000000000000,0)", 0, 0, {}, VhIndexError, 0},
        {"matrix index", "m=[1 2; 3 4]; m([0 1],0)", 0, 0, {}, VhWrongDataType, 0},
        {"short later row", "[1 2; 3]", 0, 0, {}, VhFormatErr, 0},
        {"long later row", "[1 2; 3 4 5]", 0, 0, {}, VhFormatErr, 0},
        {"empty literal", "[]", 0, 0, {}, VhFormatErr, 0},
        {"separator before bracket", "[1;]", 0, 0, {}, VhFormatErr, 0},
        {"missing bracket", "[1 2", 0, 0, {}, VhFormatErr, 0},
        {"nested matrix element", "[[1 2] 3]", 0, 0, {}, VhWrongDataType, 0},
        {"scalar plus matrix", "2+[1 2]", 0, 0, {}, VhDimMismatch, 0},
        {"matrix plus scalar", "[1 2]+2", 1, 2, {3, 4}, 0, 0},
        {"matrix minus scalar", "[1 2]-1", 1, 2, {0, 1}, 0, 0},
        {"element-wise sum", "[1 2]+[3 4]", 1, 2, {4, 6}, 0, 0},
        {"sum of other shapes", "[1 2]+[3; 4]", 0, 0, {}, VhDimMismatch, 0},
        {"scalar times matrix", "2*[1 2]", 1, 2, {2, 4}, 0, 0},
        {"matrix times scalar", "[1 2]*3", 1, 2, {3, 6}, 0, 0},
        {"product of other shapes", "[1 2]*[1 2]", 0, 0, {}, VhDimMismatch, 0},
        {"divide by scalar", "[2 4]/2", 1, 2, {1, 2}, 0, 0},
        {"divide by zero", "[2 4]/0", 0, 0, {}, VhDivZero, 0},
        {"divide by matrix", "[2 0; 0 4]/[2 0; 0 4]", 2, 2, {1, 0, 0, 1}, 0, 1e-12},
        {"power by scalar", "[2 3]^2", 1, 2, {4, 9}, 0, 0},
        {"power by matrix", "[2 3]^[1 1]", 0, 0, {}, VhUndefProc, 0},
        {"comparison", "[1 2]<[3 4]", 0, 0, {}, VhUndefProc, 0},
        {"equal matrices", "[1 2]==[1 2]", 1, 1, {1}, 0, 0},
        {"equal values other shape", "[1 2]==[1; 2]", 1, 1, {0}, 0, 0},
        {"negation", "-[1 2]", 1, 2, {-1, -2}, 0, 0},
        {"pseudo-inverse", "![2 0; 0 4]", 2, 2, {0.5, 0, 0, 0.25}, 0, 1e-12},
        {"inverse", "inv([2 0; 0 4])", 2, 2, {0.5, 0, 0, 0.25}, 0, 1e-12},
        {"inverse of singular", "inv([1 2; 2 4])", 0, 0, {}, VhSingularMatrixErr, 0},
        {"inverse of non-square", "inv([1 2])", 0, 0, {}, VhDimMismatch, 0},
        {"transpose", "trans([1 2])", 2, 1, {1, 2}, 0, 0},
        {"min", "min([3 1 2])", 1, 1, {1}, 0, 0},
        {"max", "max([3 1 2])", 1, 1, {3}, 0, 0},
        {"sum", "sum([3 1 2])", 1, 1, {6}, 0, 0},
        {"avg", "avg([3 1 2])", 1, 1, {2}, 0, 0},
        {"sqrt of scalar", "sqrt(16)", 1, 1, {4}, 0, 0},
        {"sqrt of matrix", "sqrt([1 4])", 0, 0, {}, VhUndefProc, 0},
        {"three arguments", "max(1,2,3)", 0, 0, {}, VhUndefProc, 0},
        {"unknown function", "foo(1)", 0, 0, {}, VhUndefProc, 0},
        {"undefined", "m(1,0)", 0, 0, {}, VhUndefProc, 0},
        {"undefined variable", "q", 0, 0, {}, VhEvaluationErr, 0},
        {"compound assignment", "m=[1 2]; m+=1; m", 1, 2, {2, 3}, 0, 0},
    };
    for (const EvaluateMatrixCase& row : rows)
        EvaluateMatrixCheck(row);
}

TEST(VhEvaluateMatrix, FormatsMatrices)
{
    VhEvaluateMatrix evaluator;
    VhMatrix m = evaluator.EvaluateText(VhString("[1 2; 3 4]"));
    EXPECT_STREQ(evaluator.FormatMatrix(m, nullptr).CStr(), "[ 1 2; 3 4 ]");
    // The format is applied to each element and brings its own leading blank, here between the
    // bracket and 0.50.
    EXPECT_STREQ(evaluator.FormatMatrix(evaluator.MakeScalar(0.5), " %.2f").CStr(), "[ 0.50 ]");
    // A matrix without elements still gets its brackets.
    EXPECT_STREQ(evaluator.FormatMatrix(VhMatrix(), nullptr).CStr(), "[ ]");
    EXPECT_TRUE(evaluator.IsScalar(evaluator.MakeScalar(1)));
    EXPECT_FALSE(evaluator.IsScalar(m));
}

TEST(VhEvaluateMatrix, VariablesHoldMatrices)
{
    VhEvaluateMatrix evaluator;
    VhMatrix v(3, 1);
    v.SetValues(3, 1, 1.0, 2.0, 3.0);
    evaluator.SetVariable(VhString("v"), v);
    evaluator.SetText(VhString("w = [2 0 0; 0 2 0; 0 0 2] * v"));
    // The tokens can be searched as soon as the text is set, before anything is evaluated.
    EXPECT_TRUE(evaluator.ContainsToken(VhTokenName, VhString("v")));
    evaluator.Evaluate();
    VhMatrix w = evaluator.GetVariable(VhString("w"));
    ASSERT_EQ(w.GetRows(), 3);
    // The last row of the product is 2 * 3 = 6.
    EXPECT_EQ(w.Get(2, 0), 6.0);
    // The caller's matrix is not changed through the variable.
    EXPECT_EQ(v.Get(0, 0), 1.0);
}

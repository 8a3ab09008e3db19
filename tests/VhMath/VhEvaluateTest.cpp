/*
 * Checks the evaluator for plain numbers, from single expressions to formulas that transform a set
 * of variables. A text is split into tokens and its statements run in order; the value of the last
 * one is the result, and assignments stay in the evaluator for later evaluations. Errors arrive as
 * VhError with a code and, for unknown variables, the name. The tests also cover input nested so
 * deeply that an unlimited recursion would exhaust the stack.
 */
#include "VhEvaluate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
const double NaN = std::numeric_limits<double>::quiet_NaN();

struct EvaluateCase
{
    const char* name;
    const char* text;
    // It may also be infinity, which the huge decimal literal evaluates to instead of failing.
    double value; // NaN: the result must be NaN
    int32_t code; // 0: no error expected
};

// The evaluator comes from the caller, who decides whether variables survive from one row to the
// next.
void EvaluateCheck(VhEvaluateDouble& evaluator, const EvaluateCase& row)
{
    SCOPED_TRACE(row.name);
    try
    {
        double value = evaluator.EvaluateText(VhString(row.text));
        // An ASSERT leaves just this function, so the remaining rows are still run.
        ASSERT_EQ(row.code, 0) << "no error, value " << value;
        // NaN is unequal even to itself, so an ordinary comparison could never confirm it.
        if (std::isnan(row.value))
            EXPECT_TRUE(std::isnan(value)) << value;
        else
            EXPECT_DOUBLE_EQ(value, row.value);
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), row.code) << error.GetText();
    }
}
} // namespace

// Semicolons, commas and both line end characters separate statements, and in a call they separate
// arguments too. A comment swallows the one line end character that closes it: in "x=1 #
// note\ny=2" nothing is left between the statements and the text is refused, while after a CR LF
// pair the LF remains as separator. An assignment is a value and can stand inside an expression,
// so "2*x=3" gives 6.
TEST(VhEvaluateDouble, ExpressionTable)
{
    // Comparisons share the level of sums and group left, so "1<2+3" is (1<2)+3 = 4. The prefix
    // minus binds before the power, (-2)^2 = 4, and powers group right, 2^9 = 512. In numbers
    // "0x.8" is 8/16 = 0.5, and a second point is skipped. The condition of "if" counts as true
    // from a magnitude of one half, so -0.5 picks the second argument and 0.4 the third. A name
    // followed by parentheses is a call even when a variable shares it.
    const EvaluateCase rows[] = {
        // Statements, separators and comments.
        {"empty text", "", 0, 0},
        {"separators only", ";;\n\r,", 0, 0},
        {"comment only", "# nothing here", 0, 0},
        {"last statement wins", "1;2;3", 3, 0},
        {"trailing separator", "4;", 4, 0},
        {"comment takes its line end", "x=1 # note\ny=2", 0, VhFormatErr},
        {"separator before comment", "x=1; # note\ny=2", 2, 0},
        {"CR LF after comment", "x=1 # note\r\ny=2", 2, 0},
        {"hash inside comment", "5 # a # b\n", 5, 0},
        {"blanks and tabs", " \t1 +\t2 ", 3, 0},
        // Number forms.
        {"decimal", "0.25", 0.25, 0},
        {"leading point", ".5", 0.5, 0},
        {"point alone", ".", 0, 0},
        {"hex", "0x1F", 31, 0},
        {"hex upper prefix", "0XfF", 255, 0},
        {"hex fraction", "0x.8", 0.5, 0},
        {"hex alone", "0x", 0, 0},
        {"binary", "0b101", 5, 0},
        {"second point skipped", "1.5.5", 1.55, 0},
        {"letter in decimal", "1a", 0, VhFormatErr},
        {"no exponent notation", "1e5", 0, VhFormatErr},
        {"bad binary digit", "0b102", 0, VhFormatErr},
        {"huge decimal",
         "1000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000",
         std::numeric_limits<double>::infinity(), 0},
        // Precedence and grouping.
        {"comparison shares the sum level", "1<2+3", 4, 0},
        {"prefix minus binds tighter than power", "-2^2", 4, 0},
        {"power groups right", "2^3^2", 512, 0},
        {"division groups left", "8/2/2", 2, 0},
        {"product before sum", "1+2*3", 7, 0},
        {"parentheses", "(1+2)*3", 9, 0},
        {"greater", "3>2", 1, 0},
        {"equality", "2==2", 1, 0},
        {"not equal", "2==3", 0, 0},
        // Division by zero yields NaN.
        {"divide by zero", "1/0", NaN, 0},
        {"reciprocal of zero", "!0", NaN, 0},
        {"reciprocal", "!4", 0.25, 0},
        {"tilde passes", "~3", 3, 0},
        {"NaN compares false", "(1/0)==(1/0)", 0, 0},
        // Functions.
        {"avg", "avg(1,2,6)", 3, 0},
        {"norm is the mean", "norm(1,2,6)", 3, 0},
        {"max", "max(1,2,6)", 6, 0},
        {"min of one", "min(4)", 4, 0},
        {"sum", "sum(1;2\n3)", 6, 0},
        {"if below half", "if(0.4,1,2)", 2, 0},
        {"if negative half", "if(-0.5,1,2)", 1, 0},
        {"if with two arguments", "if(1,2)", 0, VhUndefProc},
        {"sqrt with two arguments", "sqrt(4,9)", 0, VhUndefProc},
        {"unknown function", "foo(1)", 0, VhUndefProc},
        {"frac keeps sign", "frac(-1.25)", -0.25, 0},
        {"abs", "abs(-3)", 3, 0},
        {"pow", "pow(2,10)", 1024, 0},
        {"atan2 quadrant", "atan2(1,-1)", std::atan2(1.0, -1.0), 0},
        {"sqrt", "sqrt(2)", std::sqrt(2.0), 0},
        {"log is natural", "log(exp(2))", 2, 0},
        {"log10", "log10(1000)", 3, 0},
        {"call even when a variable has the name", "sin=2; sin(0)", 0, 0},
        // Assignments.
        {"assignment is a value", "2*x=3", 6, 0},
        {"chained assignment", "y=x=2; x+y", 4, 0},
        {"compound", "a=2; a+=3; a*=4; a-=1; a/=19", 1, 0},
        // Errors.
        {"undefined variable", "y", 0, VhEvaluationErr},
        {"compound on undefined", "y+=1", 0, VhEvaluationErr},
        {"empty argument list", "f()", 0, VhFormatErr},
        {"dangling operator", "1+", 0, VhFormatErr},
        {"missing parenthesis", "(1+2", 0, VhFormatErr},
        {"trailing garbage", "1 2", 0, VhFormatErr},
        {"bad character", "1 % 2", 0, VhFormatErr},
        {"underscore", "a_b=1", 0, VhFormatErr},
        {"high byte", "x=\xc3\xa4", 0, VhFormatErr},
        {"bracket in number evaluator", "[1]", 0, VhUndefProc},
        {"unclosed call", "max(1,2", 0, VhFormatErr},
    };
    for (const EvaluateCase& row : rows)
    {
        // A shared evaluator would still know y from the earlier rows, and the undefined variable
        // row would find a value.
        VhEvaluateDouble evaluator;
        EvaluateCheck(evaluator, row);
    }
}

TEST(VhEvaluateDouble, NestingIsBoundedNotFatal)
{
    VhEvaluateDouble evaluator;
    // Ordinary nesting has to pass; fifty levels stay within the limit.
    std::string moderate = std::string(50, '(') + "1" + std::string(50, ')');
    EXPECT_EQ(evaluator.EvaluateText(VhString(moderate.c_str())), 1.0);
    std::string powers = "2";
    // Powers group right, so each further one nests deeper although no parenthesis is involved.
    for (int i = 0; i < 50000; ++i)
        powers += "^2";
    // The minus signs and the powers are well formed, so their format error can come from the
    // depth alone; the parentheses are also left open.
    const std::string hostile[] = {std::string(100000, '(') + "1", std::string(100000, '-') + "1",
                                   powers};
    for (const std::string& text : hostile)
    {
        try
        {
            evaluator.EvaluateText(VhString(text.c_str()));
            // This records the failure and goes on with the next text, where FAIL would leave the
            // test.
            ADD_FAILURE() << "no error";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhFormatErr);
        }
    }
}

TEST(VhEvaluateDouble, FormulaTransformUse)
{
    VhEvaluateDouble evaluator;
    evaluator.SetText(VhString("x0=60+0.25*x0\nx1=0.75*x1\nx2=0.75*x2"));
    EXPECT_TRUE(evaluator.ContainsToken(VhTokenName, VhString("x1")));
    EXPECT_FALSE(evaluator.ContainsToken(VhTokenName, VhString("x3")));
    EXPECT_TRUE(evaluator.ContainsToken(VhTokenNumber, VhString("0.75")));
    EXPECT_TRUE(evaluator.ContainsToken(VhTokenAssign, VhString()));
    EXPECT_FALSE(evaluator.ContainsToken(VhTokenPower, VhString()));

    evaluator.SetVariable(VhString("x0"), 40);
    evaluator.SetVariable(VhString("x1"), 20);
    evaluator.SetVariable(VhString("x2"), -8);
    // The result is that of the last statement, 0.75 * -8 = -6.
    EXPECT_DOUBLE_EQ(evaluator.Evaluate(), -6);
    // The formula reads the old x0 and then replaces it: 60 + 0.25 * 40 = 70.
    EXPECT_DOUBLE_EQ(evaluator.GetVariable(VhString("x0")), 70);
    EXPECT_DOUBLE_EQ(evaluator.GetVariable(VhString("x1")), 15);
    EXPECT_DOUBLE_EQ(evaluator.GetVariable(VhString("x2")), -6);

    // Variables persist from one evaluation to the next until cleared.
    EXPECT_DOUBLE_EQ(evaluator.Evaluate(), -4.5);
    evaluator.ClearVariables();
    try
    {
        evaluator.Evaluate();
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhEvaluationErr);
        // The first statement already reads x0, so that is the name reported.
        EXPECT_STREQ(error.GetText(), "Undefined: x0");
    }
}

TEST(VhEvaluateDouble, UndefinedVariableNamesItself)
{
    VhEvaluateDouble evaluator;
    try
    {
        evaluator.EvaluateText(VhString("1 + y"));
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        // The number is written out to pin the value of the code, which the table above expects as
        // VhEvaluationErr for the same kind of failure.
        EXPECT_EQ(error.GetCode(), 21);
        EXPECT_STREQ(error.GetText(), "Undefined: y");
    }
}

TEST(VhEvaluateDouble, RandomNumbersStayInRange)
{
    VhEvaluateDouble evaluator;
    // One draw could fall in range by chance, so the call is repeated; both bounds are allowed.
    for (int i = 0; i < 100; ++i)
    {
        double r = evaluator.EvaluateText(VhString("rnd(10)"));
        EXPECT_GE(r, 0.0);
        EXPECT_LE(r, 10.0);
    }
}

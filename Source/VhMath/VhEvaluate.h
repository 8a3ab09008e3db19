#pragma once

#include "VhDictionary.h"
#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>

// Both evaluators' "rnd" start from this seed, so a script gives the same numbers in every run.
constexpr int32_t VhEvaluateRandomSeed = 123456789;

// The one-argument functions both evaluators know: exp, sin, cos, tan, log, log10, sqrt, abs or
// fabs, frac; null for another name. "rnd" is not one: each evaluator keeps its own generator.
using VhScalarFunction = double (*)(double);
VhScalarFunction VhFindScalarFunction(const VhString& name);

// Token kinds; the numbers are part of the interface (ContainsToken takes them).
enum VhEvaluateToken : int32_t
{
    VhTokenNone = -1,
    VhTokenEnd = 0,
    VhTokenSeparator = 1,
    VhTokenName = 2,
    VhTokenNumber = 3,
    VhTokenOpenBracket = 4,
    VhTokenCloseBracket = 5,
    VhTokenOpenParen = 6,
    VhTokenCloseParen = 7,
    VhTokenAssign = 8,
    VhTokenAddAssign = 9,
    VhTokenSubAssign = 10,
    VhTokenMulAssign = 11,
    VhTokenDivAssign = 12,
    VhTokenPlus = 13,
    VhTokenMinus = 14,
    VhTokenTimes = 15,
    VhTokenDivide = 16,
    VhTokenPower = 17,
    VhTokenEqual = 18,
    VhTokenLess = 19,
    VhTokenGreater = 20,
    VhTokenNot = 21,
    VhTokenTilde = 22,
};

// Tokeniser, recursive-descent parser and variable store of the formula evaluators. It
// evaluates while it parses; operators are calls of functions named by their symbols.
template <class V> class VhEvaluateBase
{
public:
    VhEvaluateBase() = default;
    VhEvaluateBase(const VhEvaluateBase&) = delete;
    VhEvaluateBase& operator=(const VhEvaluateBase&) = delete;
    virtual ~VhEvaluateBase() = default;

    virtual void SetText(const VhString& text);
    virtual V Evaluate();
    virtual V EvaluateText(const VhString& text);
    virtual void ClearVariables();
    virtual void SetVariable(const VhString& name, const V& value);
    virtual V GetVariable(const VhString& name);
    virtual bool ContainsToken(int32_t kind, const VhString& text);
    virtual void NextToken();
    virtual V ParseSum();
    virtual V ParseTerm();
    virtual V ParsePower();
    virtual V ParsePrimary();
    virtual V CallFunction(const VhString& name, const VhRefArray<V>& args);
    virtual V NumberValue();
    virtual V ParseBracket();
    virtual char GetChar();
    virtual char NextChar();
    virtual V DefaultValue();
    virtual double NumberFromText();
    virtual VhString ReadTokenText();
    virtual VhRefArray<V> ParseArguments();

    int32_t GetTokenKind() const { return m_TokenKind; }
    const VhString& GetTokenText() const { return m_TokenText; }
    int32_t GetPosition() const { return m_Position; }

protected:
    // Bounds the parser's recursion so that a hostile text cannot exhaust the stack.
    class DepthGuard
    {
    public:
        explicit DepthGuard(VhEvaluateBase& owner);
        ~DepthGuard() { --m_Owner.m_Depth; }

    private:
        VhEvaluateBase& m_Owner;
    };
    static constexpr int32_t MaxDepth = 600;

    VhDictionary<VhString, V> m_Variables;
    int32_t m_TokenKind = VhTokenSeparator;
    VhString m_TokenText;
    VhString m_Text;
    int32_t m_Position = 0;
    int32_t m_Depth = 0;
};

class VhEvaluateDouble : public VhEvaluateBase<double>
{
public:
    double CallFunction(const VhString& name, const VhRefArray<double>& args) override;
    double NumberValue() override;
    double DefaultValue() override;
};

class VhEvaluateMatrix : public VhEvaluateBase<VhMatrix>
{
public:
    VhMatrix CallFunction(const VhString& name, const VhRefArray<VhMatrix>& args) override;
    VhMatrix NumberValue() override;
    VhMatrix ParseBracket() override;
    VhMatrix DefaultValue() override;

    // '[ 1 2; 3 4 ]' for the 2 x 2 matrix of 1, 2, 3, 4; each element printed with the format
    // or " %g".
    virtual VhString FormatMatrix(const VhMatrix& matrix, const char* format);
    virtual bool IsScalar(const VhMatrix& matrix);
    virtual VhMatrix MakeScalar(double value);
    virtual VhMatrix ParseMatrixLiteral();
};

#include "VhEvaluate.h"

#include "VhError.h"
#include "VhRandom.h"

#include <cmath>
#include <cstdio>

namespace
{
VhMatrix PseudoInverse(const VhMatrix& m)
{
    VhMatrix out;
    m.PseudoInverse(out, 1e-6, nullptr);
    return out;
}

// Truncates index + 0.5 toward zero; values beyond the int range can be no valid index.
int32_t ElementIndex(double value)
{
    double t = std::trunc(value + 0.5);
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) VH_THROW(VhIndexError);
    return static_cast<int32_t>(t);
}
} // namespace

VhMatrix VhEvaluateMatrix::DefaultValue()
{
    return VhMatrix(0, 0, 0);
}

VhMatrix VhEvaluateMatrix::NumberValue()
{
    return MakeScalar(NumberFromText());
}

VhMatrix VhEvaluateMatrix::ParseBracket()
{
    return ParseMatrixLiteral();
}

bool VhEvaluateMatrix::IsScalar(const VhMatrix& matrix)
{
    return matrix.GetRows() == 1 && matrix.GetCols() == 1;
}

VhMatrix VhEvaluateMatrix::MakeScalar(double value)
{
    VhMatrix m(1, 1, 0);
    m(0, 0) = value;
    return m;
}

VhString VhEvaluateMatrix::FormatMatrix(const VhMatrix& matrix, const char* format)
{
    if (!format) format = " %g";
    VhString text("[");
    char buffer[64];
    for (int32_t r = 0; r < matrix.GetRows(); ++r)
    {
        if (r > 0) text += ";";
        for (int32_t c = 0; c < matrix.GetCols(); ++c)
        {
            std::snprintf(buffer, sizeof buffer, format, matrix.Get(r, c));
            text += buffer;
        }
    }
    text += " ]";
    return text;
}

VhMatrix VhEvaluateMatrix::ParseMatrixLiteral()
{
    VhMatrix result(1, 1, 0);
    int32_t rows = 1;
    int32_t cols = 1;
    for (int32_t j = 0; j < rows; ++j)
    {
        NextToken();
        for (int32_t k = 0; k < cols; ++k)
        {
            VhMatrix element = ParsePrimary();
            if (!IsScalar(element)) VH_THROW(VhWrongDataType);
            result.GetRef(j, k) = element.Get(0, 0);
            if (j == 0 && m_TokenKind != VhTokenSeparator && m_TokenKind != VhTokenCloseBracket)
            {
                ++cols;
                result.Resize(rows, cols);
            }
        }
        if (m_TokenKind == VhTokenSeparator)
        {
            ++rows;
            result.Resize(rows, cols);
        }
    }
    if (m_TokenKind != VhTokenCloseBracket) VH_THROW(VhFormatErr);
    return result;
}

VhMatrix VhEvaluateMatrix::CallFunction(const VhString& name, const VhRefArray<VhMatrix>& args)
{
    int32_t n = args.GetCount();
    if (n == 1)
    {
        VhMatrix a = args.GetAt(0);
        if (name == "+" || name == "~") return a;
        if (name == "-") return VhScaleMatrix(a, -1.0);
        if (name == "!") return PseudoInverse(a);
        if (name == "inv") return VhInvertMatrix(a);
        if (name == "trans") return VhTransposeMatrix(a);
        if (name == "min") return MakeScalar(a.Min());
        if (name == "max") return MakeScalar(a.Max());
        if (name == "sum") return MakeScalar(a.Sum());
        if (name == "avg") return MakeScalar(a.Mean());

        const VhScalarFunction function = VhFindScalarFunction(name);
        if (function || name == "rnd")
        {
            if (!IsScalar(a))
                VH_THROW_MSG(VhUndefProc, (VhString("Function needs a scalar: ") + name).CStr());
            const double x = a.Get(0, 0);
            if (function) return MakeScalar(function(x));
            // A generator of its own, apart from the number evaluator's.
            static VhRandom generator(VhEvaluateRandomSeed);
            return MakeScalar(generator.Uniform(0.0, x));
        }
    }
    else if (n == 2)
    {
        VhMatrix a = args.GetAt(0);
        VhMatrix b = args.GetAt(1);
        bool scalarA = IsScalar(a);
        bool scalarB = IsScalar(b);
        if (name == "+") return scalarB ? VhAddScalarToMatrix(a, b.Get(0, 0)) : VhAddMatrices(a, b);
        if (name == "-")
            return scalarB ? VhSubtractScalarFromMatrix(a, b.Get(0, 0)) : VhSubtractMatrices(a, b);
        if (name == "*")
        {
            if (scalarA) return VhScaleMatrix(a.Get(0, 0), b);
            if (scalarB) return VhScaleMatrix(a, b.Get(0, 0));
            return VhMultiplyMatrices(a, b);
        }
        if (name == "/")
        {
            if (!scalarB) return VhMultiplyMatrices(a, PseudoInverse(b));
            VhMatrix result = a;
            result.Divide(b.Get(0, 0));
            return result;
        }
        if (name == "^")
        {
            if (!scalarB) VH_THROW_MSG(VhUndefProc, "Matrix power needs a scalar exponent");
            return VhPowMatrix(a, b.Get(0, 0));
        }
        if (name == "==") return MakeScalar(VhMatricesEqual(a, b) ? 1.0 : 0.0);

        int32_t i = m_Variables.FindKey(name);
        if (i >= 0)
        {
            if (!scalarA || !scalarB) VH_THROW(VhWrongDataType);
            VhMatrix m = m_Variables.GetValueAt(i);
            return MakeScalar(m.Get(ElementIndex(a.Get(0, 0)), ElementIndex(b.Get(0, 0))));
        }
    }
    VH_THROW_MSG(VhUndefProc, (VhString("Unknown function: ") + name).CStr());
}

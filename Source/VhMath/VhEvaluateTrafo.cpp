#include "VhEvaluateTrafo.h"

#include "VhError.h"
#include "VhProgress.h"
#include "VhSystem.h"

namespace
{
constexpr uint32_t kProgressIntervalMs = 200;

// Channel k is named by one character after the prefix, so from k = 10 on the names are no longer
// identifiers a formula can write.
VhString ChannelName(char prefix, int32_t k)
{
    VhString name;
    name += prefix;
    name += static_cast<char>('0' + k);
    return name;
}
} // namespace

VhEvaluateTrafo::VhEvaluateTrafo(const VhString& formula) : m_Formula(formula)
{
    m_Numbers = std::make_unique<VhEvaluateDouble>();
    m_Numbers->SetText(m_Formula);
    if (m_Numbers->ContainsToken(VhTokenOpenBracket, VhString()))
    {
        m_Numbers.reset();
        m_Matrices = std::make_unique<VhEvaluateMatrix>();
        m_Matrices->SetText(m_Formula);
    }
}

VhVector VhEvaluateTrafo::Apply(const VhVector& in)
{
    if (m_Numbers) return ApplyNumbers(in);
    if (m_Matrices) return ApplyMatrixFormula(in);
    VH_THROW_MSG(VhPtrInvalid, "the formula transform has no evaluator");
}

VhVector VhEvaluateTrafo::ApplyNumbers(const VhVector& in)
{
    VhVector out(in);
    const int32_t n = in.GetSize();
    const int32_t m = m_YValues.GetSize();
    m_Numbers->SetText(m_Formula);
    if (m_Numbers->ContainsToken(VhTokenName, "xi"))
        for (int32_t i = 0; i < n; ++i)
        {
            m_Numbers->SetVariable("xi", in.GetValue(i));
            if (i < m) m_Numbers->SetVariable("yi", m_YValues.GetValue(i));
            m_Numbers->Evaluate();
            out.GetValueRef(i) = m_Numbers->GetVariable("xi");
        }
    for (int32_t k = 0; k < n; ++k)
        m_Numbers->SetVariable(ChannelName('x', k), out.GetValue(k));
    for (int32_t k = 0; k < m; ++k)
        m_Numbers->SetVariable(ChannelName('y', k), m_YValues.GetValue(k));
    m_Numbers->Evaluate();
    for (int32_t k = 0; k < n; ++k)
        out.GetValueRef(k) = m_Numbers->GetVariable(ChannelName('x', k));
    return out;
}

VhVector VhEvaluateTrafo::ApplyMatrixFormula(const VhVector& in)
{
    m_Matrices->SetText(m_Formula);
    m_Matrices->SetVariable("x", VhMatrix(in));
    if (m_YValues.GetSize() > 0) m_Matrices->SetVariable("y", VhMatrix(m_YValues));
    m_Matrices->Evaluate();
    VhVector out = m_Matrices->GetVariable("x").GetColumn(0);
    out.SetType(in.GetType());
    return out;
}

VhMatrix VhEvaluateTrafo::ApplyMatrix(const VhMatrix& in, VhProgress* progress)
{
    VhMatrix result;
    const int32_t n = in.GetCols();
    if (n <= 0)
    {
        result.SetType(GetDstType(in.GetType()));
        return result;
    }
    uint32_t clock = VhSystem::GetClock();
    for (int32_t i = 0; i < n; ++i)
    {
        if (progress && n > 1 && VhSystem::ElapsedClock(clock) > kProgressIntervalMs)
        {
            progress->SetProgress(static_cast<double>(i) / (n - 1));
            clock = VhSystem::GetClock();
        }
        const VhVector out = Apply(in.GetColumn(i));
        if (i == 0)
        {
            result.Resize(out.GetSize(), n);
            result.SetType(out.GetType());
        }
        result.SetColumn(i, out);
    }
    if (progress) progress->SetProgress(1.0);
    return result;
}

void VhEvaluateTrafo::SetVariable(const VhString& name, double value)
{
    if (m_Numbers)
        m_Numbers->SetVariable(name, value);
    else if (m_Matrices)
        m_Matrices->SetVariable(name, VhMatrix(VhVector(1, 0, &value)));
}

double VhEvaluateTrafo::GetVariable(const VhString& name)
{
    if (m_Numbers) return m_Numbers->GetVariable(name);
    if (m_Matrices) return m_Matrices->GetVariable(name).Get(0, 0);
    return 0.0;
}

bool VhEvaluateTrafo::UsesVariable(const VhString& name)
{
    if (m_Numbers)
    {
        m_Numbers->SetText(m_Formula);
        return m_Numbers->ContainsToken(VhTokenName, name);
    }
    if (m_Matrices)
    {
        m_Matrices->SetText(m_Formula);
        return m_Matrices->ContainsToken(VhTokenName, name);
    }
    return false;
}

#include "VhError.h"
#include "VhLinearization.h"
#include "VhSplitRun.h"
#include "VhThread.h"

#include <algorithm>
#include <vector>

namespace
{
// The highest count that the one count character of the text form can carry.
constexpr int32_t MaxTextCurves = 255 - '0';
} // namespace

VhVectorLinearization::VhVectorLinearization()
{
    m_Curves.SetGrowthStep(10000);
}

int32_t VhVectorLinearization::GetSrcDim() const
{
    return GetCount();
}

int32_t VhVectorLinearization::GetDstDim(int32_t) const
{
    return GetCount();
}

VhColorType VhVectorLinearization::GetSrcType() const
{
    return 0;
}

VhColorType VhVectorLinearization::GetDstType(VhColorType srcType) const
{
    return srcType;
}

VhVector VhVectorLinearization::Apply(const VhVector& in)
{
    return ApplyForward(in);
}

void VhVectorLinearization::InitParams()
{
    SetParam(1, "1");
}

void VhVectorLinearization::Reset()
{
    InitParams();
    for (int32_t i = 0; i < GetCount(); ++i)
        m_Curves.At(i).SetIdentity();
}

bool VhVectorLinearization::IsIdentity(double tolerance) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        if (!m_Curves.GetAt(i).IsIdentity(tolerance)) return false;
    }
    return true;
}

VhVector VhVectorLinearization::ApplyCurves(const VhVector& in, bool inverse) const
{
    const int32_t n = GetCount();
    if (in.GetSize() < n)
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("%d values for %d curves", in.GetSize(), n).CStr());
    VhVector out(in);
    out.Unshare();
    for (int32_t i = 0; i < n; ++i)
    {
        const VhCurveLinearization& curve = m_Curves.PeekAt(i);
        out[i] = inverse ? curve.InverseEvaluate(out[i]) : curve.Evaluate(out[i]);
    }
    return out;
}

VhVector VhVectorLinearization::ApplyForward(const VhVector& in)
{
    return ApplyCurves(in, false);
}

VhVector VhVectorLinearization::ApplyInverse(const VhVector& in)
{
    return ApplyCurves(in, true);
}

void VhVectorLinearization::Invert()
{
    // All or nothing: a curve that cannot be inverted leaves every curve as it was. Each curve
    // on a worker of its own: a sampled curve's inverse evaluates thousands of points.
    const int32_t n = m_Curves.GetCount();
    std::vector<VhCurveLinearization> inverted;
    inverted.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        inverted.push_back(m_Curves.PeekAt(i));
    VhRunPieces(
        n, std::min(VhProcessorCount(), n),
        [&](int32_t curve, int32_t) { inverted[size_t(curve)].Invert(); }, VhPiecesFinished());
    VhRefArray<VhCurveLinearization> curves(n);
    for (int32_t i = 0; i < n; ++i)
        curves.At(i) = inverted[size_t(i)];
    m_Curves = curves;
}

void VhVectorLinearization::SetCount(int32_t n)
{
    const int32_t old = GetCount();
    m_Curves.SetCount(n);
    // Slots kept from an earlier, longer count may still hold curves.
    for (int32_t i = old; i < GetCount(); ++i)
        m_Curves.At(i).SetIdentity();
}

int32_t VhVectorLinearization::GetCount() const
{
    return m_Curves.GetCount();
}

VhString VhVectorLinearization::ToText(const char* format) const
{
    const int32_t n = GetCount();
    if (n > MaxTextCurves)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("text of %d curves (at most %d)", n, MaxTextCurves).CStr());
    VhString text(static_cast<char>('0' + n));
    text += ' ';
    for (int32_t i = 0; i < n; ++i)
        text += m_Curves.GetAt(i).ToText(format);
    return text;
}

void VhVectorLinearization::FromText(const VhString& text)
{
    const int32_t length = text.Length();
    if (length == 0)
    {
        SetCount(0);
        return;
    }
    const int32_t first = static_cast<uint8_t>(text.CStr()[0]);
    if (first < '1')
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("curve text starting with character %d", first).CStr());
    const int32_t count = first - '0';
    const int32_t piece = length > 2 ? (length - 2) / count : 0;
    VhRefArray<VhCurveLinearization> curves;
    curves.SetCount(count);
    for (int32_t i = 0; i < count; ++i)
        curves.At(i).FromText(piece > 0 ? text.Mid(2 + i * piece, piece) : VhString());
    m_Curves = curves;
}

void VhVectorLinearization::AppendLinearization(const VhVectorLinearization& other)
{
    const int32_t n = GetCount();
    if (other.GetCount() < n)
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("appending %d curves to %d", other.GetCount(), n).CStr());
    // other may be this object.
    const VhRefArray<VhCurveLinearization> outer(other.m_Curves);
    VhRefArray<VhCurveLinearization> curves(m_Curves);
    for (int32_t i = 0; i < n; ++i)
        curves.At(i).AppendCurve(outer.GetAt(i), 0);
    m_Curves = curves;
}

VhCurveLinearization& VhVectorLinearization::GetCurve(int32_t i)
{
    return m_Curves.At(i);
}

VhCurveLinearization VhVectorLinearization::GetCurve(int32_t i) const
{
    return m_Curves.GetAt(i);
}

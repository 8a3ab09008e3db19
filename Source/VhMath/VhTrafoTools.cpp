/*
 * Implements small vector steps: a matrix product, a change of size and type, clamping, delegation
 * to one of two members, and channel reordering. Steps that change elements work on a copy of the
 * input and return it. Where a step overrides the dimension and type queries, it answers from the
 * same members Apply uses, so replacing a matrix or member changes both together. The channel map
 * is grown by SetChannel, shortened by Trim and read by Apply in either direction.
 */
#include "VhTrafoTools.h"

#include "VhError.h"

#include <algorithm>

VhMatrixTrafo::VhMatrixTrafo(const VhMatrix& matrix) : m_Matrix(matrix) {}

int32_t VhMatrixTrafo::GetSrcDim() const
{
    return m_Matrix.GetCols();
}

int32_t VhMatrixTrafo::GetDstDim(int32_t) const
{
    return m_Matrix.GetRows();
}

VhColorType VhMatrixTrafo::GetDstType(VhColorType) const
{
    return m_Matrix.GetType();
}

VhVector VhMatrixTrafo::Apply(const VhVector& in)
{
    if (m_Matrix.GetCols() == 0) return in;
    return VhMultiplyMatrixVector(m_Matrix, in);
}

VhMatrix VhMatrixTrafo::GetMatrix() const
{
    return m_Matrix;
}

void VhMatrixTrafo::SetMatrix(const VhMatrix& matrix)
{
    m_Matrix = matrix;
}

VhSetDimTypeTrafo::VhSetDimTypeTrafo(int32_t channels, VhColorType colorType)
    : m_Channels(channels), m_ColorType(colorType)
{
}

int32_t VhSetDimTypeTrafo::GetDstDim(int32_t) const
{
    return m_Channels;
}

VhColorType VhSetDimTypeTrafo::GetDstType(VhColorType) const
{
    return m_ColorType;
}

VhVector VhSetDimTypeTrafo::Apply(const VhVector& in)
{
    VhVector out(in);
    // An input that already fits goes back without the rebuild that Resize would do.
    if (out.GetSize() == m_Channels && out.GetType() == m_ColorType) return out;
    out.Resize(m_Channels);
    out.SetType(m_ColorType);
    return out;
}

void VhSetDimTypeTrafo::InitParams()
{
    // Every channel keeps its own value, so chains may treat this step as channel by channel.
    SetParam(1, "1");
    VhTrafo::InitParams();
}

VhVector VhLimitVectorFunc::Apply(const VhVector& in)
{
    VhVector out(in);
    for (int32_t i = 0; i < out.GetSize(); ++i)
    {
        double& x = out[i];
        // The order decides crossing limits: 4 with lower 5 and upper 3 is first raised to 5 and
        // then cut to 3.
        if (i < m_Lower.GetSize()) x = std::max(x, m_Lower[i]);
        if (i < m_Upper.GetSize()) x = std::min(x, m_Upper[i]);
    }
    return out;
}

void VhLimitVectorFunc::SetLimits(const VhVector& lower, const VhVector& upper)
{
    m_Lower = lower;
    m_Upper = upper;
}

VhMergeTrafo::VhMergeTrafo(VhTrafo* first, VhTrafo* second, bool adopt, double weight)
    : m_First(first, adopt), m_Second(second, adopt), m_Weight(weight)
{
}

VhTrafo* VhMergeTrafo::Leading() const
{
    return m_First.Get() ? m_First.Get() : m_Second.Get();
}

int32_t VhMergeTrafo::GetSrcDim() const
{
    const VhTrafo* leading = Leading();
    return leading ? leading->GetSrcDim() : 0;
}

int32_t VhMergeTrafo::GetDstDim(int32_t srcDim) const
{
    const VhTrafo* leading = Leading();
    // Without members the asked dimension comes back, in step with Apply, which then returns its
    // input.
    return leading ? leading->GetDstDim(srcDim) : srcDim;
}

VhColorType VhMergeTrafo::GetSrcType() const
{
    const VhTrafo* leading = Leading();
    return leading ? leading->GetSrcType() : 0;
}

VhColorType VhMergeTrafo::GetDstType(VhColorType srcType) const
{
    const VhTrafo* leading = Leading();
    return leading ? leading->GetDstType(srcType) : srcType;
}

VhVector VhMergeTrafo::Apply(const VhVector& in)
{
    VhTrafo* leading = Leading();
    return leading ? leading->Apply(in) : in;
}

void VhMergeTrafo::SetFirst(VhTrafo* trafo, bool adopt)
{
    // The old member loses this object's reference here, so a pointer taken earlier from GetFirst
    // may no longer be valid.
    m_First = VhObjectPtr<VhTrafo>(trafo, adopt);
}

void VhMergeTrafo::SetSecond(VhTrafo* trafo, bool adopt)
{
    m_Second = VhObjectPtr<VhTrafo>(trafo, adopt);
}

VhTrafo* VhMergeTrafo::GetFirst() const
{
    return m_First.Get();
}

VhTrafo* VhMergeTrafo::GetSecond() const
{
    return m_Second.Get();
}

void VhMergeTrafo::SetWeight(double weight)
{
    m_Weight = weight;
}

double VhMergeTrafo::GetWeight() const
{
    return m_Weight;
}

// Ignores the vector; a derived merge can override it to let the weight depend on the input.
double VhMergeTrafo::GetWeight(const VhVector&) const
{
    return m_Weight;
}

VhChannelOrderTrafo::VhChannelOrderTrafo()
{
    m_Map.SetGrowthStep(10000);
}

VhVector VhChannelOrderTrafo::Apply(const VhVector& in)
{
    // Starting from a copy leaves channels beyond the map in place. Map (2, 0, 1) turns (a, b, c)
    // into (b, c, a), and inverse turns that back into (a, b, c).
    VhVector out(in);
    const int32_t n = std::min(m_Map.GetCount(), in.GetSize());
    for (int32_t i = 0; i < n; ++i)
    {
        if (m_Inverse)
            out.GetValueRef(i) = in.GetValue(m_Map.GetAt(i));
        else
            out.GetValueRef(m_Map.GetAt(i)) = in.GetValue(i);
    }
    return out;
}

void VhChannelOrderTrafo::Clear()
{
    // With an empty map, Apply returns its input unchanged in both directions.
    m_Map.SetCount(0);
}

void VhChannelOrderTrafo::SetChannel(int32_t index, int32_t value)
{
    if (index < 0)
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("channel order index %d is negative", index).CStr());
    // The map has to reach the value as well as the index. Setting channel 0 to 2 in an empty map
    // grows it to (0, 1, 2) and leaves (2, 1, 2), which is a true reordering only once the other
    // entries are set too.
    const int32_t needed = std::max(index, value) + 1;
    if (needed > m_Map.GetCount())
    {
        int32_t k = m_Map.GetCount();
        m_Map.SetCount(needed);
        for (; k < needed; ++k)
            m_Map[k] = k;
    }
    m_Map[index] = value;
}

void VhChannelOrderTrafo::Trim()
{
    int32_t count = m_Map.GetCount();
    // Apply leaves channels past the map alone, so (1, 0, 2, 3) and (1, 0) reorder alike.
    while (count > 0 && m_Map.GetAt(count - 1) == count - 1)
        --count;
    m_Map.SetCount(count);
}

void VhChannelOrderTrafo::SetMapping(const VhString& text)
{
    VhRefArray<int32_t> numbers;
    int32_t position = 0;
    for (VhString token = text.NextToken(position, false, " \t\r\n"); !token.IsEmpty();
         token = text.NextToken(position, false, " \t\r\n"))
        numbers.Append(token.ToLong());
    // Cuts off entries of a longer earlier map; the loop then sets all that remain. The text "1 0
    // 3" makes SetChannel grow the map to 4 entries, and Trim takes the identity at the end off
    // again, leaving (1, 0, 3).
    m_Map.SetCount(numbers.GetCount());
    for (int32_t k = 0; k < numbers.GetCount(); ++k)
        SetChannel(k, numbers.GetAt(k));
    Trim();
}

void VhChannelOrderTrafo::ToggleInverse()
{
    m_Inverse = !m_Inverse;
}

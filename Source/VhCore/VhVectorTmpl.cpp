#include "VhVectorTmpl.h"

#include "VhError.h"

#include <cstring>
#include <functional>
#include <new>
#include <type_traits>

namespace
{
// All element arithmetic goes through uint32_t: it wraps modulo 2^32, which a conversion back to
// T reduces to the modulus of T, so signed overflow never happens.
template <typename T> uint32_t Bits(T v)
{
    return static_cast<uint32_t>(v);
}

template <typename T> T FromBits(uint32_t v)
{
    return static_cast<T>(v);
}

template <typename T> T AddT(T a, T b)
{
    return FromBits<T>(Bits(a) + Bits(b));
}

template <typename T> T SubT(T a, T b)
{
    return FromBits<T>(Bits(a) - Bits(b));
}

template <typename T> T MulT(T a, T b)
{
    return FromBits<T>(Bits(a) * Bits(b));
}

template <typename T> T DivT(T a, T b)
{
    // The one signed quotient that does not fit (minimum / -1) wraps like the negation it is.
    if constexpr (std::is_signed_v<T>)
        if (b == T(-1)) return FromBits<T>(0u - Bits(a));
    return static_cast<T>(a / b);
}

// Exact absolute value and absolute difference; both fit in 32 unsigned bits.
template <typename T> uint32_t AbsBits(T a)
{
    if constexpr (std::is_signed_v<T>)
        if (a < 0) return 0u - Bits(a);
    return Bits(a);
}

template <typename T> uint32_t AbsDiffBits(T a, T b)
{
    return a > b ? Bits(a) - Bits(b) : Bits(b) - Bits(a);
}

// One step of a Norm or Distance reduction over absolute values d.
uint32_t Accumulate(int32_t kind, uint32_t acc, uint32_t d)
{
    if (kind == 0) return d > acc ? d : acc;
    if (kind == 1) return acc + d;
    return acc + d * d;
}
} // namespace

template <typename T> VhVectorTmpl<T>::VhVectorTmpl(const VhVectorTmpl& other)
{
    Resize(other.m_Length);
    if (m_Length > 0) std::memcpy(m_Data, other.m_Data, sizeof(T) * size_t(m_Length));
}

template <typename T> VhVectorTmpl<T>::~VhVectorTmpl()
{
    if (m_Length > 4) delete[] m_Data;
}

template <typename T> int32_t VhVectorTmpl<T>::GetSize() const
{
    return m_Length;
}

template <typename T> void VhVectorTmpl<T>::Resize(int32_t n)
{
    if (n < 0) n = 0;
    if (n == m_Length) return;
    T* fresh = nullptr;
    if (n > 4)
    {
        try
        {
            fresh = new T[size_t(n)];
        }
        catch (const std::bad_alloc&)
        {
            VH_THROW(VhMemFullErr);
        }
    }
    else if (n > 0)
        fresh = m_Inline;
    const int32_t keep = m_Length < n ? m_Length : n;
    if (keep > 0 && fresh != m_Data) std::memcpy(fresh, m_Data, sizeof(T) * size_t(keep));
    for (int32_t i = keep; i < n; ++i)
        fresh[i] = 0;
    if (m_Length > 4) delete[] m_Data;
    m_Data = fresh;
    m_Length = n;
}

template <typename T> VhVectorTmpl<T>& VhVectorTmpl<T>::Assign(const VhVectorTmpl& other)
{
    if (&other == this) return *this;
    Resize(other.m_Length);
    if (m_Length > 0) std::memcpy(m_Data, other.m_Data, sizeof(T) * size_t(m_Length));
    return *this;
}

template <typename T> void VhVectorTmpl<T>::CheckIndex(int32_t i) const
{
    if (i < 0 || i >= m_Length) VH_THROW(VhIndexError);
}

template <typename T> void VhVectorTmpl<T>::CheckSameSize(const VhVectorTmpl& v) const
{
    if (v.m_Length != m_Length) VH_THROW(VhDimMismatch);
}

template <typename T> void VhVectorTmpl<T>::ResolveRange(int32_t& from, int32_t& to) const
{
    if (from < 0) from = 0;
    if (to < 0) to = m_Length - 1;
    if (from >= m_Length || to < from || to >= m_Length) VH_THROW(VhIndexError);
}

template <typename T> bool VhVectorTmpl<T>::ResolveWriteRange(int32_t& from, int32_t& to) const
{
    if (m_Length == 0 && from < 0 && to < 0) return false;
    ResolveRange(from, to);
    return true;
}

template <typename T> T& VhVectorTmpl<T>::GetRef(int32_t i)
{
    CheckIndex(i);
    return m_Data[i];
}

template <typename T> T VhVectorTmpl<T>::Get(int32_t i) const
{
    CheckIndex(i);
    return m_Data[i];
}

template <typename T> T& VhVectorTmpl<T>::At(int32_t i)
{
    CheckIndex(i);
    return m_Data[i];
}

template <typename T> T VhVectorTmpl<T>::GetAt(int32_t i) const
{
    CheckIndex(i);
    return m_Data[i];
}

template <typename T> T& VhVectorTmpl<T>::UncheckedRef(int32_t i)
{
    return m_Data[i];
}

template <typename T> T VhVectorTmpl<T>::UncheckedGet(int32_t i) const
{
    return m_Data[i];
}

template <typename T> T* VhVectorTmpl<T>::GetData()
{
    return m_Data;
}

template <typename T> void VhVectorTmpl<T>::SetValues(int32_t n, const T* values)
{
    // Values taken from this vector's own buffer must survive the resize.
    std::less<const T*> before;
    if (values && m_Length > 0 && !before(values, m_Data) && before(values, m_Data + m_Length))
    {
        VhVectorTmpl source;
        source.SetValues(n, values);
        Assign(source);
        return;
    }
    Resize(n);
    if (values && m_Length > 0) std::memcpy(m_Data, values, sizeof(T) * size_t(m_Length));
}

template <typename T> VhVectorTmpl<T>& VhVectorTmpl<T>::AddScalar(T x)
{
    if (x != 0)
        for (int32_t i = 0; i < m_Length; ++i)
            m_Data[i] = AddT(m_Data[i], x);
    return *this;
}

template <typename T> VhVectorTmpl<T>& VhVectorTmpl<T>::Add(const VhVectorTmpl& v)
{
    CheckSameSize(v);
    for (int32_t i = 0; i < m_Length; ++i)
        m_Data[i] = AddT(m_Data[i], v.m_Data[i]);
    return *this;
}

template <typename T> VhVectorTmpl<T>& VhVectorTmpl<T>::SubtractScalar(T x)
{
    if (x != 0)
        for (int32_t i = 0; i < m_Length; ++i)
            m_Data[i] = SubT(m_Data[i], x);
    return *this;
}

template <typename T> VhVectorTmpl<T>& VhVectorTmpl<T>::Subtract(const VhVectorTmpl& v)
{
    CheckSameSize(v);
    for (int32_t i = 0; i < m_Length; ++i)
        m_Data[i] = SubT(m_Data[i], v.m_Data[i]);
    return *this;
}

template <typename T> VhVectorTmpl<T>& VhVectorTmpl<T>::Scale(T x)
{
    if (x != 1)
        for (int32_t i = 0; i < m_Length; ++i)
            m_Data[i] = MulT(m_Data[i], x);
    return *this;
}

template <typename T> VhVectorTmpl<T>& VhVectorTmpl<T>::Divide(T x)
{
    if (x == 1) return *this;
    if (x == 0) VH_THROW(VhDivZero);
    for (int32_t i = 0; i < m_Length; ++i)
        m_Data[i] = DivT(m_Data[i], x);
    return *this;
}

template <typename T> VhVectorTmpl<T> VhVectorTmpl<T>::PlusScalar(T x) const
{
    VhVectorTmpl result(*this);
    result.AddScalar(x);
    return result;
}

template <typename T> VhVectorTmpl<T> VhVectorTmpl<T>::Plus(const VhVectorTmpl& v) const
{
    CheckSameSize(v);
    VhVectorTmpl result(*this);
    result.Add(v);
    return result;
}

template <typename T> VhVectorTmpl<T> VhVectorTmpl<T>::Copy() const
{
    return VhVectorTmpl(*this);
}

template <typename T> VhVectorTmpl<T> VhVectorTmpl<T>::MinusScalar(T x) const
{
    VhVectorTmpl result(*this);
    result.SubtractScalar(x);
    return result;
}

template <typename T> VhVectorTmpl<T> VhVectorTmpl<T>::Minus(const VhVectorTmpl& v) const
{
    CheckSameSize(v);
    VhVectorTmpl result(*this);
    result.Subtract(v);
    return result;
}

template <typename T> VhVectorTmpl<T> VhVectorTmpl<T>::Negate() const
{
    VhVectorTmpl result(*this);
    for (int32_t i = 0; i < m_Length; ++i)
        result.m_Data[i] = SubT(T(0), m_Data[i]);
    return result;
}

template <typename T> bool VhVectorTmpl<T>::Equals(const VhVectorTmpl& v) const
{
    if (v.m_Length != m_Length) return false;
    for (int32_t i = 0; i < m_Length; ++i)
        if (m_Data[i] != v.m_Data[i]) return false;
    return true;
}

template <typename T> bool VhVectorTmpl<T>::Differs(const VhVectorTmpl& v) const
{
    return !Equals(v);
}

template <typename T> VhVectorTmpl<T> VhVectorTmpl<T>::TimesScalar(T x) const
{
    VhVectorTmpl result(*this);
    result.Scale(x);
    return result;
}

template <typename T> T VhVectorTmpl<T>::Dot(const VhVectorTmpl& v) const
{
    CheckSameSize(v);
    uint32_t sum = 0;
    for (int32_t i = 0; i < m_Length; ++i)
        sum += Bits(m_Data[i]) * Bits(v.m_Data[i]);
    return FromBits<T>(sum);
}

template <typename T> VhVectorTmpl<T> VhVectorTmpl<T>::DivideScalar(T x) const
{
    if (x == 0) VH_THROW(VhDivZero);
    VhVectorTmpl result(*this);
    result.Divide(x);
    return result;
}

template <typename T> T VhVectorTmpl<T>::Norm(int32_t kind, int32_t from, int32_t to) const
{
    if (kind < 0 || kind > 2) VH_THROW(VhArgErr);
    if (m_Length == 0) return 0;
    ResolveRange(from, to);
    uint32_t result = 0;
    for (int32_t i = from; i <= to; ++i)
        result = Accumulate(kind, result, AbsBits(m_Data[i]));
    return FromBits<T>(result);
}

template <typename T>
T VhVectorTmpl<T>::Distance(const VhVectorTmpl& v, int32_t kind, int32_t from, int32_t to) const
{
    CheckSameSize(v);
    if (kind < 0 || kind > 2) VH_THROW(VhArgErr);
    if (m_Length == 0) return 0;
    ResolveRange(from, to);
    uint32_t result = 0;
    for (int32_t i = from; i <= to; ++i)
        result = Accumulate(kind, result, AbsDiffBits(m_Data[i], v.m_Data[i]));
    return FromBits<T>(result);
}

template <typename T> T VhVectorTmpl<T>::Sum(int32_t from, int32_t to) const
{
    if (from < 0) from = 0;
    if (to < 0) to = m_Length - 1;
    if (to < from) return 0;
    if (to >= m_Length) VH_THROW(VhIndexError);
    uint32_t sum = 0;
    for (int32_t i = from; i <= to; ++i)
        sum += Bits(m_Data[i]);
    return FromBits<T>(sum);
}

template <typename T> T VhVectorTmpl<T>::Min(int32_t from, int32_t to) const
{
    if (m_Length == 0) VH_THROW(VhDimMismatch);
    ResolveRange(from, to);
    T result = m_Data[from];
    for (int32_t i = from + 1; i <= to; ++i)
        if (m_Data[i] < result) result = m_Data[i];
    return result;
}

template <typename T> T VhVectorTmpl<T>::Max(int32_t from, int32_t to) const
{
    if (m_Length == 0) VH_THROW(VhDimMismatch);
    ResolveRange(from, to);
    T result = m_Data[from];
    for (int32_t i = from + 1; i <= to; ++i)
        if (m_Data[i] > result) result = m_Data[i];
    return result;
}

template <typename T> void VhVectorTmpl<T>::Fill(T x, int32_t from, int32_t to)
{
    if (!ResolveWriteRange(from, to)) return;
    for (int32_t i = from; i <= to; ++i)
        m_Data[i] = x;
}

template <typename T>
void VhVectorTmpl<T>::ClipToVectors(const VhVectorTmpl& low, const VhVectorTmpl& high, int32_t from,
                                    int32_t to)
{
    if (!ResolveWriteRange(from, to)) return;
    const int32_t lowSize = low.GetSize();
    const int32_t highSize = high.GetSize();
    for (int32_t i = from; i <= to; ++i)
    {
        if (i < lowSize && m_Data[i] < low.m_Data[i]) m_Data[i] = low.m_Data[i];
        if (i < highSize && m_Data[i] > high.m_Data[i]) m_Data[i] = high.m_Data[i];
    }
}

template <typename T> void VhVectorTmpl<T>::Clip(T low, T high, int32_t from, int32_t to)
{
    if (!ResolveWriteRange(from, to)) return;
    for (int32_t i = from; i <= to; ++i)
    {
        if (m_Data[i] < low)
            m_Data[i] = low;
        else if (m_Data[i] > high)
            m_Data[i] = high;
    }
}

template class VhVectorTmpl<int32_t>;
template class VhVectorTmpl<uint8_t>;
template class VhVectorTmpl<uint16_t>;

/*
 * Implements a vector of doubles whose larger buffers are shared between copies and counted by
 * reference. Up to InlineCount elements lie in the object itself; beyond that, the buffer and its
 * counter come from two caches. Methods that change elements either call Unshare before the first
 * write or build a new vector and move it in, so other holders of the buffer do not see the
 * change. Range arguments are inclusive, and negative ones stand for the first and last element.
 * The free functions return new vectors that take the type of their operand, the first one where
 * there are two.
 */
#include "VhVector.h"

#include "VhError.h"
#include "VhMemoryCache.h"
#include "VhNumEncoding.h"
#include "VhObject.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

VhVector::VhVector(int32_t size, VhColorType type, const double* values)
{
    m_Type = type;
    // Nothing is allocated, but the size is kept as given, so m_Size can be negative.
    if (size <= 0)
    {
        m_Size = size;
        return;
    }
    Allocate(size);
    // Without values the elements stay at the zeros Allocate leaves.
    if (values) std::memcpy(m_Data, values, sizeof(double) * size);
}

VhVector::VhVector(int32_t size, VhColorType type, double a, double b, double c, double d)
    : VhVector(size, type)
{
    // Size 2 takes a and b only; size 6 takes all four and leaves the last two elements at 0.
    const double first[4] = {a, b, c, d};
    for (int32_t i = 0; i < 4 && i < size; ++i)
        m_Data[i] = first[i];
}

VhVector::VhVector(const VhVectorData& source) : VhVector(source.GetSize(), source.GetType())
{
    for (int32_t i = 0; i < Count(); ++i)
        m_Data[i] = source.Get(i);
}

VhVector::VhVector(const VhVector& other) : VhVectorData()
{
    CopyFrom(other);
}

VhVector::VhVector(VhVector&& other) noexcept : VhVectorData()
{
    MoveFrom(other);
}

VhVector& VhVector::operator=(const VhVector& other)
{
    if (this == &other) return *this;
    // Inline buffers are distinct for distinct objects, so equal pointers mean that both already
    // share one counted buffer and the count stays as it is.
    if (m_Data == other.m_Data)
    {
        m_Type = other.m_Type;
        m_Size = other.m_Size;
        return *this;
    }
    // Take the new share before dropping the old one: other may live in our buffer's sharers.
    if (other.m_Shared) VhAtomicIncrement(other.m_Shared);
    ReleaseStorage();
    m_Type = other.m_Type;
    m_Size = other.m_Size;
    if (other.m_Shared)
    {
        m_Shared = other.m_Shared;
        m_Data = other.m_Data;
    }
    else
    {
        // Inline values live inside the other object and cannot be shared, so they are copied.
        CopyInline(other);
        m_Data = m_Inline;
    }
    return *this;
}

VhVector& VhVector::operator=(VhVector&& other) noexcept
{
    if (this != &other)
    {
        // Our own share must go first, since MoveFrom overwrites the pointers without releasing
        // them.
        ReleaseStorage();
        MoveFrom(other);
    }
    return *this;
}

void VhVector::CopyFrom(const VhVector& other)
{
    m_Type = other.m_Type;
    m_Size = other.m_Size;
    if (other.m_Shared)
    {
        VhAtomicIncrement(other.m_Shared);
        m_Shared = other.m_Shared;
        m_Data = other.m_Data;
    }
    else
    {
        CopyInline(other);
        m_Data = m_Inline;
    }
}

// Expects no storage of its own; leaves other as an empty vector.
void VhVector::MoveFrom(VhVector& other) noexcept
{
    m_Type = other.m_Type;
    m_Size = other.m_Size;
    if (other.m_Shared)
    {
        m_Shared = other.m_Shared;
        m_Data = other.m_Data;
        // The share changes hands without touching the count, and the source returns to its inline
        // buffer, so its destructor releases nothing.
        other.m_Shared = nullptr;
        other.m_Data = other.m_Inline;
    }
    else
    {
        CopyInline(other);
        m_Data = m_Inline;
    }
    other.m_Size = 0;
    other.m_Type = 0;
}

// Zeroed storage for size elements; expects no storage of its own.
void VhVector::Allocate(int32_t size)
{
    m_Size = size;
    if (size > InlineCount)
    {
        AllocateShared(size);
        return;
    }
    ZeroInline(size);
    m_Data = m_Inline;
}

VhVector::~VhVector()
{
    ReleaseStorage();
}

// Leaves m_Size and m_Type as they were, so a caller that keeps using the object has to set them
// afterwards.
void VhVector::ReleaseStorage() noexcept
{
    if (m_Shared) ReleaseShared();
    m_Shared = nullptr;
    m_Data = m_Inline;
}

void VhVector::AllocateShared(int32_t size)
{
    double* data = VhVectorDataCache().Take(static_cast<uint32_t>(size));
    int32_t* shared = nullptr;
    // If the counter cannot be had, the data buffer goes back to its cache before the exception
    // passes on; the pointers of this object have not changed yet.
    try
    {
        shared = VhVectorCountCache().Take(1);
    }
    catch (...)
    {
        VhVectorDataCache().Give(data, static_cast<uint32_t>(size));
        throw;
    }
    *shared = 1;
    // A buffer from the cache may still hold earlier values, and callers count on zeros.
    std::fill(data, data + size, 0.0);
    m_Data = data;
    m_Shared = shared;
}

void VhVector::ReleaseShared() noexcept
{
    // The decrement is atomic, so only one of several threads letting go at once sees 0 and
    // returns the buffer.
    if (VhAtomicDecrement(m_Shared) == 0)
    {
        // The buffer is given back under the size it was taken with, so a share must be released
        // before m_Size changes.
        VhVectorDataCache().Give(m_Data, static_cast<uint32_t>(m_Size));
        VhVectorCountCache().Give(m_Shared, 1);
    }
}

void VhVector::CopySharedBuffer()
{
    // The values are copied while this vector still holds the shared buffer; the move then drops
    // that share.
    VhVector copy(m_Size, m_Type, m_Data);
    *this = std::move(copy);
}

VhVector VhVector::Unshared() const
{
    VhVector out = *this;
    out.Unshare();
    return out;
}

VhVector& VhVector::Assign(const VhVectorData& source)
{
    if (source.GetSize() != m_Size)
    {
        // The source is read in full before the old storage goes, in case it draws on this
        // vector's values.
        VhVector fresh(source.GetSize(), source.GetType());
        for (int32_t i = 0; i < fresh.Count(); ++i)
            fresh.m_Data[i] = source.Get(i);
        *this = std::move(fresh);
        return *this;
    }
    Unshare();
    m_Type = source.GetType();
    for (int32_t i = 0; i < Count(); ++i)
        m_Data[i] = source.Get(i);
    return *this;
}

void VhVector::Resize(int32_t n)
{
    if (n == m_Size) return;
    // Surplus elements fall away and new ones are 0: (1, 2, 3) resized to 5 gives (1, 2, 3, 0, 0),
    // and to 2 gives (1, 2).
    VhVector fresh(n, m_Type);
    const int32_t keep = std::min(Count(), fresh.Count());
    if (keep > 0) std::memcpy(fresh.m_Data, m_Data, sizeof(double) * keep);
    *this = std::move(fresh);
}

void VhVector::ThrowIndexError(int32_t i) const
{
    VH_THROW_MSG(VhIndexError,
                 VhString::Format("vector index %d outside 0..%d", i, m_Size - 1).CStr());
}

// Each of the n extra arguments must be a double: an integer such as 1 instead of 1.0 is read as
// the wrong type, which is undefined behaviour.
void VhVector::SetValues(int32_t n, ...)
{
    Resize(n);
    Unshare();
    va_list args;
    va_start(args, n);
    for (int32_t i = 0; i < n; ++i)
        m_Data[i] = va_arg(args, double);
    va_end(args);
}

void VhVector::SetValues(int32_t n, const double* values)
{
    if (!values && n > 0)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("no values given for a vector of %d elements", n).CStr());
    if (n != m_Size)
    {
        // Built aside: values may point into the storage that is about to go.
        VhVector fresh(n, m_Type, values);
        *this = std::move(fresh);
        return;
    }
    Unshare();
    // The values may overlap this vector's own elements, which memmove allows and memcpy does not.
    if (n > 0) std::memmove(m_Data, values, sizeof(double) * n);
}

void VhVector::GetValues(double* out) const
{
    if (!out && Count() > 0) VH_THROW_MSG(VhArgErr, "no array to receive the vector's values");
    if (Count() > 0) std::memcpy(out, m_Data, sizeof(double) * Count());
}

void VhVector::To16Bit(uint16_t* out, const VhVector& low, const VhVector& high) const
{
    // Each element has its own pair of limits, so both limit vectors must match this one in size.
    if (!out || low.m_Size != m_Size || high.m_Size != m_Size) VH_THROW(VhArgErr);
    for (int32_t i = 0; i < m_Size; ++i)
        out[i] = VhDoubleToWord(m_Data[i], low.m_Data[i], high.m_Data[i]);
}

void VhVector::SetFrom16Bit(const uint16_t* in, const VhVector& low, const VhVector& high)
{
    if (!in || low.m_Size != high.m_Size) VH_THROW(VhArgErr);
    // The limits decide the length: this vector takes their size, and in must hold that many
    // values.
    Resize(low.m_Size);
    Unshare();
    for (int32_t i = 0; i < m_Size; ++i)
        m_Data[i] = VhWordToDouble(in[i], low.m_Data[i], high.m_Data[i]);
}

void VhVector::To8Bit(uint8_t* out, const VhVector& low, const VhVector& high) const
{
    if (!out || low.m_Size != m_Size || high.m_Size != m_Size) VH_THROW(VhArgErr);
    for (int32_t i = 0; i < m_Size; ++i)
        out[i] = VhDoubleToByte(m_Data[i], low.m_Data[i], high.m_Data[i]);
}

void VhVector::SetFrom8Bit(const uint8_t* in, const VhVector& low, const VhVector& high)
{
    if (!in || low.m_Size != high.m_Size) VH_THROW(VhArgErr);
    Resize(low.m_Size);
    Unshare();
    for (int32_t i = 0; i < m_Size; ++i)
        m_Data[i] = VhByteToDouble(in[i], low.m_Data[i], high.m_Data[i]);
}

// Both ends are checked, so a range never reaches outside the values.
void VhVector::CheckRange(int32_t& from, int32_t& to) const
{
    // In a vector of 5, (-1, -1) becomes 0..4 and (2, -1) becomes 2..4, while (3, 2) throws. An
    // empty vector always throws here, so callers that accept one test for it first.
    if (from < 0) from = 0;
    if (to < 0) to = m_Size - 1;
    if (from >= m_Size || to < from || to >= m_Size)
        VH_THROW_MSG(VhIndexError, VhString::Format("range %d..%d outside a vector of %d elements",
                                                    from, to, m_Size)
                                       .CStr());
}

void VhVector::CheckReduction(int32_t& from, int32_t& to) const
{
    // An empty vector has no minimum, maximum or mean, so it gets an error of its own before the
    // range is looked at.
    if (Count() == 0) VH_THROW_MSG(VhDimMismatch, "empty vector");
    CheckRange(from, to);
}

void VhVector::Fill(double value, int32_t from, int32_t to)
{
    // Filling all of an empty vector does nothing; naming an explicit position in it still reaches
    // CheckRange and throws.
    if (Count() == 0 && from < 0 && to < 0) return;
    CheckRange(from, to);
    Unshare();
    std::fill(m_Data + from, m_Data + to + 1, value);
}

void VhVector::Clip(double low, double high, int32_t from, int32_t to)
{
    if (Count() == 0 && from < 0 && to < 0) return;
    CheckRange(from, to);
    Unshare();
    for (int32_t i = from; i <= to; ++i)
    {
        // Only one limit is applied to an element: 4 with low 5 and high 3 becomes 5. A NaN fails
        // both comparisons and stays.
        if (m_Data[i] < low)
            m_Data[i] = low;
        else if (m_Data[i] > high)
            m_Data[i] = high;
    }
}

void VhVector::ClipToVectors(const VhVector& low, const VhVector& high, int32_t from, int32_t to)
{
    if (Count() == 0 && from < 0 && to < 0) return;
    CheckRange(from, to);
    Unshare();
    for (int32_t i = from; i <= to; ++i)
    {
        // Here both limits are applied in turn, so 4 with low 5 and high 3 ends at 3, unlike in
        // Clip. Elements beyond a limit vector's end are not limited by it.
        if (i < low.m_Size && m_Data[i] < low.m_Data[i]) m_Data[i] = low.m_Data[i];
        if (i < high.m_Size && m_Data[i] > high.m_Data[i]) m_Data[i] = high.m_Data[i];
    }
}

void VhVector::InsertAt(int32_t index, double value)
{
    // An index equal to the size is allowed and appends.
    if (index < 0 || index > m_Size)
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("insert position %d outside 0..%d", index, m_Size).CStr());
    VhVector fresh(m_Size + 1, m_Type);
    std::memcpy(fresh.m_Data, m_Data, sizeof(double) * index);
    fresh.m_Data[index] = value;
    // The tail moves up by one: inserting 3 at index 2 of (1, 2, 4) copies 1 and 2, writes 3 and
    // then copies the 4.
    std::memcpy(fresh.m_Data + index + 1, m_Data + index, sizeof(double) * (m_Size - index));
    *this = std::move(fresh);
}

void VhVector::RemoveAt(int32_t index)
{
    if (index < 0 || index >= m_Size) ThrowIndexError(index);
    VhVector fresh(m_Size - 1, m_Type);
    std::memcpy(fresh.m_Data, m_Data, sizeof(double) * index);
    std::memcpy(fresh.m_Data + index, m_Data + index + 1, sizeof(double) * (m_Size - index - 1));
    *this = std::move(fresh);
}

static void CheckSameSize(int32_t a, int32_t b)
{
    if (a != b)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("vectors of %d and %d elements", a, b).CStr());
}

VhVector& VhVector::Add(const VhVector& v)
{
    CheckSameSize(m_Size, v.m_Size);
    // If v shares this buffer, it keeps the old values while this vector moves to its own copy;
    // adding a vector to itself doubles it.
    Unshare();
    for (int32_t i = 0; i < m_Size; ++i)
        m_Data[i] += v.m_Data[i];
    return *this;
}

VhVector& VhVector::Subtract(const VhVector& v)
{
    CheckSameSize(m_Size, v.m_Size);
    Unshare();
    for (int32_t i = 0; i < m_Size; ++i)
        m_Data[i] -= v.m_Data[i];
    return *this;
}

VhVector& VhVector::AddScalar(double x)
{
    // Returning before Unshare spares a shared buffer a needless copy.
    if (x == 0.0) return *this;
    Unshare();
    for (int32_t i = 0; i < m_Size; ++i)
        m_Data[i] += x;
    return *this;
}

VhVector& VhVector::SubtractScalar(double x)
{
    if (x == 0.0) return *this;
    Unshare();
    for (int32_t i = 0; i < m_Size; ++i)
        m_Data[i] -= x;
    return *this;
}

VhVector& VhVector::Scale(double f)
{
    if (f == 1.0) return *this;
    Unshare();
    for (int32_t i = 0; i < m_Size; ++i)
        m_Data[i] *= f;
    return *this;
}

VhVector& VhVector::Divide(double d)
{
    if (d == 1.0) return *this;
    if (d == 0.0) VH_THROW_MSG(VhDivZero, "vector divided by 0");
    Unshare();
    for (int32_t i = 0; i < m_Size; ++i)
        m_Data[i] /= d;
    return *this;
}

double VhVector::Sum(int32_t from, int32_t to) const
{
    if (from < 0) from = 0;
    if (to < 0) to = m_Size - 1;
    // Negative bounds are resolved above so that an empty range, such as 3..2 or all of an empty
    // vector, sums to 0 instead of throwing in CheckRange.
    if (to < from) return 0.0;
    CheckRange(from, to);
    double sum = 0.0;
    for (int32_t i = from; i <= to; ++i)
        sum += m_Data[i];
    return sum;
}

double VhVector::SumOfSquares(int32_t from, int32_t to) const
{
    if (Count() == 0) return 0.0;
    CheckRange(from, to);
    double sum = 0.0;
    for (int32_t i = from; i <= to; ++i)
        sum += m_Data[i] * m_Data[i];
    return sum;
}

double VhVector::SumOfAbs(int32_t from, int32_t to) const
{
    if (Count() == 0) return 0.0;
    CheckRange(from, to);
    double sum = 0.0;
    for (int32_t i = from; i <= to; ++i)
        sum += std::fabs(m_Data[i]);
    return sum;
}

double VhVector::Norm(int32_t from, int32_t to) const
{
    if (Count() == 0) return 0.0;
    CheckRange(from, to);
    // A single element skips the squaring, so 1e200 comes back as it is instead of overflowing to
    // infinity.
    if (from == to) return std::fabs(m_Data[from]);
    return std::sqrt(SumOfSquares(from, to));
}

// The index of the first element that no later one beats.
template <typename F> int32_t VhVector::FindIndex(int32_t from, int32_t to, F better) const
{
    CheckReduction(from, to);
    int32_t best = from;
    // Only a strictly better element replaces the best, so ties go to the first: the minimum of
    // (3, 1, 1) is at index 1. A NaN at the start of the range is never replaced, as every
    // comparison with it is false.
    for (int32_t i = from + 1; i <= to; ++i)
        if (better(m_Data[i], m_Data[best])) best = i;
    return best;
}

int32_t VhVector::MinIndex(int32_t from, int32_t to) const
{
    return FindIndex(from, to, [](double a, double b) { return a < b; });
}

int32_t VhVector::MaxIndex(int32_t from, int32_t to) const
{
    return FindIndex(from, to, [](double a, double b) { return a > b; });
}

double VhVector::Min(int32_t from, int32_t to) const
{
    return m_Data[MinIndex(from, to)];
}

double VhVector::Max(int32_t from, int32_t to) const
{
    return m_Data[MaxIndex(from, to)];
}

double VhVector::MinAbsValue(int32_t from, int32_t to) const
{
    return m_Data[FindIndex(from, to,
                            [](double a, double b) { return std::fabs(a) < std::fabs(b); })];
}

double VhVector::MaxAbsValue(int32_t from, int32_t to) const
{
    // The element comes back with its sign: (-5, 3) gives -5, which is why PNorm takes the
    // absolute value.
    return m_Data[FindIndex(from, to,
                            [](double a, double b) { return std::fabs(a) > std::fabs(b); })];
}

double VhVector::Mean(int32_t from, int32_t to) const
{
    // Writes the resolved bounds back, so the divisor below counts the real elements: (2, -1) in a
    // vector of 5 divides by 3.
    CheckReduction(from, to);
    return Sum(from, to) / (to - from + 1);
}

double VhVector::PNorm(double p) const
{
    if (Count() == 0) return 0.0;
    if (p < 0.0) VH_THROW_MSG(VhArgErr, VhString::Format("negative norm exponent %g", p).CStr());
    // Exponent 0 selects the largest absolute value, as 1 / p has no value there. For (3, -4), p =
    // 0 gives 4, p = 1 gives 7 and p = 2 gives 5.
    if (p == 0.0) return std::fabs(MaxAbsValue());
    if (p == 1.0) return SumOfAbs();
    if (p == 2.0) return std::sqrt(SumOfSquares());
    double sum = 0.0;
    for (int32_t i = 0; i < m_Size; ++i)
        sum += std::pow(std::fabs(m_Data[i]), p);
    return std::pow(sum, 1.0 / p);
}

double VhVector::SquaredDistance(const VhVector& v) const
{
    CheckSameSize(m_Size, v.GetSize());
    double sum = 0.0;
    for (int32_t i = 0; i < m_Size; ++i)
    {
        const double d = m_Data[i] - v.m_Data[i];
        sum += d * d;
    }
    return sum;
}

double VhVector::Distance(const VhVector& v) const
{
    return std::sqrt(SquaredDistance(v));
}

double VhVector::MaxAbsDifference(const VhVector& v) const
{
    CheckSameSize(m_Size, v.GetSize());
    // Empty vectors therefore differ by 0. A NaN difference does not replace the largest so far,
    // since std::max keeps its first argument then.
    double largest = 0.0;
    for (int32_t i = 0; i < m_Size; ++i)
        largest = std::max(largest, std::fabs(m_Data[i] - v.m_Data[i]));
    return largest;
}

double VhDotProduct(const VhVector& a, const VhVector& b)
{
    CheckSameSize(a.GetSize(), b.GetSize());
    const double* pa = a.GetData();
    const double* pb = b.GetData();
    double sum = 0.0;
    for (int32_t i = 0; i < a.GetSize(); ++i)
        sum += pa[i] * pb[i];
    return sum;
}

bool VhVectorsEqual(const VhVector& a, const VhVector& b)
{
    if (a.GetSize() != b.GetSize()) return false;
    if (a.GetData() == b.GetData() || a.GetSize() <= 0) return true;
    // Compares bytes, not numbers: 0.0 and -0.0 count as different, and NaNs with the same bits as
    // equal. The colour types are not compared.
    return std::memcmp(a.GetData(), b.GetData(), sizeof(double) * a.GetSize()) == 0;
}

VhVector VhAddVectors(const VhVector& a, const VhVector& b)
{
    CheckSameSize(a.GetSize(), b.GetSize());
    VhVector result(a.GetSize(), a.GetType());
    for (int32_t i = 0; i < a.GetSize(); ++i)
        result[i] = a[i] + b[i];
    return result;
}

VhVector VhSubtractVectors(const VhVector& a, const VhVector& b)
{
    CheckSameSize(a.GetSize(), b.GetSize());
    VhVector result(a.GetSize(), a.GetType());
    for (int32_t i = 0; i < a.GetSize(); ++i)
        result[i] = a[i] - b[i];
    return result;
}

VhVector VhScaleVector(double f, const VhVector& v)
{
    if (f == 1.0) return v;
    VhVector result(v.GetSize(), v.GetType());
    for (int32_t i = 0; i < v.GetSize(); ++i)
        result[i] = f * v[i];
    return result;
}

VhVector VhScaleVector(const VhVector& v, double f)
{
    return VhScaleVector(f, v);
}

VhVector VhDivideVector(const VhVector& v, double d)
{
    if (d == 1.0) return v;
    if (d == 0.0) VH_THROW_MSG(VhDivZero, "vector divided by 0");
    // Multiplies by the reciprocal, so the last bit can differ from Divide: 49 by 49 gives
    // 0.9999999999999999 here and 1 there.
    return VhScaleVector(1.0 / d, v);
}

VhVector VhMultiplyElements(const VhVector& a, const VhVector& b)
{
    CheckSameSize(a.GetSize(), b.GetSize());
    VhVector result(a.GetSize(), a.GetType());
    for (int32_t i = 0; i < a.GetSize(); ++i)
        result[i] = a[i] * b[i];
    return result;
}

VhVector VhDivideElements(const VhVector& a, const VhVector& b, bool failOnZero)
{
    CheckSameSize(a.GetSize(), b.GetSize());
    VhVector result(a.GetSize(), a.GetType());
    for (int32_t i = 0; i < a.GetSize(); ++i)
    {
        // Without failOnZero a zero divisor leaves the element undivided: (6, 5) by (2, 0) gives
        // (3, 5).
        if (b[i] != 0.0)
            result[i] = a[i] / b[i];
        else if (failOnZero)
            VH_THROW_MSG(VhDivZero, VhString::Format("divisor element %d is 0", i).CStr());
        else
            result[i] = a[i];
    }
    return result;
}

VhVector VhVector::Pow(double e) const
{
    if (e == 1.0) return *this;
    VhVector result(m_Size, m_Type);
    for (int32_t i = 0; i < m_Size; ++i)
    {
        const double x = m_Data[i];
        // Zero to the power 0 is 0 here, where std::pow would answer 1; every other element gives
        // 1.
        if (e == 0.0)
            result[i] = x == 0.0 ? 0.0 : 1.0;
        else if (e == 0.5)
            result[i] = std::sqrt(x);
        else if (e == 2.0)
            result[i] = x * x;
        else
            result[i] = std::pow(x, e);
    }
    return result;
}

VhVector VhVector::GetSubVector(int32_t index, int32_t count) const
{
    // A negative count means up to the end: index 2 in a vector of 5 gives 3 elements, and index 5
    // gives an empty vector.
    if (count < 0) count = m_Size - index;
    if (index < 0 || count < 0 || index > m_Size || count > m_Size - index)
        VH_THROW_MSG(VhIndexError, VhString::Format("%d elements from %d outside a vector of %d",
                                                    count, index, m_Size)
                                       .CStr());
    return VhVector(count, m_Type, m_Data + index);
}

VhVector VhVector::Resample(int32_t n) const
{
    if (n == m_Size) return *this;
    // The positions are divided by n - 1, so at least two samples are needed.
    if (n < 2) VH_THROW_MSG(VhDimMismatch, VhString::Format("resampling to %d samples", n).CStr());
    VhVector result(n, m_Type);
    // The first and last samples are kept: (0, 10) at 3 samples gives 0, 5, 10. An empty vector
    // gives the ramp 0, 0.5, 1, since Interpolate then returns its argument.
    for (int32_t i = 0; i < n; ++i)
        result[i] = Interpolate(static_cast<double>(i) / (n - 1));
    return result;
}

double VhVector::Interpolate(double x) const
{
    const int32_t n = Count();
    if (n == 0) return x;
    if (n == 1 || x <= 0.0) return m_Data[0];
    if (x >= 1.0) return m_Data[n - 1];
    // A NaN passes both tests above and must not reach the conversion to an integer, which is
    // undefined for it.
    if (std::isnan(x)) return x;
    // For (0, 10, 40) and x = 0.75, t is 1.5, so k = 1 and f = 0.5, giving 25.
    const double t = x * (n - 1);
    // Rounding may carry t up to the last sample; the last segment at f = 1 gives the same value.
    const int32_t k = std::min(static_cast<int32_t>(t), n - 2);
    const double f = t - k;
    return (1.0 - f) * m_Data[k] + f * m_Data[k + 1];
}

// Expects samples that rise or fall throughout, since the search keeps just one of the intervals
// that could hold y.
double VhVector::InverseInterpolate(double y) const
{
    const int32_t n = Count();
    if (n == 0) return y;
    if (n == 1) return m_Data[0];
    const double* p = m_Data;
    // The end samples alone decide the direction; equal ends count as falling.
    const bool rising = p[n - 1] > p[0];
    // Values beyond either end are held at position 0 or 1, which leaves the search a y strictly
    // between the end samples.
    if (rising ? y <= p[0] : y >= p[0]) return 0.0;
    if (rising ? y >= p[n - 1] : y <= p[n - 1]) return 1.0;
    int32_t lo = 0;
    int32_t hi = n - 1;
    while (lo + 1 < hi)
    {
        const int32_t mid = (lo + hi) / 2;
        // Keeps y between the two samples: p[lo] <= y < p[hi] when rising, p[hi] <= y < p[lo] when
        // falling. The two therefore differ, and the interpolation below does not divide by 0.
        if ((y < p[mid]) == rising)
            hi = mid;
        else
            lo = mid;
    }
    // Samples serve as abscissas and positions as values: for (0, 10, 40) and y = 25 the search
    // ends at 1 and 2, and halfway between positions 0.5 and 1 lies 0.75, the reverse of
    // Interpolate.
    return VhInterpolateLinear(p[lo], static_cast<double>(lo) / (n - 1), p[hi],
                               static_cast<double>(hi) / (n - 1), y);
}

double VhSign(double x)
{
    // Negative zero compares equal to 0 and so also gives 0.
    if (x == 0.0) return 0.0;
    return x > 0.0 ? 1.0 : -1.0;
}

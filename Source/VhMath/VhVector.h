#pragma once

#include "VhColorType.h"
#include "VhExport.h"
#include "VhObject.h"
#include "VhString.h"

#include <atomic>
#include <cstdint>
#include <cstring>

class VhStream;

// The interface through which transforms take or give a vector; shared with plug-ins.
class VH_EXPORT VhVectorData
{
public:
    virtual ~VhVectorData() = default;
    virtual VhVectorData& Assign(const VhVectorData& source) = 0;
    virtual int32_t GetSize() const = 0;
    virtual void Resize(int32_t n) = 0;
    // Both check the index; GetRef makes the storage private first.
    virtual double Get(int32_t i) const = 0;
    virtual double& GetRef(int32_t i) = 0;
    virtual VhColorType GetType() const = 0;
    virtual void SetType(VhColorType type) = 0;
};

// A run of doubles tagged with a colour type: a colour, a curve sampled over [0, 1], fit
// coefficients. A value type: up to 16 values (the corner weights of a four-channel cell) live
// inside the object, larger vectors share one reference-counted heap buffer that is copied before
// the first write (copy on write).
//
// Ranges are (from, to), both inclusive; a negative from means 0 and a negative to the last
// element, so (-1, -1) is the whole vector.
class VH_EXPORT VhVector final : public VhVectorData
{
public:
    static constexpr int32_t InlineCount = 16;

    // Provided rather than defaulted: the inline store has no initializer, and an empty const
    // vector is still declared.
    VhVector() noexcept {}
    // The elements are 0 unless values are given.
    explicit VhVector(int32_t size, VhColorType type = 0, const double* values = nullptr);
    // Elements 0 to 3 take a to d as far as the size reaches; later ones are 0.
    VhVector(int32_t size, VhColorType type, double a, double b, double c = 0.0, double d = 0.0);
    explicit VhVector(const VhVectorData& source);
    VhVector(const VhVector& other);
    VhVector(VhVector&& other) noexcept;
    ~VhVector() override;
    VhVector& operator=(const VhVector& other);
    VhVector& operator=(VhVector&& other) noexcept;

    VhVector& Assign(const VhVectorData& source) override;
    int32_t GetSize() const override { return m_Size; }
    // New storage when n differs: the overlapping values are kept, new ones are 0. A negative n is
    // kept as the size of a vector without values (curves use it as a tag).
    void Resize(int32_t n) override;
    double Get(int32_t i) const override { return GetValue(i); }
    double& GetRef(int32_t i) override { return GetValueRef(i); }
    VhColorType GetType() const override { return m_Type; }
    void SetType(VhColorType type) override { m_Type = type; }

    double GetValue(int32_t i) const;
    double& GetValueRef(int32_t i);

    // n double arguments.
    virtual void SetValues(int32_t n, ...);
    virtual void SetValues(int32_t n, const double* values);
    virtual void GetValues(double* out) const;
    // Each value mapped from [low i, high i] onto 0..65535 (0..255), rounded and clamped.
    virtual void To16Bit(uint16_t* out, const VhVector& low, const VhVector& high) const;
    virtual void SetFrom16Bit(const uint16_t* in, const VhVector& low, const VhVector& high);
    virtual void To8Bit(uint8_t* out, const VhVector& low, const VhVector& high) const;
    virtual void SetFrom8Bit(const uint8_t* in, const VhVector& low, const VhVector& high);
    // One line: every value printed with format ("%f " when null), separator between them,
    // trailing white space removed.
    virtual VhString& Format(VhString& out, const char* format = nullptr,
                             const char* separator = nullptr) const;
    // Reads white-space separated numbers up to the first that does not scan; each is read in
    // single precision. The colour type is kept.
    virtual void Parse(const VhString& text);
    // The block text form: DIM, TYPE, BEGIN_DATA, values, END_DATA.
    virtual void Read(VhStream& stream);
    virtual void Write(VhStream& stream, const char* format = nullptr) const;

    // Raw access for inner loops over vectors the caller has just built or made unique: no bounds
    // check and no unsharing.
    const double* GetData() const { return m_Data; }
    double& operator[](int32_t i) { return m_Data[i]; }
    double operator[](int32_t i) const { return m_Data[i]; }
    double UncheckedValue(int32_t i) const { return m_Data[i]; }
    // Gives the vector a private copy of a heap buffer that other vectors share.
    void Unshare();
    // A copy with a buffer of its own, for values the caller keeps or changes in place.
    VhVector Unshared() const;

    void Fill(double value, int32_t from = -1, int32_t to = -1);
    void Clip(double low, double high, int32_t from = -1, int32_t to = -1);
    // Element i is raised to low i and lowered to high i as far as those vectors reach.
    void ClipToVectors(const VhVector& low, const VhVector& high, int32_t from = -1,
                       int32_t to = -1);
    void InsertAt(int32_t index, double value);
    void RemoveAt(int32_t index);

    VhVector& Add(const VhVector& v);
    VhVector& Subtract(const VhVector& v);
    VhVector& AddScalar(double x);
    VhVector& SubtractScalar(double x);
    VhVector& Scale(double f);
    VhVector& Divide(double d);

    double Sum(int32_t from = -1, int32_t to = -1) const;
    double SumOfSquares(int32_t from = -1, int32_t to = -1) const;
    double SumOfAbs(int32_t from = -1, int32_t to = -1) const;
    double Norm(int32_t from = -1, int32_t to = -1) const;
    double Min(int32_t from = -1, int32_t to = -1) const;
    double Max(int32_t from = -1, int32_t to = -1) const;
    int32_t MinIndex(int32_t from = -1, int32_t to = -1) const;
    int32_t MaxIndex(int32_t from = -1, int32_t to = -1) const;
    // The element of smallest or largest absolute value, with its sign.
    double MinAbsValue(int32_t from = -1, int32_t to = -1) const;
    double MaxAbsValue(int32_t from = -1, int32_t to = -1) const;
    double Mean(int32_t from = -1, int32_t to = -1) const;
    // p = 0 is the maximum norm.
    double PNorm(double p) const;

    double SquaredDistance(const VhVector& v) const;
    double Distance(const VhVector& v) const;
    double MaxAbsDifference(const VhVector& v) const;

    VhVector Pow(double e) const;
    // count elements from index; count -1 runs to the end.
    VhVector GetSubVector(int32_t index, int32_t count = -1) const;
    VhVector Resample(int32_t n) const;

    // The vector read as samples of a curve on [0, 1], sample k at k / (size - 1); an empty
    // vector is the identity curve.
    double Interpolate(double x) const;
    double InverseInterpolate(double y) const;

private:
    void Allocate(int32_t size);
    void AllocateShared(int32_t size);
    void ReleaseStorage() noexcept;
    void ReleaseShared() noexcept;
    void CopyFrom(const VhVector& other);
    void MoveFrom(VhVector& other) noexcept;
    // Half or all of the inline values, fixed lengths that compile to a few moves: a copy of the
    // vector's own length was a library call, and zeroing all of them on every construction
    // cost more than the heap blocks the larger inline store saves.
    void CopyInline(const VhVector& other) noexcept
    {
        if (other.m_Size <= InlineCount / 2)
            std::memcpy(m_Inline, other.m_Inline, sizeof(double) * (InlineCount / 2));
        else
            std::memcpy(m_Inline, other.m_Inline, sizeof(m_Inline));
    }
    void ZeroInline(int32_t size) noexcept
    {
        if (size <= InlineCount / 2)
            std::memset(m_Inline, 0, sizeof(double) * (InlineCount / 2));
        else
            std::memset(m_Inline, 0, sizeof(m_Inline));
    }
    void CopySharedBuffer();
    [[noreturn, gnu::cold]] void ThrowIndexError(int32_t i) const;
    int32_t Count() const { return m_Size > 0 ? m_Size : 0; }
    void CheckRange(int32_t& from, int32_t& to) const;
    void CheckReduction(int32_t& from, int32_t& to) const;
    template <typename F> int32_t FindIndex(int32_t from, int32_t to, F better) const;

    int32_t* m_Shared = nullptr;
    double* m_Data = m_Inline;
    VhColorType m_Type = 0;
    int32_t m_Size = 0;
    // Only the first m_Size values are set.
    double m_Inline[InlineCount];
};

// Indexing and the release of inline-stored values are inline, as the innermost loops use them;
// copies stay out of line, where the sanitized build compiles them once.

inline double VhVector::GetValue(int32_t i) const
{
    if (i < 0 || i >= m_Size) ThrowIndexError(i);
    return m_Data[i];
}

inline double& VhVector::GetValueRef(int32_t i)
{
    if (i < 0 || i >= m_Size) ThrowIndexError(i);
    Unshare();
    return m_Data[i];
}

inline void VhVector::Unshare()
{
    // One plain read of the count: a buffer held by us alone cannot gain a sharer meanwhile, as
    // only its holders can copy it.
    if (m_Shared && std::atomic_ref<int32_t>(*m_Shared).load(std::memory_order_acquire) > 1)
        CopySharedBuffer();
}

double VhDotProduct(const VhVector& a, const VhVector& b);
// Same size and identical element bytes (so +0 and -0 differ); the colour type is not compared.
bool VhVectorsEqual(const VhVector& a, const VhVector& b);
inline bool VhVectorsDiffer(const VhVector& a, const VhVector& b)
{
    return !VhVectorsEqual(a, b);
}

// The results carry the colour type of the first vector.
VhVector VhAddVectors(const VhVector& a, const VhVector& b);
VhVector VhSubtractVectors(const VhVector& a, const VhVector& b);
VhVector VhScaleVector(double f, const VhVector& v);
VhVector VhScaleVector(const VhVector& v, double f);
VhVector VhDivideVector(const VhVector& v, double d);
VhVector VhMultiplyElements(const VhVector& a, const VhVector& b);
// Where b i is 0 the result keeps a i, or the call fails with failOnZero.
VhVector VhDivideElements(const VhVector& a, const VhVector& b, bool failOnZero = true);

// 0 for 0, 1 for positive x, -1 otherwise (NaN included).
double VhSign(double x);

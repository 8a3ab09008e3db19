#pragma once

#include <cstdint>

// A small vector of integers (quantised device colours). Up to four elements live inside the
// object; copies are deep. Arithmetic wraps around in the element type. Ranges are inclusive
// from/to indices; a negative from means 0, a negative to the last element.
template <typename T> class VhVectorTmpl
{
public:
    VhVectorTmpl() = default;
    VhVectorTmpl(const VhVectorTmpl& other);
    VhVectorTmpl& operator=(const VhVectorTmpl& other) { return Assign(other); }
    virtual ~VhVectorTmpl();

    virtual int32_t GetSize() const;
    // Keeps the leading elements and zero-fills new ones; a negative size counts as 0.
    virtual void Resize(int32_t n);
    virtual VhVectorTmpl& Assign(const VhVectorTmpl& other);

    virtual T& GetRef(int32_t i);
    virtual T Get(int32_t i) const;
    virtual T& At(int32_t i);
    virtual T GetAt(int32_t i) const;
    virtual T& UncheckedRef(int32_t i);
    virtual T UncheckedGet(int32_t i) const;
    virtual T* GetData();
    virtual void SetValues(int32_t n, const T* values);

    virtual VhVectorTmpl& AddScalar(T x);
    virtual VhVectorTmpl& Add(const VhVectorTmpl& v);
    virtual VhVectorTmpl& SubtractScalar(T x);
    virtual VhVectorTmpl& Subtract(const VhVectorTmpl& v);
    virtual VhVectorTmpl& Scale(T x);
    virtual VhVectorTmpl& Divide(T x);

    virtual VhVectorTmpl PlusScalar(T x) const;
    virtual VhVectorTmpl Plus(const VhVectorTmpl& v) const;
    virtual VhVectorTmpl Copy() const;
    virtual VhVectorTmpl MinusScalar(T x) const;
    virtual VhVectorTmpl Minus(const VhVectorTmpl& v) const;
    virtual VhVectorTmpl Negate() const;
    virtual bool Equals(const VhVectorTmpl& v) const;
    virtual bool Differs(const VhVectorTmpl& v) const;
    virtual VhVectorTmpl TimesScalar(T x) const;
    virtual T Dot(const VhVectorTmpl& v) const;
    virtual VhVectorTmpl DivideScalar(T x) const;

    // kind 0: largest absolute value, 1: sum of absolute values, 2: sum of squares.
    virtual T Norm(int32_t kind, int32_t from, int32_t to) const;
    // The same kinds over the absolute differences of equal-index elements.
    virtual T Distance(const VhVectorTmpl& v, int32_t kind, int32_t from, int32_t to) const;
    virtual T Sum(int32_t from, int32_t to) const;
    virtual T Min(int32_t from, int32_t to) const;
    virtual T Max(int32_t from, int32_t to) const;
    virtual void Fill(T x, int32_t from, int32_t to);
    // Element i is raised to low i and lowered to high i where those vectors have an element i.
    virtual void ClipToVectors(const VhVectorTmpl& low, const VhVectorTmpl& high, int32_t from,
                               int32_t to);
    virtual void Clip(T low, T high, int32_t from, int32_t to);

private:
    void CheckIndex(int32_t i) const;
    void CheckSameSize(const VhVectorTmpl& v) const;
    // Resolves a range and throws VhIndexError unless it lies inside the vector.
    void ResolveRange(int32_t& from, int32_t& to) const;
    // As ResolveRange; false for an empty vector with both ends negative (nothing to do).
    bool ResolveWriteRange(int32_t& from, int32_t& to) const;

    int32_t m_Length = 0;
    T* m_Data = nullptr;
    T m_Inline[4] = {};
};

extern template class VhVectorTmpl<int32_t>;
extern template class VhVectorTmpl<uint8_t>;
extern template class VhVectorTmpl<uint16_t>;

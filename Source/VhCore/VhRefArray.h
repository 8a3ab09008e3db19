#pragma once

#include "VhError.h"
#include "VhObject.h"
#include "VhObjectPtr.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Growable array whose element buffer is shared between copies and copied on the first write.
// Plain values live in raw memory; class values (strings, object pointers ...) are constructed
// for every slot of the buffer.
template <class T> class VhRefArray
{
    static constexpr bool kPlain = std::is_trivial_v<T>;

public:
    // A copy for class values, so a later change of the array cannot pull the value away.
    using ReadType = std::conditional_t<kPlain, const T&, T>;

    VhRefArray() = default;

    explicit VhRefArray(int32_t n)
    {
        if (n <= 0) return;
        m_Elements = NewBuffer(n);
        m_ShareCount = NewShareCount(m_Elements);
        m_Count = m_Capacity = n;
    }

    VhRefArray(int32_t n, const T& value) : VhRefArray(n)
    {
        for (int32_t i = 0; i < m_Count; ++i)
            m_Elements[i] = value;
    }

    // The copy knows only the other's count as its capacity.
    VhRefArray(const VhRefArray& other)
        : m_Count(other.m_Count), m_Capacity(other.m_Count), m_MinGrowth(other.m_MinGrowth),
          m_GrowthStep(other.m_GrowthStep), m_Elements(other.m_Elements),
          m_ShareCount(other.m_ShareCount)
    {
        if (m_ShareCount) VhAtomicIncrement(m_ShareCount);
    }

    VhRefArray& operator=(const VhRefArray& other)
    {
        if (this == &other) return *this;
        if (other.m_ShareCount) VhAtomicIncrement(other.m_ShareCount);
        DropShare();
        m_Count = other.m_Count;
        m_Capacity = other.m_Capacity;
        m_MinGrowth = other.m_MinGrowth;
        m_GrowthStep = other.m_GrowthStep;
        m_Elements = other.m_Elements;
        m_ShareCount = other.m_ShareCount;
        return *this;
    }

    ~VhRefArray() { DropShare(); }

    int32_t GetCount() const { return m_Count; }
    int32_t GetCapacity() const { return m_Capacity; }
    // Number of arrays sharing the buffer; 0 without one.
    int32_t GetShareCount() const { return m_ShareCount ? LoadShares() : 0; }

    // A reallocation that grows the buffer grows it by at least this many slots (when above 0).
    int32_t GetMinGrowth() const { return m_MinGrowth; }
    void SetMinGrowth(int32_t n) { m_MinGrowth = n; }
    // Growth step 0 or less: every change of count reallocates to exactly the needed size.
    int32_t GetGrowthStep() const { return m_GrowthStep; }
    void SetGrowthStep(int32_t n) { m_GrowthStep = n; }

    void MakeUnique()
    {
        if (!m_ShareCount || LoadShares() <= 1) return;
        // Copy before giving up the share, so another holder cannot free the buffer under us.
        Rehouse(m_Count, m_Count, false);
    }

    void SetCount(int32_t n)
    {
        if (n <= 0)
        {
            RemoveAll();
            return;
        }
        if (n == m_Count) return;
        MakeUnique();
        const int32_t c = m_Capacity;
        const int32_t s = m_GrowthStep;
        int64_t m = n;
        if (c > 0 && s > 0)
        {
            if (n > m_Count)
            {
                if (n <= c)
                {
                    m_Count = n;
                    return;
                }
                m = n < s ? 2 * int64_t(n) : int64_t(n) + s;
            }
            else if (n >= c / 3)
            {
                ResetSlots(n, m_Count);
                m_Count = n;
                return;
            }
        }
        if (m > c && m_MinGrowth > 0 && m - c < m_MinGrowth) m = int64_t(c) + m_MinGrowth;
        const int32_t capacity = int32_t(std::min<int64_t>(m, INT32_MAX));

        // The buffer is ours alone here (MakeUnique above): its elements can move.
        Rehouse(capacity, std::min(n, m_Count), true);
        m_Count = n;
    }

    // Room for n elements in all, so that appending up to n reallocates nothing; the count stays.
    void Reserve(int32_t n)
    {
        MakeUnique();
        if (n <= m_Capacity) return;
        Rehouse(n, m_Count, true);
    }

    T& At(int32_t i)
    {
        CheckIndex(i);
        MakeUnique();
        return m_Elements[i];
    }
    T& operator[](int32_t i) { return At(i); }

    ReadType GetAt(int32_t i) const
    {
        CheckIndex(i);
        return m_Elements[i];
    }

    // The element in place, without a copy: a shared object is read without touching its count,
    // so threads may read one array at once. Valid until the array next changes.
    const T& PeekAt(int32_t i) const
    {
        CheckIndex(i);
        return m_Elements[i];
    }

    T& First() { return At(CheckNotEmpty(0)); }
    T& Last() { return At(CheckNotEmpty(m_Count - 1)); }
    ReadType GetFirst() const { return GetAt(CheckNotEmpty(0)); }
    ReadType GetLast() const { return GetAt(CheckNotEmpty(m_Count - 1)); }

    void Insert(int32_t i, const T& value)
    {
        // value may be an element of this array, which the reallocation moves or frees.
        T copy(value);
        Insert(i, std::move(copy));
    }

    // value must not be an element of this array.
    void Insert(int32_t i, T&& value)
    {
        // Both bounds are checked before anything changes.
        if (i < 0 || i > std::max(m_Count, 0)) VH_THROW(VhIndexError);
        MakeUnique();
        const int32_t k = m_Count;
        if (k <= 0)
        {
            SetCount(1);
            m_Elements[0] = Take(value);
            return;
        }
        if (k == INT32_MAX) VH_THROW(VhIndexError);
        SetCount(k + 1);
        if (m_Count < k || !m_Elements) VH_THROW(VhIndexError);
        for (int32_t j = k - 1; j >= i; --j)
            m_Elements[j + 1] = Take(m_Elements[j]);
        m_Elements[i] = Take(value);
    }

    void Append(const T& value) { Insert(std::max(m_Count, 0), value); }
    void Append(T&& value) { Insert(std::max(m_Count, 0), std::move(value)); }

    void RemoveAt(int32_t i)
    {
        if (i < 0 || i >= m_Count) VH_THROW(VhIndexError);
        MakeUnique();
        for (int32_t j = i + 1; j < m_Count; ++j)
            m_Elements[j - 1] = Take(m_Elements[j]);
        SetCount(m_Count - 1);
    }

    void RemoveLast()
    {
        if (m_Count <= 0) VH_THROW(VhIndexError);
        SetCount(m_Count - 1);
    }

    int32_t IndexOf(const T& value) const
    {
        if (!m_Elements) return -1;
        for (int32_t i = 0; i < m_Count; ++i)
            if (m_Elements[i] == value) return i;
        return -1;
    }

    // Growth settings stay.
    void RemoveAll()
    {
        DropShare();
        m_Count = 0;
        m_Capacity = 0;
    }

private:
    int32_t LoadShares() const { return std::atomic_ref<int32_t>(*m_ShareCount).load(); }

    void CheckIndex(int32_t i) const
    {
        if (i < 0 || i >= m_Count || !m_Elements) VH_THROW(VhIndexError);
    }

    int32_t CheckNotEmpty(int32_t i) const
    {
        if (m_Count <= 0 || !m_Elements) VH_THROW(VhIndexError);
        return i;
    }

    static T* NewBuffer(int32_t n)
    {
        if constexpr (kPlain)
        {
            // Zeroed, so plain slots added by growth never hold stray bytes.
            T* elements = static_cast<T*>(::operator new(sizeof(T) * size_t(n)));
            std::memset(static_cast<void*>(elements), 0, sizeof(T) * size_t(n));
            return elements;
        }
        else
        {
            return new T[size_t(n)];
        }
    }

    static void FreeBuffer(T* elements)
    {
        if constexpr (kPlain)
            ::operator delete(static_cast<void*>(elements));
        else
            delete[] elements;
    }

    // Takes over the buffer: frees it when the counter block cannot be made.
    static int32_t* NewShareCount(T* elements)
    {
        try
        {
            return new int32_t(1);
        }
        catch (...)
        {
            FreeBuffer(elements);
            throw;
        }
    }

    // Copies count elements into a fresh buffer; frees the fresh buffer when a copy fails.
    static void CopyInto(T* target, const T* source, int32_t count)
    {
        if constexpr (kPlain)
        {
            if (count > 0)
                std::memcpy(static_cast<void*>(target), source, sizeof(T) * size_t(count));
        }
        else
        {
            try
            {
                for (int32_t i = 0; i < count; ++i)
                    target[i] = source[i];
            }
            catch (...)
            {
                FreeBuffer(target);
                throw;
            }
        }
    }

    // The first kept elements go to a new private buffer of the given capacity: moved when this
    // array alone holds the old buffer, copied when others still share it.
    void Rehouse(int32_t capacity, int32_t kept, bool alone)
    {
        T* elements = NewBuffer(capacity);
        if (alone)
            MoveInto(elements, m_Elements, kept);
        else
            CopyInto(elements, m_Elements, kept);
        int32_t* shareCount = NewShareCount(elements);
        DropShare();
        m_Elements = elements;
        m_ShareCount = shareCount;
        m_Capacity = capacity;
    }

    // What may leave a slot of an unshared buffer: a move where it cannot fail, else a copy.
    static decltype(auto) Take(T& element)
    {
        if constexpr (std::is_nothrow_move_assignable_v<T>)
            return std::move(element);
        else
            return static_cast<const T&>(element);
    }

    // CopyInto for a source buffer about to be freed.
    static void MoveInto(T* target, T* source, int32_t count)
    {
        if constexpr (kPlain || !std::is_nothrow_move_assignable_v<T>)
            CopyInto(target, source, count);
        else
            for (int32_t i = 0; i < count; ++i)
                target[i] = std::move(source[i]);
    }

    void ResetSlots(int32_t from, int32_t to)
    {
        if constexpr (kPlain)
            std::memset(static_cast<void*>(m_Elements + from), 0, sizeof(T) * size_t(to - from));
        else
            for (int32_t i = from; i < to; ++i)
                m_Elements[i] = T();
    }

    void DropShare()
    {
        if (m_ShareCount && VhAtomicDecrement(m_ShareCount) == 0)
        {
            delete m_ShareCount;
            FreeBuffer(m_Elements);
        }
        m_ShareCount = nullptr;
        m_Elements = nullptr;
    }

    int32_t m_Count = 0;
    int32_t m_Capacity = 0;
    int32_t m_MinGrowth = 0;
    int32_t m_GrowthStep = 10000;
    T* m_Elements = nullptr;
    int32_t* m_ShareCount = nullptr;
};

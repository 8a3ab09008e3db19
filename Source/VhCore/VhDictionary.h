#pragma once

#include "VhError.h"
#include "VhRefArray.h"

#include <cstdint>
#include <type_traits>

// Interned names (const char* from VhInternCString) keep name order and match by pointer only;
// every other key type keeps insertion order and matches by value.
template <class K> struct VhDictionaryNameOrder : std::false_type
{
};
template <> struct VhDictionaryNameOrder<const char*> : std::true_type
{
};

// Map from keys to values held as two parallel arrays: value i belongs to key i.
template <class K, class V> class VhDictionary
{
public:
    VhDictionary() = default;

    int32_t GetCount() const { return m_Keys.GetCount(); }
    decltype(auto) GetKeyAt(int32_t i) const { return m_Keys.GetAt(i); }
    decltype(auto) GetValueAt(int32_t i) const { return m_Values.GetAt(i); }
    V& ValueAt(int32_t i) { return m_Values.At(i); }

    int32_t FindKey(const K& key) const
    {
        int32_t insertAt = 0;
        return Search(key, insertAt);
    }

    decltype(auto) Get(const K& key) const
    {
        int32_t i = FindKey(key);
        if (i < 0) VH_THROW(VhIndexError);
        return m_Values.GetAt(i);
    }

    V& GetOrAdd(const K& key)
    {
        int32_t insertAt = 0;
        int32_t i = Search(key, insertAt);
        if (i < 0)
        {
            if constexpr (VhDictionaryNameOrder<K>::value)
            {
                m_Keys.Insert(insertAt, key);
                m_Values.Insert(insertAt, V());
                i = insertAt;
            }
            else
            {
                i = m_Keys.GetCount();
                m_Values.SetCount(i + 1);
                m_Keys.SetCount(i + 1);
                m_Keys.At(i) = key;
                // A grown slot of a plain type is unset; never hand out an unset value.
                m_Values.At(i) = V();
            }
        }
        return m_Values.At(i);
    }

    void Remove(const K& key)
    {
        int32_t i = FindKey(key);
        if (i < 0) VH_THROW(VhIndexError);
        m_Values.RemoveAt(i);
        m_Keys.RemoveAt(i);
    }

    void RemoveAll()
    {
        m_Keys.RemoveAll();
        m_Values.RemoveAll();
    }

private:
    // Index of the key or -1; insertAt receives where a new key belongs.
    int32_t Search(const K& key, int32_t& insertAt) const
    {
        int32_t n = m_Keys.GetCount();
        insertAt = n;
        if constexpr (VhDictionaryNameOrder<K>::value)
        {
            insertAt = 0;
            if (n <= 0) return -1;
            int32_t lo = 0;
            int32_t hi = n - 1;
            int32_t mid = 0;
            bool lastBefore = false;
            while (hi >= lo)
            {
                mid = (lo + hi) / 2;
                const char* probe = m_Keys.GetAt(mid);
                if (probe == key) return mid;
                if (CompareText(probe, key) > 0)
                {
                    hi = mid - 1;
                    lastBefore = false;
                }
                else
                {
                    lo = mid + 1;
                    lastBefore = true;
                }
            }
            insertAt = lastBefore ? mid + 1 : mid;
            return -1;
        }
        else
        {
            for (int32_t i = 0; i < n; ++i)
                if (m_Keys.GetAt(i) == key) return i;
            return -1;
        }
    }

    static int CompareText(const char* a, const char* b)
    {
        if (!a) a = "";
        if (!b) b = "";
        const auto* x = reinterpret_cast<const unsigned char*>(a);
        const auto* y = reinterpret_cast<const unsigned char*>(b);
        while (*x && *x == *y)
        {
            ++x;
            ++y;
        }
        return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }

    VhRefArray<V> m_Values;
    VhRefArray<K> m_Keys;
};

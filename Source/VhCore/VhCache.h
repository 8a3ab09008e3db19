#pragma once

#include "VhError.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <chrono>
#include <cstdint>

// Milliseconds since the first call in this process; saturates instead of wrapping, so the
// reading never runs backwards.
inline int32_t VhCacheClock()
{
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point start = Clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
}

template <class T> struct VhCacheEntry
{
    VhRefArray<VhString> key;
    T value{};
    int32_t created = 0;
    int32_t lastUse = 0;
};

// Values under multi-part string keys, kept sorted by key. The holder clears the current key,
// sets the parts it has and then asks; one lookup serves every question until the key changes.
template <class T> class VhCache
{
public:
    VhCache() = default;
    VhCache(const VhCache&) = delete;
    VhCache& operator=(const VhCache&) = delete;
    virtual ~VhCache() = default;

    virtual void RetainValue(T&) {}
    virtual void ReleaseValue(T&) {}

    void AddKeyName(const VhString& name)
    {
        if (m_KeyNames.IndexOf(name) < 0) m_KeyNames.Append(name);
    }

    void SetKeyValue(const VhString& name, const VhString& value)
    {
        int32_t i = m_KeyNames.IndexOf(name);
        if (i < 0) return;
        if (m_Key.GetCount() < i + 1) m_Key.SetCount(i + 1);
        m_Key.At(i) = value;
        m_State = -2;
    }

    void ClearKey()
    {
        m_Key.RemoveAll();
        m_State = -2;
    }

    int Find()
    {
        if (m_State != -2) return -1;
        int32_t lo = 0;
        int32_t hi = m_Entries.GetCount() - 1;
        if (hi < 0)
        {
            m_State = -1;
            m_InsertAt = 0;
            return -1;
        }
        int32_t mid = 0;
        int r = 0;
        while (hi >= lo)
        {
            mid = (lo + hi) / 2;
            r = CompareKeys(m_Entries.GetAt(mid).key, m_Key);
            if (r == 0)
            {
                m_State = m_InsertAt = mid;
                return 0;
            }
            if (r < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        m_State = -1;
        m_InsertAt = r < 0 ? mid + 1 : mid;
        return r;
    }

    bool Contains()
    {
        if (m_State == -2) Find();
        return m_State >= 0;
    }

    T& Get()
    {
        if (m_State == -2) Find();
        if (m_State < 0) VH_THROW(VhNotFound);
        VhCacheEntry<T>& entry = m_Entries.At(m_State);
        entry.lastUse = VhCacheClock();
        return entry.value;
    }

    void Put(const T& value)
    {
        if (m_State == -2) Find();
        if (m_State < 0)
        {
            VhCacheEntry<T> entry;
            entry.key = m_Key;
            entry.value = value;
            entry.created = entry.lastUse = VhCacheClock();
            m_Entries.Insert(m_InsertAt, entry);
            m_State = m_InsertAt;
            RetainValue(m_Entries.At(m_State).value);
            return;
        }
        VhCacheEntry<T>& entry = m_Entries.At(m_State);
        if (entry.value == value) return;
        ReleaseValue(entry.value);
        entry.value = value;
        entry.lastUse = VhCacheClock();
        RetainValue(entry.value);
    }

    int32_t GetCount() const { return m_Entries.GetCount(); }
    // The entry's times serve the holder; the cache itself never reads them.
    VhCacheEntry<T> GetEntry(int32_t i) const { return m_Entries.GetAt(i); }

protected:
    static int CompareKeys(const VhRefArray<VhString>& e, const VhRefArray<VhString>& c)
    {
        int32_t ne = e.GetCount();
        int32_t nc = c.GetCount();
        int32_t n = ne < nc ? ne : nc;
        for (int32_t i = 0; i < n; ++i)
        {
            int r = e.GetAt(i).Compare(c.GetAt(i));
            if (r != 0) return r < 0 ? -1 : 1;
        }
        if (ne == nc) return 0;
        return ne < nc ? -1 : 1;
    }

    VhRefArray<VhCacheEntry<T>> m_Entries;
    VhRefArray<VhString> m_KeyNames;
    VhRefArray<VhString> m_Key;
    int32_t m_State = -2;
    int32_t m_InsertAt = 0;
};

// A cache whose every entry holds one reference of its object (T is a pointer to a VhObject).
template <class T> class VhObjectPtrCache : public VhCache<T>
{
public:
    VhObjectPtrCache() = default;
    ~VhObjectPtrCache() override { Empty(); }

    void RetainValue(T& value) override
    {
        if (value) value->Retain();
    }
    void ReleaseValue(T& value) override
    {
        if (value)
        {
            value->Release();
            value = nullptr;
        }
    }

    void Empty()
    {
        for (int32_t i = 0; i < this->m_Entries.GetCount(); ++i)
            ReleaseValue(this->m_Entries.At(i).value);
        this->m_Entries.RemoveAll();
        this->m_KeyNames.RemoveAll();
        this->m_Key.RemoveAll();
        this->m_State = -2;
    }
};

#include "VhMemoryCache.h"

#include "VhObject.h"

template <typename T>
VhMemoryCache<T>::VhMemoryCache(int32_t slotCount, VhCacheUse use) : m_Use(use)
{
    SetSlotCount(slotCount);
}

template <typename T> VhMemoryCache<T>::~VhMemoryCache()
{
    SetSlotCount(0);
}

// A thread's own cache is entered by that thread alone, so it skips the locked count: every vector
// and matrix on the heap passes here four times, and each locked instruction also waits for the
// thread's pending stores.
template <typename T> bool VhMemoryCache<T>::Enter()
{
    return m_Use == VhCacheUse::OneThread || VhAtomicIncrement(&m_Busy) == 1;
}

template <typename T> void VhMemoryCache<T>::Leave()
{
    if (m_Use == VhCacheUse::Shared) VhAtomicDecrement(&m_Busy);
}

template <typename T> T* VhMemoryCache<T>::TakeCached(uint32_t count, uint32_t* maximum)
{
    if (count == 0 || m_SlotCount <= 0) return nullptr;
    T* found = nullptr;
    if (Enter())
    {
        for (int32_t i = 0; i < m_SlotCount; ++i)
        {
            const uint32_t size = m_Sizes[i];
            if (!m_Blocks[i] || size < count) continue;
            if (size == count || (maximum && size <= *maximum))
            {
                found = m_Blocks[i];
                m_Blocks[i] = nullptr;
                m_Sizes[i] = 0;
                if (maximum) *maximum = size;
                break;
            }
        }
    }
    Leave();
    return found;
}

template <typename T> T* VhMemoryCache<T>::Take(uint32_t count, uint32_t* maximum)
{
    if (count == 0) return nullptr;
    if (T* found = TakeCached(count, maximum)) return found;
    T* block = new T[count];
    if (maximum) *maximum = count;
    return block;
}

template <typename T> void VhMemoryCache<T>::Give(T* block, uint32_t count)
{
    if (!block) return;
    bool kept = false;
    if (count != 0 && m_SlotCount > 0)
    {
        if (Enter())
        {
            const uint32_t slot = ((m_Z << 16) + m_W) % static_cast<uint32_t>(m_SlotCount);
            delete[] m_Blocks[slot];
            m_Blocks[slot] = block;
            m_Sizes[slot] = count;
            m_Z = 36969 * (m_Z & 0xFFFF) + (m_Z >> 16);
            m_W = 18000 * (m_W & 0xFFFF) + (m_W >> 16);
            kept = true;
        }
        Leave();
    }
    if (!kept) delete[] block;
}

template <typename T> void VhMemoryCache<T>::Clear()
{
    for (int32_t i = 0; i < m_SlotCount; ++i)
    {
        delete[] m_Blocks[i];
        m_Blocks[i] = nullptr;
        m_Sizes[i] = 0;
    }
}

template <typename T> void VhMemoryCache<T>::SetSlotCount(int32_t slotCount)
{
    if (slotCount < 0) slotCount = 0;
    if (slotCount == m_SlotCount) return;
    Clear();
    delete[] m_Blocks;
    delete[] m_Sizes;
    m_Blocks = nullptr;
    m_Sizes = nullptr;
    m_SlotCount = 0;
    if (slotCount > 0)
    {
        m_Blocks = new T*[slotCount]();
        m_Sizes = new uint32_t[slotCount]();
        m_SlotCount = slotCount;
    }
}

template class VhMemoryCache<char>;
template class VhMemoryCache<int32_t>;
template class VhMemoryCache<double>;

namespace
{
constexpr int32_t CacheSlots = 10;

// Each thread keeps its own caches. One shared set made threads that allocate in step (the
// workers of a split job) fight over its busy counters, which cost more than the heap saves. A
// block may still come back on another thread than the one that took it: it then simply joins that
// thread's cache. A thread's caches free their blocks when the thread ends.
struct CacheSet
{
    VhMemoryCache<char> stringBuffers{CacheSlots, VhCacheUse::OneThread};
    VhMemoryCache<int32_t> stringCounts{CacheSlots, VhCacheUse::OneThread};
    VhMemoryCache<int32_t> vectorCounts{CacheSlots, VhCacheUse::OneThread};
    VhMemoryCache<int32_t> matrixCounts{CacheSlots, VhCacheUse::OneThread};
    VhMemoryCache<double> vectorData{CacheSlots, VhCacheUse::OneThread};
    VhMemoryCache<double> matrixData{CacheSlots, VhCacheUse::OneThread};

    ~CacheSet();
};

// Plain data, so it can still be read while and after the thread's set is destroyed.
thread_local bool t_CachesGone = false;

CacheSet::~CacheSet()
{
    t_CachesGone = true;
}

CacheSet* Caches()
{
    if (t_CachesGone) return nullptr;
    thread_local CacheSet caches;
    return &caches;
}

// Serves blocks handed back after the thread's caches are gone (by static objects at exit): with
// no slots it frees them at once. Never destroyed, for the same reason.
template <typename T> VhMemoryCache<T>& Uncached()
{
    static auto* none = new VhMemoryCache<T>(0);
    return *none;
}

template <typename T> VhMemoryCache<T>& CacheOf(VhMemoryCache<T> CacheSet::*member)
{
    CacheSet* caches = Caches();
    return caches ? caches->*member : Uncached<T>();
}
} // namespace

VhMemoryCache<char>& VhStringBufferCache()
{
    return CacheOf(&CacheSet::stringBuffers);
}

VhMemoryCache<int32_t>& VhStringCountCache()
{
    return CacheOf(&CacheSet::stringCounts);
}

VhMemoryCache<int32_t>& VhVectorCountCache()
{
    return CacheOf(&CacheSet::vectorCounts);
}

VhMemoryCache<int32_t>& VhMatrixCountCache()
{
    return CacheOf(&CacheSet::matrixCounts);
}

VhMemoryCache<double>& VhVectorDataCache()
{
    return CacheOf(&CacheSet::vectorData);
}

VhMemoryCache<double>& VhMatrixDataCache()
{
    return CacheOf(&CacheSet::matrixData);
}

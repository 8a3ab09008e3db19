#include "VhMemoryCache.h"

#include "VhObject.h"

template <typename T> VhMemoryCache<T>::VhMemoryCache(int32_t slotCount)
{
    SetSlotCount(slotCount);
}

template <typename T> VhMemoryCache<T>::~VhMemoryCache()
{
    SetSlotCount(0);
}

template <typename T> T* VhMemoryCache<T>::Take(uint32_t count, uint32_t* maximum)
{
    if (count == 0) return nullptr;
    if (m_SlotCount > 0)
    {
        T* found = nullptr;
        if (VhAtomicIncrement(&m_Busy) == 1)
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
        VhAtomicDecrement(&m_Busy);
        if (found) return found;
    }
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
        if (VhAtomicIncrement(&m_Busy) == 1)
        {
            const uint32_t slot = ((m_Z << 16) + m_W) % static_cast<uint32_t>(m_SlotCount);
            delete[] m_Blocks[slot];
            m_Blocks[slot] = block;
            m_Sizes[slot] = count;
            m_Z = 36969 * (m_Z & 0xFFFF) + (m_Z >> 16);
            m_W = 18000 * (m_W & 0xFFFF) + (m_W >> 16);
            kept = true;
        }
        VhAtomicDecrement(&m_Busy);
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

// The caches outlive every static object that may still hand blocks back at exit: they are never
// destroyed, only emptied (and set to 0 slots, so later blocks are freed at once).
template <typename T> VhMemoryCache<T>* MakeCache()
{
    return new VhMemoryCache<T>(CacheSlots);
}

struct CacheSet
{
    VhMemoryCache<char>* stringBuffers = MakeCache<char>();
    VhMemoryCache<int32_t>* stringCounts = MakeCache<int32_t>();
    VhMemoryCache<int32_t>* vectorCounts = MakeCache<int32_t>();
    VhMemoryCache<int32_t>* matrixCounts = MakeCache<int32_t>();
    VhMemoryCache<double>* vectorData = MakeCache<double>();
    VhMemoryCache<double>* matrixData = MakeCache<double>();

    ~CacheSet()
    {
        stringBuffers->SetSlotCount(0);
        stringCounts->SetSlotCount(0);
        vectorCounts->SetSlotCount(0);
        matrixCounts->SetSlotCount(0);
        vectorData->SetSlotCount(0);
        matrixData->SetSlotCount(0);
    }
};

CacheSet& Caches()
{
    static CacheSet caches;
    return caches;
}
} // namespace

VhMemoryCache<char>& VhStringBufferCache()
{
    return *Caches().stringBuffers;
}

VhMemoryCache<int32_t>& VhStringCountCache()
{
    return *Caches().stringCounts;
}

VhMemoryCache<int32_t>& VhVectorCountCache()
{
    return *Caches().vectorCounts;
}

VhMemoryCache<int32_t>& VhMatrixCountCache()
{
    return *Caches().matrixCounts;
}

VhMemoryCache<double>& VhVectorDataCache()
{
    return *Caches().vectorData;
}

VhMemoryCache<double>& VhMatrixDataCache()
{
    return *Caches().matrixData;
}

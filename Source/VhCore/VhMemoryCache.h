#pragma once

#include <cstdint>

// Who uses a cache: a shared one guards its slots with a locked count, which a cache kept by one
// thread does without.
enum class VhCacheUse
{
    Shared,
    OneThread
};

// A small cache of freed heap blocks of T, so that buffers of similar sizes are re-used without the
// heap. It never waits: a thread that finds another one inside a shared cache allocates or frees
// directly.
template <typename T> class VhMemoryCache
{
public:
    explicit VhMemoryCache(int32_t slotCount = 0, VhCacheUse use = VhCacheUse::Shared);
    VhMemoryCache(const VhMemoryCache&) = delete;
    VhMemoryCache& operator=(const VhMemoryCache&) = delete;
    virtual ~VhMemoryCache();

    // A block of at least count elements (null for 0). With maximum, a cached block whose size lies
    // in count .. *maximum may serve; *maximum receives the size of the block handed out.
    T* Take(uint32_t count, uint32_t* maximum = nullptr);
    // The cached block Take would hand out, or null where Take would allocate.
    T* TakeCached(uint32_t count, uint32_t* maximum = nullptr);
    // Hands back a block of count elements (its full size); null does nothing.
    void Give(T* block, uint32_t count);
    void Clear();
    void SetSlotCount(int32_t slotCount);
    int32_t GetSlotCount() const { return m_SlotCount; }

private:
    // Whether the caller may use the slots; every Enter is matched by a Leave.
    bool Enter();
    void Leave();

    int32_t m_SlotCount = 0;
    VhCacheUse m_Use = VhCacheUse::Shared;
    T** m_Blocks = nullptr;
    uint32_t* m_Sizes = nullptr;
    int32_t m_Busy = 0;
    // Multiply-with-carry state choosing the slot a given block replaces.
    uint32_t m_Z = 521288629;
    uint32_t m_W = 362436069;
};

extern template class VhMemoryCache<char>;
extern template class VhMemoryCache<int32_t>;
extern template class VhMemoryCache<double>;

// The calling thread's caches: 10 slots each from the thread's first use, emptied when it ends.
VhMemoryCache<char>& VhStringBufferCache();
VhMemoryCache<int32_t>& VhStringCountCache();
// Share-count blocks and element blocks of the numeric vectors and matrices.
VhMemoryCache<int32_t>& VhVectorCountCache();
VhMemoryCache<int32_t>& VhMatrixCountCache();
VhMemoryCache<double>& VhVectorDataCache();
VhMemoryCache<double>& VhMatrixDataCache();

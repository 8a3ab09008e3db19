/*
 * Checks the cache that keeps freed blocks for reuse, alone and between threads. Take hands out a
 * cached block or a new one, TakeCached only a cached one, and Give passes ownership back together
 * with the block's real size. The optional maximum goes both ways: it limits how large a reused
 * block may be and returns the size actually handed out. The later tests cover the slot count, the
 * caches each thread has for strings, vectors and matrices, and one cache used by several threads.
 */
#include "VhMemoryCache.h"
#include "VhString.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{
// A cache kept by one thread hands out and takes back blocks as a shared one does.
void CheckReusesBlocksBySize(VhCacheUse use)
{
    VhMemoryCache<double> cache(10, use);
    EXPECT_EQ(cache.Take(0), nullptr);
    double* block = cache.Take(16);
    // After Give the cache owns the block; the pointer is kept only to compare addresses.
    cache.Give(block, 16);

    struct Row
    {
        const char* name;
        uint32_t count;
        uint32_t maximum; // 0: none given
        bool reused;
        uint32_t reported;
    };
    // Without a maximum only a block of exactly the asked size is reused. With one, any size from
    // count to maximum will do: asking for 10 with maximum 20 yields the 16-element block and
    // reports 16, while maximum 15 rules it out and a new block of 10 is made.
    const Row rows[] = {
        {"same size", 16, 0, true, 16},
        {"smaller without maximum", 10, 0, false, 10},
        {"within maximum", 10, 20, true, 16},
        {"maximum below the block", 10, 15, false, 10},
        {"maximum equal to the block", 10, 16, true, 16},
        {"larger than the block", 17, 40, false, 17},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Take writes to the maximum, so it gets a copy and the row stays as it was.
        uint32_t maximum = row.maximum;
        double* taken = cache.Take(row.count, row.maximum ? &maximum : nullptr);
        ASSERT_NE(taken, nullptr);
        // When the block is not reused it still sits in the cache, so a new block cannot have its
        // address by chance.
        EXPECT_EQ(taken == block, row.reused);
        if (row.maximum)
        {
            EXPECT_EQ(maximum, row.reported);
        }
        // The block is writable over the reported size.
        for (uint32_t i = 0; i < row.reported; ++i)
            taken[i] = i;
        // The size given back must be the real one, not the count asked for; a 16-element block
        // returned as 10 would be filed under the wrong size.
        cache.Give(taken, row.reported);
        if (!row.reused)
        {
            // Put the 16-element block back in front for the next row.
            cache.Clear();
            // Clear has emptied the cache, so the old pointer is stale and must be replaced before
            // the next row compares with it.
            block = cache.Take(16);
            cache.Give(block, 16);
        }
    }
}
} // namespace

TEST(VhMemoryCache, ReusesBlocksBySize)
{
    for (const VhCacheUse use : {VhCacheUse::Shared, VhCacheUse::OneThread})
    {
        SCOPED_TRACE(use == VhCacheUse::Shared ? "shared" : "one thread");
        CheckReusesBlocksBySize(use);
    }
}

// TakeCached hands out what Take would from the cache and leaves the heap to its caller.
TEST(VhMemoryCache, TakeCachedOnlyFromTheCache)
{
    VhMemoryCache<char> cache(4);
    EXPECT_EQ(cache.TakeCached(8), nullptr);
    // The cache accepts a block that it did not hand out itself, as long as it comes from new[] of
    // the element type.
    char* block = new char[16];
    cache.Give(block, 16);
    struct Row
    {
        const char* name;
        uint32_t count;
        uint32_t maximum; // 0: none given
        bool found;
    };
    const Row rows[] = {
        {"none of that size", 8, 0, false},
        {"above the maximum", 8, 15, false},
        {"larger than the block", 17, 40, false},
        {"nothing asked", 0, 16, false},
        {"within the maximum", 8, 16, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        uint32_t maximum = row.maximum;
        char* taken = cache.TakeCached(row.count, row.maximum ? &maximum : nullptr);
        EXPECT_EQ(taken == block, row.found);
        if (!row.found)
        {
            EXPECT_EQ(taken, nullptr);
            // A miss leaves the maximum untouched, so the caller can still use it when it turns to
            // the heap.
            EXPECT_EQ(maximum, row.maximum);
            continue;
        }
        EXPECT_EQ(maximum, 16u);
        // The only block is out now, so the same request finds nothing until it is given back.
        EXPECT_EQ(cache.TakeCached(row.count, &maximum), nullptr);
        cache.Give(taken, 16);
    }
    VhMemoryCache<char> none;
    // Give takes ownership even without a slot to keep the block in; the caller must not delete
    // it.
    none.Give(new char[8], 8);
    EXPECT_EQ(none.TakeCached(8), nullptr);
}

TEST(VhMemoryCache, NoSlotsMeansNoCaching)
{
    VhMemoryCache<char> cache;
    EXPECT_EQ(cache.GetSlotCount(), 0);
    char* block = cache.Take(8);
    cache.Give(block, 8);
    cache.Give(nullptr, 8);
    char* next = cache.Take(8);
    cache.Give(next, 8);
    cache.SetSlotCount(3);
    EXPECT_EQ(cache.GetSlotCount(), 3);
    // This leaves a block in the cache, so the slot count is then set to the same number and to 0
    // while something is held.
    cache.Give(cache.Take(8), 8);
    cache.SetSlotCount(3);
    cache.SetSlotCount(0);
    EXPECT_EQ(cache.GetSlotCount(), 0);
}

TEST(VhMemoryCache, KeepsAtMostOneBlockPerSlot)
{
    VhMemoryCache<int32_t> cache(2);
    // All 50 blocks are out at once, so they are distinct. Giving them back offers far more than
    // two slots can hold, and Give has to dispose of the surplus.
    std::vector<int32_t*> blocks;
    for (int i = 0; i < 50; ++i)
        blocks.push_back(cache.Take(4));
    for (int32_t* block : blocks)
        cache.Give(block, 4);
    std::set<int32_t*> reused;
    for (int i = 0; i < 2; ++i)
    {
        int32_t* block = cache.Take(4);
        reused.insert(block);
    }
    for (int32_t* block : reused)
        cache.Give(block, 4);
}

TEST(VhMemoryCache, ProcessCachesHaveTenSlots)
{
    EXPECT_EQ(VhStringBufferCache().GetSlotCount(), 10);
    EXPECT_EQ(VhStringCountCache().GetSlotCount(), 10);
    EXPECT_EQ(VhVectorCountCache().GetSlotCount(), 10);
    EXPECT_EQ(VhMatrixCountCache().GetSlotCount(), 10);
    EXPECT_EQ(VhVectorDataCache().GetSlotCount(), 10);
    EXPECT_EQ(VhMatrixDataCache().GetSlotCount(), 10);
    // Vectors and matrices have separate caches, so the blocks of one never take up the slots of
    // the other.
    EXPECT_NE(&VhVectorCountCache(), &VhMatrixCountCache());
    EXPECT_NE(&VhVectorDataCache(), &VhMatrixDataCache());
}

// Each thread has caches of its own, and a block may end on another thread than the one that took
// it, also after that thread and its caches are gone.
TEST(VhMemoryCache, BlocksMoveBetweenThreads)
{
    const VhString made(VhString("made on the calling thread, long enough for a block of its own"));
    // The address is taken here, on the calling thread; the same call inside the lambda returns
    // the worker's own cache.
    VhMemoryCache<char>* callerCache = &VhStringBufferCache();
    // Sized beforehand, so each worker assigns only its own element and the vector never moves.
    std::vector<VhString> fromWorkers(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < fromWorkers.size(); ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                EXPECT_NE(&VhStringBufferCache(), callerCache);
                EXPECT_EQ(VhStringBufferCache().GetSlotCount(), 10);
                // A copy dropped here hands its share back; a private copy gives its blocks to
                // this thread's caches.
                VhString copy = made;
                copy.MakeUnique(false);
                fromWorkers[t] = VhString::Format("worker %zu: %s", t, copy.CStr());
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (size_t t = 0; t < fromWorkers.size(); ++t)
    {
        EXPECT_EQ(fromWorkers[t], VhString::Format("worker %zu: %s", t, made.CStr()));
        // Dropping the string here returns memory that a finished worker allocated, so a block
        // must not depend on the cache or thread it came from.
        fromWorkers[t] = VhString();
    }
}

TEST(VhMemoryCache, ThreadsNeverShareABlock)
{
    VhMemoryCache<char> cache(10);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&cache, t]
            {
                for (int i = 0; i < 5000; ++i)
                {
                    // Sizes run from 8 to 12 and the maximum is 4 more, so blocks of one size
                    // often serve requests for another: at i = 3 a thread asks for 11 and accepts
                    // up to 15.
                    const uint32_t size = 8 + static_cast<uint32_t>(i % 5);
                    uint32_t maximum = size + 4;
                    char* block = cache.Take(size, &maximum);
                    for (uint32_t k = 0; k < maximum; ++k)
                        block[k] = static_cast<char>(t);
                    // If another thread held the same block, its number could show up here.
                    // ASSERT_EQ leaves only this worker's lambda, not the test.
                    for (uint32_t k = 0; k < maximum; ++k)
                        ASSERT_EQ(block[k], static_cast<char>(t));
                    cache.Give(block, maximum);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
}

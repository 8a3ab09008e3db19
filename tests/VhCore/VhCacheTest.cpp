/*
 * Exercises a cache whose entries are found by a key built from named parts. Key names are added
 * first, then values are set for a current key, and Put, Get and Contains work on that key. The
 * later tests cover the sort order of the entries, their times and the references held by the
 * variant for object pointers.
 */
#include "VhCache.h"
#include "VhObject.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Builds the current key from scratch. A null argument leaves its part out, whereas "" sets a part
// with empty text, which makes a different key.
void SetKey(VhCache<int32_t>& cache, const char* a, const char* b)
{
    cache.ClearKey();
    if (a) cache.SetKeyValue(VhString("A"), VhString(a));
    if (b) cache.SetKeyValue(VhString("B"), VhString(b));
}
} // namespace

TEST(VhCache, PutThenGetUnderTwoPartKey)
{
    VhCache<int32_t> cache;
    cache.AddKeyName(VhString("A"));
    cache.AddKeyName(VhString("B"));
    // The repeated name does no harm: keys made of A and B alone still work below.
    cache.AddKeyName(VhString("A"));
    SetKey(cache, "1", "2");
    EXPECT_FALSE(cache.Contains());
    cache.Put(42);
    EXPECT_TRUE(cache.Contains());
    EXPECT_EQ(cache.Get(), 42);

    // A key of one part orders before a key of two parts, so it is a different key.
    SetKey(cache, "1", nullptr);
    EXPECT_FALSE(cache.Contains());
    EXPECT_EQ(VhErrorCodeOf([&] { cache.Get(); }), VhNotFound);

    SetKey(cache, "1", "2");
    EXPECT_EQ(cache.Get(), 42);
}

TEST(VhCache, UnknownKeyNameChangesNothing)
{
    VhCache<int32_t> cache;
    cache.AddKeyName(VhString("A"));
    SetKey(cache, "1", nullptr);
    cache.Put(7);
    ASSERT_EQ(cache.Find(), -1); // the lookup is remembered: no second search
    // "Z" was never added as a key name, so neither the current key nor the remembered lookup may
    // change.
    cache.SetKeyValue(VhString("Z"), VhString("9"));
    // Still the remembered lookup of key "1".
    EXPECT_EQ(cache.Find(), -1);
    EXPECT_EQ(cache.Get(), 7);
}

TEST(VhCache, EntriesStaySortedByKey)
{
    VhCache<int32_t> cache;
    cache.AddKeyName(VhString("A"));
    cache.AddKeyName(VhString("B"));
    struct Row
    {
        const char* a;
        const char* b;
        int32_t value;
    };
    // Put in mixed order on purpose. Byte 0xE9 is 233 unsigned and sorts after "z" (122); compared
    // as signed char it would be negative and come first.
    const Row rows[] = {{"m", "2", 1}, {"c", nullptr, 2}, {"m", "1", 3}, {"\xe9", "", 4},
                        {"c", "", 5},  {"z", "0", 6},     {"a", "9", 7}};
    for (const Row& row : rows)
    {
        SetKey(cache, row.a, row.b);
        cache.Put(row.value);
    }
    ASSERT_EQ(cache.GetCount(), 7);
    // Expected order by parts (unsigned bytes), shorter keys first on equal parts.
    const int32_t order[] = {7, 2, 5, 3, 1, 6, 4};
    for (int32_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cache.GetEntry(i).value, order[i]);
    }
    for (const Row& row : rows)
    {
        SetKey(cache, row.a, row.b);
        EXPECT_EQ(cache.Get(), row.value);
    }
}

TEST(VhCache, EntryTimesAreSetAndDoNotRunBackwards)
{
    VhCache<int32_t> cache;
    cache.AddKeyName(VhString("A"));
    SetKey(cache, "1", nullptr);
    cache.Put(1);
    VhCacheEntry<int32_t> entry = cache.GetEntry(0);
    EXPECT_GE(entry.created, 0);
    EXPECT_EQ(entry.lastUse, entry.created);
    cache.Get();
    // Greater or equal, because the clock may not have advanced between Put and Get.
    EXPECT_GE(cache.GetEntry(0).lastUse, entry.created);
}

namespace
{
class Counted : public VhObject
{
};
} // namespace

TEST(VhObjectPtrCache, EntriesHoldOneReferenceEach)
{
    auto* first = new Counted;
    auto* second = new Counted;
    {
        VhObjectPtrCache<Counted*> cache;
        cache.AddKeyName(VhString("Trafo"));
        cache.ClearKey();
        cache.SetKeyValue(VhString("Trafo"), VhString("x"));
        cache.Put(first);
        // One reference belongs to the creator, one to the cache.
        EXPECT_EQ(first->GetRefCount(), 2);
        // Putting the same object under the same key again must leave the count at 2, not raise it
        // to 3.
        cache.Put(first);
        EXPECT_EQ(first->GetRefCount(), 2);

        // Replacing the value releases the old object and takes a reference to the new one.
        cache.Put(second);
        EXPECT_EQ(first->GetRefCount(), 1);
        EXPECT_EQ(second->GetRefCount(), 2);
        EXPECT_EQ(cache.Get(), second);

        cache.ClearKey();
        cache.SetKeyValue(VhString("Trafo"), VhString("y"));
        // The new key "y" makes a second entry, so "x" keeps holding the other object.
        cache.Put(first);
        EXPECT_EQ(first->GetRefCount(), 2);

        cache.Empty();
        EXPECT_EQ(cache.GetCount(), 0);
        EXPECT_EQ(first->GetRefCount(), 1);
        EXPECT_EQ(second->GetRefCount(), 1);

        cache.AddKeyName(VhString("Trafo"));
        cache.SetKeyValue(VhString("Trafo"), VhString("z"));
        cache.Put(second);
        EXPECT_EQ(second->GetRefCount(), 2);
    }
    // The cache's destructor released its reference.
    EXPECT_EQ(second->GetRefCount(), 1);
    // Gives back the creator's references, the last ones left.
    first->Release();
    second->Release();
}

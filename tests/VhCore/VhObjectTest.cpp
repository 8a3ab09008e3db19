/*
 * Exercises the base class of reference-counted objects: lookup of a class by name, counts that
 * belong to one instance, and destruction by the release that brings the count to 0. A new object
 * starts at 1, and that reference is the creator's to release. A threaded test checks that no
 * count change gets lost.
 */
#include "VhObject.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
class ObjectCounted : public VhObject
{
public:
    explicit ObjectCounted(int* destroyed) : m_Destroyed(destroyed) {}
    ~ObjectCounted() override { ++*m_Destroyed; }
    VH_CAST_CLASS(ObjectCounted, VhObject)

private:
    int* m_Destroyed;
};
} // namespace

TEST(VhObject, CastAnswersOwnNameAndEveryBase)
{
    int destroyed = 0;
    ObjectCounted object(&destroyed);
    struct Row
    {
        const char* name;
        bool found;
    };
    // Names must match in full and in case: neither objectcounted nor the part Object is found.
    const Row rows[] = {
        {"ObjectCounted", true},  {"VhObject", true}, {"VhCastBase", true}, {"VhTrafo", false},
        {"objectcounted", false}, {"Object", false},  {"", false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(object.CastTo(row.name) != nullptr, row.found);
    }
    EXPECT_EQ(object.CastTo("ObjectCounted"), static_cast<void*>(&object));
    EXPECT_STREQ(object.ClassName(), "ObjectCounted");
}

TEST(VhObject, CopyAndAssignmentKeepCounts)
{
    VhObject a;
    for (int i = 0; i < 4; ++i)
        a.Retain();
    ASSERT_EQ(a.GetRefCount(), 5);
    // The copy is a separate object held by its creator alone, so it starts at 1 and not at a's 5.
    VhObject b(a);
    EXPECT_EQ(b.GetRefCount(), 1);
    b = a;
    EXPECT_EQ(b.GetRefCount(), 1);
    EXPECT_EQ(a.GetRefCount(), 5);
}

TEST(VhObject, LastReleaseDestroys)
{
    int destroyed = 0;
    auto* object = new ObjectCounted(&destroyed);
    object->Retain();
    object->Release();
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
    object->Release();
    EXPECT_EQ(destroyed, 1);
}

// Jobs side by side share objects: every thread's retains and releases count, and the object goes
// with the last release, whichever thread makes it. ThreadSanitizer sees a plain count here.
TEST(VhObject, CountsOfManyThreadsAddUp)
{
    constexpr int Threads = 8;
    constexpr int Rounds = 20000;
    int destroyed = 0;
    auto* object = new ObjectCounted(&destroyed);
    // One reference per thread is taken before any thread starts, giving 9, so no thread can make
    // the last release while others still work.
    for (int t = 0; t < Threads; ++t)
        object->Retain();
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back(
            [object]
            {
                for (int i = 0; i < Rounds; ++i)
                {
                    object->Retain();
                    object->Release();
                }
                object->Release();
            });
    for (std::thread& thread : threads)
        thread.join();
    // Eight final releases bring 9 down to 1. The test stops here if the object has gone, since
    // the next line would read freed memory.
    ASSERT_EQ(destroyed, 0);
    EXPECT_EQ(object->GetRefCount(), 1);
    object->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(VhAtomic, IncrementAndDecrementReturnNewValue)
{
    int32_t counter = 1;
    EXPECT_EQ(VhAtomicIncrement(&counter), 2);
    EXPECT_EQ(VhAtomicDecrement(&counter), 1);
    EXPECT_EQ(VhAtomicDecrement(&counter), 0);
}

#include "VhHandleTable.h"
#include "VhObject.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace
{
TEST(VhHandleTableTest, HandlesArePositiveDistinctAndFound)
{
    VhCastBase objects[20];
    std::set<int32_t> handles;
    for (VhCastBase& object : objects)
    {
        const int32_t handle = VhHandleTable::Add(&object);
        EXPECT_GT(handle, 0);
        EXPECT_TRUE(handles.insert(handle).second);
        EXPECT_EQ(VhHandleTable::Find(handle), &object);
    }
    for (const int32_t handle : handles)
    {
        VhHandleTable::Remove(handle);
        EXPECT_EQ(VhHandleTable::Find(handle), nullptr);
    }
}

TEST(VhHandleTableTest, NoneAndUnknownHandlesFindNothing)
{
    EXPECT_EQ(VhHandleTable::Find(0), nullptr);
    EXPECT_EQ(VhHandleTable::Find(-1), nullptr);
    EXPECT_EQ(VhHandleTable::Find(INT32_MIN), nullptr);
    VhHandleTable::Remove(0);
    VhHandleTable::Remove(-1);
}

TEST(VhHandleTableTest, TheCounterWrapsToOneAndSkipsLiveHandles)
{
    VhCastBase kept;
    VhCastBase first;
    VhCastBase second;
    const int32_t keptHandle = VhHandleTable::Add(&kept);

    VhHandleTable::SetLast(INT32_MAX - 1);
    const int32_t last = VhHandleTable::Add(&first);
    EXPECT_EQ(last, INT32_MAX);
    const int32_t wrapped = VhHandleTable::Add(&second);
    EXPECT_GT(wrapped, 0);
    EXPECT_NE(wrapped, keptHandle);
    EXPECT_LE(wrapped, keptHandle + 1);
    VhHandleTable::Remove(wrapped);

    // A handle in use is not given out again.
    VhHandleTable::SetLast(keptHandle - 1);
    const int32_t next = VhHandleTable::Add(&second);
    EXPECT_NE(next, keptHandle);
    EXPECT_EQ(VhHandleTable::Find(keptHandle), &kept);

    VhHandleTable::Remove(next);
    VhHandleTable::Remove(last);
    VhHandleTable::Remove(keptHandle);
}
} // namespace

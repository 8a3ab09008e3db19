/*
 * Drives a block array through growth, shrinking and bad indices. Writing through operator[]
 * extends the array up to the index, while At accepts existing elements only. A block size is set
 * while the array is empty; without one, the elements share a single block.
 */
#include "VhBlockArray.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

TEST(VhBlockArray, GrowsBlockByBlock)
{
    VhBlockArray<int32_t> array;
    array.SetBlockSize(1024);
    array[0] = 5;
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array.GetBlockCount(), 1);
    int32_t* first = &array.At(0);

    // Index 1024 is the first one past block 0 (1024 / 1024 = 1), so one block is added and the
    // count becomes 1024 + 1.
    array[1024] = 6;
    EXPECT_EQ(array.GetCount(), 1025);
    EXPECT_EQ(array.GetBlockCount(), 2);
    // Growing never moves elements already stored.
    EXPECT_EQ(&array.At(0), first);
    EXPECT_EQ(array.At(0), 5);
    EXPECT_EQ(array.At(1024), 6);

    array.SetCount(10);
    EXPECT_EQ(array.GetCount(), 10);
    EXPECT_EQ(array.GetBlockCount(), 1);
    EXPECT_EQ(array.At(0), 5);
}

TEST(VhBlockArray, IndexAndBlockSizeErrors)
{
    VhBlockArray<VhString> array;
    array.SetBlockSize(4);
    array[0] = VhString("x");
    struct Row
    {
        const char* name;
        int32_t index;
    };
    // With one element stored, index 1 equals the count and is refused, although a block of four
    // has room for it.
    const Row rows[] = {{"negative", -1}, {"at count", 1}, {"far", 1 << 30}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf([&] { array.At(row.index); }), VhIndexError);
    }
    EXPECT_EQ(VhErrorCodeOf([&] { array[-1]; }), VhIndexError);
    // Growing to this index would need a count of INT32_MAX + 1, which int32_t can't hold.
    EXPECT_EQ(VhErrorCodeOf([&] { array[INT32_MAX]; }), VhIndexError);
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(VhErrorCodeOf([&] { array.SetBlockSize(8); }), VhUndefProc);
    EXPECT_STREQ(array.At(0).CStr(), "x");
}

TEST(VhBlockArray, SingleBlockWithoutBlockSize)
{
    VhBlockArray<double> array;
    array[99] = 1.5;
    EXPECT_EQ(array.GetCount(), 100);
    EXPECT_EQ(array.GetBlockCount(), 1);
    EXPECT_EQ(array.At(99), 1.5);
    array.SetCount(3);
    EXPECT_EQ(VhErrorCodeOf([&] { array.At(3); }), VhIndexError);
    array.SetCount(0);
    EXPECT_EQ(array.GetCount(), 0);
    // The emptied single block stays; it does not match a new block size.
    array.SetBlockSize(16);
    EXPECT_EQ(VhErrorCodeOf([&] { array[20] = 2.0; }), VhUndefProc);
    EXPECT_EQ(array.GetCount(), 0);
}

TEST(VhBlockArray, ClassElementsSurviveGrowth)
{
    VhBlockArray<VhString> array;
    array.SetBlockSize(3);
    // At three per block, new blocks start at indices 3, 6 and 9.
    for (int32_t i = 0; i < 10; ++i)
        array[i] = VhString::Format("%d", i);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(array.At(i), VhString::Format("%d", i));
    // Four elements at three per block need two blocks.
    array.SetCount(4);
    EXPECT_EQ(array.GetBlockCount(), 2);
}

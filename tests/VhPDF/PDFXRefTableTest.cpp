/*
 * Checks the table of cross-reference entries, which is indexed by object number. Find and the
 * getters only read, also beyond the end, while At, Grow and MarkFree extend the table. Storage
 * comes in blocks, so the count of entries and the count of stored ones differ once numbers lie
 * far apart.
 */
#include "PDFError.h"
#include "PDFXRefTable.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

TEST(PDFXRefTableTest, StartsWithTheFreeHeadAndOneEmptyEntry)
{
    PDFXRefTable table;
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetFlags(0), PDFXRefFree);
    // The generation PDF gives to object 0, the head of the free list.
    EXPECT_EQ(table.GetGeneration(0), 65535);
    EXPECT_EQ(table.GetFlags(1), 0);
    // At(5) extends the table to six entries. After Reset and Grow(6) entry 5 reads 0 again, so
    // Reset drops the contents and not just the count.
    table.At(5).flags = PDFXRefDefined;
    table.Reset();
    EXPECT_EQ(table.GetCount(), 2);
    table.Grow(6);
    EXPECT_EQ(table.GetFlags(5), 0);
}

TEST(PDFXRefTableTest, LookingANumberUpNeverGrowsTheTable)
{
    PDFXRefTable table;
    // 2 is the first number past a new table's end; the largest would need a huge table if reading
    // made room for it.
    for (int32_t number : {2, 1000, 2000000000})
    {
        SCOPED_TRACE(number);
        EXPECT_EQ(table.Find(number), nullptr);
        EXPECT_EQ(table.GetValue(number).GetType(), PDFObjNull);
        EXPECT_EQ(table.GetGeneration(number), 0);
        EXPECT_EQ(table.GetFlags(number), 0);
    }
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(VhErrorCodeOf([&] { table.Find(-1); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { table.At(-1); }), VhIndexError);
}

TEST(PDFXRefTableTest, GrowsInBlocksUpToTheLimitOfPDF)
{
    PDFXRefTable table;
    // Held across Grow to show that a pointer to an entry stays valid.
    PDFXRefEntry* entry = &table.At(5);
    entry->generation = 7;
    table.Grow(5000);
    // Entries never move when the table grows.
    EXPECT_EQ(&table.At(5), entry);
    EXPECT_EQ(table.GetGeneration(5), 7);
    EXPECT_EQ(table.GetCount(), 5000);
    for (int64_t count : {int64_t(PDFXRefTable::kMaxCount) + 1, int64_t(2000000001)})
    {
        SCOPED_TRACE(count);
        const VhError error = VhErrorOf([&] { table.Grow(count); });
        EXPECT_EQ(error.GetCode(), VhPDFErr);
        // A refused Grow leaves the count as it was.
        EXPECT_EQ(table.GetCount(), 5000);
    }
    // The count needed is one more than the number, which here no longer fits 32 bits.
    EXPECT_EQ(VhErrorCodeOf([&] { table.At(INT32_MAX); }), VhPDFErr);
}

TEST(PDFXRefTableTest, NextFreeFindsTheFollowingFreeEntry)
{
    PDFXRefTable table;
    table.Grow(10);
    table.At(3).flags = PDFXRefFree;
    // A second flag is set as well, so the search has to test the free bit and not compare the
    // whole value.
    table.At(7).flags = PDFXRefFree | PDFXRefModified;
    EXPECT_EQ(table.NextFree(0), 3);
    EXPECT_EQ(table.NextFree(3), 7);
    // 0 means that no free entry follows.
    EXPECT_EQ(table.NextFree(7), 0);
}

TEST(PDFXRefTableTest, FarNumbersStoreOnlyTheirOwnBlock)
{
    PDFXRefTable table;
    table.At(8000000).flags = PDFXRefDefined;
    EXPECT_EQ(table.GetCount(), 8000001);
    // One block for the table's first entries and one around 8000000; nothing between them is
    // stored.
    EXPECT_EQ(table.GetStoredCount(), 2 * PDFXRefTable::kBlockSize);
    EXPECT_EQ(table.GetFlags(4000000), 0);
    EXPECT_EQ(table.GetFlags(8000000), PDFXRefDefined);
    EXPECT_EQ(table.NextFree(0), 0);
    // Reading an entry of a block not stored yet leaves it unstored.
    EXPECT_TRUE(table.Find(5000)->value.IsNull());
    EXPECT_EQ(table.GetStoredCount(), 2 * PDFXRefTable::kBlockSize);
}

TEST(PDFXRefTableTest, MarkingARangeFreeStoresOnlyItsPartBlocks)
{
    PDFXRefTable table;
    table.MarkFree(3, 8000000);
    EXPECT_EQ(table.GetCount(), 8000000);
    // The end is exclusive, so 7999999 is the last free number. Only the first block, which also
    // holds entries 0 to 2, and the last one are stored; the free blocks between them are known
    // without entries.
    EXPECT_EQ(table.GetStoredCount(), 2 * PDFXRefTable::kBlockSize);
    struct Case
    {
        int32_t number;
        int32_t flags;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{3, PDFXRefFree}, Case{1023, PDFXRefFree},
                          Case{1024, PDFXRefFree}, Case{4000000, PDFXRefFree},
                          Case{7999999, PDFXRefFree}})
    {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(table.GetFlags(c.number), c.flags);
    }
    EXPECT_EQ(table.NextFree(0), 3);
    EXPECT_EQ(table.NextFree(4000000), 4000001);
    EXPECT_EQ(table.NextFree(7999999), 0);
    // Writing one entry of a free block keeps its neighbours free.
    table.At(5000).flags = PDFXRefDefined;
    EXPECT_EQ(table.GetFlags(4999), PDFXRefFree);
    EXPECT_EQ(table.GetFlags(5001), PDFXRefFree);
    EXPECT_EQ(table.NextFree(4999), 5001);
}

#include "VhBuffer.h"
#include "VhError.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
std::vector<uint8_t> BufferBytes(uint32_t n, uint8_t first = 1)
{
    std::vector<uint8_t> bytes(n);
    for (uint32_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}
} // namespace

TEST(VhBufferTest, GrowthAddsHalfTheNeedUpToTheLimit)
{
    struct Row
    {
        const char* name;
        int32_t growthLimit;
        uint32_t first;
        uint32_t second;
        uint32_t capacity;
    };
    const Row rows[] = {
        {"ten bytes", 1000000, 10, 0, 15},
        {"three million bytes", 1000000, 3000000, 0, 4000000},
        {"growth within the capacity keeps it", 1000000, 10, 5, 15},
        {"second growth", 1000000, 10, 6, 24},
        {"small limit", 4, 100, 0, 104},
        {"zero limit", 0, 100, 0, 100},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhBuffer buffer;
        buffer.SetGrowthLimit(row.growthLimit);
        const std::vector<uint8_t> bytes = BufferBytes(row.first + row.second);
        uint32_t written = 0;
        buffer.Write(bytes.data(), row.first, &written);
        EXPECT_EQ(written, row.first);
        if (row.second) buffer.Write(bytes.data() + row.first, row.second, nullptr);
        EXPECT_EQ(buffer.GetSize(), row.first + row.second);
        EXPECT_EQ(buffer.GetCapacity(), row.capacity);
        EXPECT_EQ(buffer.Tell(), static_cast<int64_t>(row.first + row.second));
        EXPECT_EQ(std::memcmp(buffer.GetData(), bytes.data(), bytes.size()), 0);
    }
}

TEST(VhBufferTest, FixedBufferRefusesToGrowUntilModeChanges)
{
    const std::vector<uint8_t> four = BufferBytes(4);
    VhBuffer buffer(four.data(), 4);
    EXPECT_EQ(buffer.GetSize(), 4u);
    EXPECT_EQ(buffer.GetCapacity(), 4u);
    const std::vector<uint8_t> five = BufferBytes(5, 100);
    EXPECT_EQ(VhErrorCodeOf([&] { buffer.Write(five.data(), 5, nullptr); }), VhBufferTooSmall);
    buffer.SetCapacity(100);
    EXPECT_EQ(VhErrorCodeOf([&] { buffer.Write(five.data(), 5, nullptr); }), VhBufferTooSmall);
    // The failed writes left the content alone.
    EXPECT_EQ(buffer.GetSize(), 4u);
    EXPECT_EQ(buffer.Tell(), 0);
    EXPECT_EQ(std::memcmp(buffer.GetData(), four.data(), 4), 0);
    // Overwriting inside the size is allowed.
    buffer.Write(five.data(), 4, nullptr);
    buffer.SetMode(3);
    buffer.Seek(0, VhSeekStart);
    buffer.Write(five.data(), 5, nullptr);
    EXPECT_EQ(buffer.GetSize(), 5u);
    EXPECT_EQ(std::memcmp(buffer.GetData(), five.data(), 5), 0);
}

TEST(VhBufferTest, SeekWhenceTable)
{
    struct Row
    {
        const char* name;
        int64_t start;
        int64_t offset;
        int32_t whence;
        int64_t position;
        int32_t code;
    };
    const Row rows[] = {
        {"from the start", 3, 7, 0, 7, 0},
        {"back from the end", 3, 2, 1, 8, 0},
        {"the end itself", 3, 0, 1, 10, 0},
        {"relative forward", 3, 4, 2, 7, 0},
        {"relative back", 3, -2, 2, 1, 0},
        {"past the end is allowed", 0, 50, 0, 50, 0},
        {"only the low 32 bits count", 0, 0x100000005ll, 0, 5, 0},
        {"unknown whence 3", 3, 0, 3, 3, VhArgErr},
        {"unknown whence 5", 3, 0, 5, 3, VhArgErr},
        {"negative whence", 3, 0, -1, 3, VhArgErr},
    };
    const std::vector<uint8_t> ten = BufferBytes(10);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhBuffer buffer(ten.data(), 10);
        buffer.Seek(row.start, VhSeekStart);
        EXPECT_EQ(VhErrorCodeOf([&] { buffer.Seek(row.offset, row.whence); }), row.code);
        EXPECT_EQ(buffer.Tell(), row.position);
    }
}

TEST(VhBufferTest, ReadsStopAtTheSize)
{
    const std::vector<uint8_t> ten = BufferBytes(10);
    VhBuffer buffer(ten.data(), 10);
    EXPECT_TRUE(buffer.CanSeek());
    buffer.Seek(8, VhSeekStart);
    uint8_t out[4] = {};
    uint32_t got = 99;
    buffer.Read(out, 4, &got);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[1], 10);
    buffer.Read(out, 4, &got);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(buffer.GetRemaining(), 0u);
    buffer.Seek(50, VhSeekStart);
    buffer.Read(out, 4, &got);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(buffer.GetRemaining(), 0u);
}

TEST(VhBufferTest, NegativePositionsAreRefused)
{
    const std::vector<uint8_t> ten = BufferBytes(10);
    VhBuffer buffer(ten.data(), 10);
    buffer.SetMode(3);
    buffer.Seek(20, VhSeekFromEnd);
    EXPECT_EQ(buffer.Tell(), -10);
    uint8_t out[4] = {};
    EXPECT_EQ(VhErrorCodeOf([&] { buffer.Read(out, 4, nullptr); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { buffer.Write(out, 4, nullptr); }), VhIndexError);
    EXPECT_EQ(buffer.GetRemaining(), 0u);
    EXPECT_EQ(buffer.GetSize(), 10u);
}

TEST(VhBufferTest, WritingPastTheSizeZeroFillsTheGap)
{
    VhBuffer buffer;
    // Leave garbage in the block beyond the size, then write past it.
    const std::vector<uint8_t> garbage(64, 0xEE);
    buffer.Write(garbage.data(), 64, nullptr);
    buffer.SetSize(2);
    buffer.Seek(10, VhSeekStart);
    const uint8_t tail[2] = {7, 8};
    buffer.Write(tail, 2, nullptr);
    ASSERT_EQ(buffer.GetSize(), 12u);
    const uint8_t expected[12] = {0xEE, 0xEE, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8};
    EXPECT_EQ(std::memcmp(buffer.GetData(), expected, 12), 0);

    // A null source reserves room; past the old size it is zeroed as well.
    buffer.Seek(0, VhSeekFromEnd);
    buffer.SetSize(12);
    buffer.Write(nullptr, 4, nullptr);
    EXPECT_EQ(buffer.GetSize(), 16u);
    for (uint32_t i = 12; i < 16; ++i)
        EXPECT_EQ(*buffer.GetByteAt(static_cast<int32_t>(i)), 0);
}

TEST(VhBufferTest, CapacityAndSize)
{
    const std::vector<uint8_t> ten = BufferBytes(10);
    VhBuffer buffer;
    buffer.Write(ten.data(), 10, nullptr);
    buffer.SetCapacity(4);
    EXPECT_EQ(buffer.GetCapacity(), 4u);
    EXPECT_EQ(buffer.GetSize(), 4u);
    EXPECT_EQ(buffer.Tell(), 4);
    EXPECT_EQ(std::memcmp(buffer.GetData(), ten.data(), 4), 0);
    buffer.SetSize(100);
    EXPECT_EQ(buffer.GetSize(), 4u);
    buffer.SetSize(1);
    EXPECT_EQ(buffer.Tell(), 1);
    buffer.SetCapacity(0);
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0u);

    buffer.Clear();
    EXPECT_EQ(buffer.GetCapacity(), 256u);
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.Tell(), 0);

    VhBuffer empty;
    EXPECT_EQ(empty.GetData(), nullptr);
    empty.SetMode(2);
    EXPECT_EQ(empty.GetCapacity(), 256u);
    EXPECT_NE(empty.GetData(), nullptr);
}

TEST(VhBufferTest, FreedBufferReportsNotOpen)
{
    const std::vector<uint8_t> ten = BufferBytes(10);
    VhBuffer buffer(ten.data(), 10);
    buffer.Free();
    EXPECT_EQ(buffer.GetData(), nullptr);
    uint8_t out[4] = {};
    EXPECT_EQ(VhErrorCodeOf([&] { buffer.Read(out, 4, nullptr); }), VhFileNotOpen);
    EXPECT_EQ(VhErrorCodeOf([&] { buffer.Write(out, 4, nullptr); }), VhFileNotOpen);
    EXPECT_EQ(VhErrorCodeOf([&] { buffer.GetByteAt(0); }), VhIndexError);
    buffer.Clear();
    buffer.SetMode(3);
    buffer.Write(out, 4, nullptr);
    EXPECT_EQ(buffer.GetSize(), 4u);
}

TEST(VhBufferTest, ByteAccessAndString)
{
    const uint8_t bytes[5] = {'a', 0, 'b', 0, 'c'};
    VhBuffer buffer(bytes, 5);
    EXPECT_EQ(*buffer.GetByteAt(4), 'c');
    for (int32_t index : {-1, 5, 1000})
        EXPECT_EQ(VhErrorCodeOf([&] { buffer.GetByteAt(index); }), VhIndexError) << index;
    const VhString text = buffer.ToString();
    EXPECT_TRUE(text.IsByteMode());
    ASSERT_EQ(text.Length(), 5);
    EXPECT_EQ(std::memcmp(text.CStr(), bytes, 5), 0);
    uint32_t size = 0;
    EXPECT_NE(buffer.GetData(&size), nullptr);
    EXPECT_EQ(size, 5u);
}

TEST(VhBufferTest, WritesBeyondTwoGigabytesAreRefused)
{
    VhBuffer buffer;
    buffer.Seek(0x7FFFFFF0, VhSeekStart);
    const uint8_t bytes[32] = {};
    EXPECT_EQ(VhErrorCodeOf([&] { buffer.Write(bytes, 32, nullptr); }), VhBufferTooSmall);
    EXPECT_EQ(buffer.GetSize(), 0u);
}

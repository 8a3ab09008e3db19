#include "VhBitStream.h"
#include "VhBuffer.h"
#include "VhObjectPtr.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

TEST(VhBitStreamTest, WrittenBitsReadBackMostSignificantFirst)
{
    const VhObjectPtr<VhBuffer> buffer(new VhBuffer(), true);
    VhBitStream writer;
    writer.Attach(buffer.Get(), false);
    const int widths[] = {1, 3, 9, 12, 32, 5, 7};
    const uint32_t values[] = {1, 5, 300, 4095, 0xDEADBEEF, 17, 99};
    for (int i = 0; i < 7; ++i)
        writer.WriteBits(widths[i], values[i]);
    writer.FlushBits();
    EXPECT_EQ(buffer->GetSize(), 9u);
    EXPECT_EQ(buffer->GetData()[0], 0xD9);
    buffer->Seek(0, VhSeekStart);
    VhBitStream reader;
    reader.Attach(buffer.Get(), false);
    for (int i = 0; i < 7; ++i)
    {
        bool complete = false;
        EXPECT_EQ(uint32_t(reader.ReadBits(widths[i], &complete)), values[i]);
        EXPECT_TRUE(complete);
    }
    // The padding bits of the last byte, then nothing.
    bool complete = true;
    EXPECT_EQ(reader.ReadBits(2, &complete), 0);
    EXPECT_TRUE(complete);
    EXPECT_EQ(reader.ReadBits(8, &complete), 0);
    EXPECT_FALSE(complete);
    EXPECT_EQ(reader.Release(), 2);
}

TEST(VhBitStreamTest, ShortReadsKeepTheBitsThatCame)
{
    VhBitStream reader;
    reader.Attach(new VhBuffer("\xA5", 1), true);
    bool complete = true;
    EXPECT_EQ(reader.ReadBits(12, &complete), 0xA5);
    EXPECT_FALSE(complete);
    EXPECT_EQ(reader.Release(), 0);
}

TEST(VhBitStreamTest, MoreThan32BitsOrNoStreamIsAnArgumentError)
{
    VhBitStream bits;
    EXPECT_EQ(VhErrorCodeOf([&] { bits.ReadBits(1, nullptr); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { bits.WriteBits(1, 1); }), VhArgErr);
    bits.Attach(new VhBuffer(), true);
    EXPECT_EQ(VhErrorCodeOf([&] { bits.ReadBits(33, nullptr); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { bits.WriteBits(33, 1); }), VhArgErr);
}

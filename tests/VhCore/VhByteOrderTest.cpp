/*
 * Checks the byte-swap functions on single values, on raw stored bytes and on arrays changed in
 * place. The host's byte-order code, 1 for little-endian and 0 for big-endian, decides in the
 * stored-bytes test whether a loaded value has to be swapped. The expected values therefore hold
 * on either kind of processor.
 */
#include "VhByteOrder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

TEST(VhByteOrder, HostCodeMatchesTheProcessor)
{
    EXPECT_EQ(VhGetHostByteOrder(), std::endian::native == std::endian::little ? 1 : 0);
}

TEST(VhByteOrder, SingleValuesReverseTheirBytes)
{
    EXPECT_EQ(VhSwap16(0x1234), 0x3412);
    EXPECT_EQ(VhSwap16(0x00FF), 0xFF00);
    EXPECT_EQ(VhSwap32(0x12345678u), 0x78563412u);
    EXPECT_EQ(VhSwap32(0x000000FFu), 0xFF000000u);
    EXPECT_EQ(VhSwap64(0x0807060504030201ull), 0x0102030405060708ull);
    // Swapping twice must give back the start value.
    EXPECT_EQ(VhSwap64(VhSwap64(0xDEADBEEF01234567ull)), 0xDEADBEEF01234567ull);
}

// Stored bytes are read with the data's byte-order code: swapped exactly when it differs from
// the host's, which must give the value the bytes spell in that order.
TEST(VhByteOrder, StoredBytesReadInBothOrders)
{
    const unsigned char bytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    struct Row
    {
        const char* name;
        int32_t order;
        uint16_t value16;
        uint32_t value32;
        uint64_t value64;
    };
    const Row rows[] = {
        {"big-endian", 0, 0x0102, 0x01020304u, 0x0102030405060708ull},
        {"little-endian", 1, 0x0201, 0x04030201u, 0x0807060504030201ull},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // On a little-endian host the big-endian row has 0 != 1 and swaps: bytes 01 02 load as
        // 0x0201 and become 0x0102.
        const bool swap = row.order != VhGetHostByteOrder();
        uint16_t v16;
        uint32_t v32;
        uint64_t v64;
        // Copying the bytes avoids the alignment and aliasing trouble of reading them through a
        // cast pointer.
        std::memcpy(&v16, bytes, sizeof v16);
        std::memcpy(&v32, bytes, sizeof v32);
        std::memcpy(&v64, bytes, sizeof v64);
        EXPECT_EQ(swap ? VhSwap16(v16) : v16, row.value16);
        EXPECT_EQ(swap ? VhSwap32(v32) : v32, row.value32);
        EXPECT_EQ(swap ? VhSwap64(v64) : v64, row.value64);
    }
}

TEST(VhByteOrder, ArraysSwapInPlace)
{
    uint16_t words[3] = {0x0102, 0xA0B0, 0x00FF};
    EXPECT_EQ(VhSwap16Array(words, 3), words);
    EXPECT_EQ(words[0], 0x0201);
    EXPECT_EQ(words[1], 0xB0A0);
    EXPECT_EQ(words[2], 0xFF00);

    uint32_t longs[2] = {0x01020304u, 0xA1B2C3D4u};
    EXPECT_EQ(VhSwap32Array(longs, 1), longs);
    EXPECT_EQ(longs[0], 0x04030201u);
    EXPECT_EQ(longs[1], 0xA1B2C3D4u) << "only count values are swapped";

    // A count of zero or below changes nothing, so the values from the first swaps are still
    // there.
    EXPECT_EQ(VhSwap16Array(words, 0), words);
    EXPECT_EQ(words[0], 0x0201);
    EXPECT_EQ(VhSwap32Array(longs, -4), longs);
    EXPECT_EQ(longs[0], 0x04030201u);
    // A null array comes back as null even with a positive count.
    EXPECT_EQ(VhSwap16Array(nullptr, 5), nullptr);
    EXPECT_EQ(VhSwap32Array(nullptr, 5), nullptr);
}

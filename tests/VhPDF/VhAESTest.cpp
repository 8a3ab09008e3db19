/*
 * Checks which key sizes the AES setup takes and that decrypting blocks undoes encrypting them.
 */
#include "VhAES.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(VhAESTest, KeySizesOtherThan128192256AreRefused)
{
    const uint8_t key[32] = {1, 2, 3};
    // Sizes count in bytes or bits: 16 and 128 mean the same key. The rounds are the key's 32-bit
    // words plus 6, so 32 bytes give 32 / 4 + 6 = 14.
    for (const int32_t size : {16, 24, 32, 128, 192, 256})
    {
        SCOPED_TRACE(size);
        VhAESContext context;
        EXPECT_EQ(VhAESSetEncryptKey(key, size, &context), 0);
        const int32_t bytes = size > 32 ? size / 8 : size;
        EXPECT_EQ(context.rounds, uint32_t(bytes / 4 + 6));
        EXPECT_EQ(VhAESSetDecryptKey(key, size, &context), 0);
    }
    for (const int32_t size : {0, 5, 15, 17, 20, 40, 64, 127, 512})
    {
        SCOPED_TRACE(size);
        VhAESContext context;
        // The fill pattern shows that a refused size leaves rounds untouched.
        std::memset(&context, 0xAB, sizeof context);
        EXPECT_EQ(VhAESSetEncryptKey(key, size, &context), -1);
        EXPECT_EQ(VhAESSetDecryptKey(key, size, &context), -1);
        EXPECT_EQ(context.rounds, 0xABABABABu);
    }
}

TEST(VhAESTest, BlocksRoundTripInPlace)
{
    uint8_t key[32];
    for (int i = 0; i < 32; ++i)
        key[i] = uint8_t(i * 37 + 11);
    for (const int32_t size : {16, 24, 32})
    {
        SCOPED_TRACE(size);
        VhAESContext encrypt;
        VhAESContext decrypt;
        VhAESSetEncryptKey(key, size, &encrypt);
        VhAESSetDecryptKey(key, size, &decrypt);
        uint8_t block[16];
        uint8_t original[16];
        for (int i = 0; i < 16; ++i)
            original[i] = block[i] = uint8_t(255 - i * 13);
        // Input and output are the same array, so each pass works on the previous result, and 100
        // decryptions must lead back to the start.
        for (int pass = 0; pass < 100; ++pass)
            VhAESEncryptBlock(block, block, &encrypt);
        EXPECT_NE(std::memcmp(block, original, 16), 0);
        for (int pass = 0; pass < 100; ++pass)
            VhAESDecryptBlock(block, block, &decrypt);
        EXPECT_EQ(std::memcmp(block, original, 16), 0);
    }
}

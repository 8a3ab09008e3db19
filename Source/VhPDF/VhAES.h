#pragma once

#include <cstdint>

// An expanded AES key (FIPS-197) for one direction: the round keys as big-endian words and the
// number of rounds (10, 12 or 14).
struct VhAESContext
{
    uint32_t roundKeys[60];
    uint32_t rounds;
};

// Key sizes 16, 24 or 32 bytes, also given as 128, 192 or 256 bits. 0 on success; -1 for any
// other size, leaving the context as it was.
int32_t VhAESSetEncryptKey(const uint8_t* key, int32_t keySize, VhAESContext* context);
int32_t VhAESSetDecryptKey(const uint8_t* key, int32_t keySize, VhAESContext* context);
// One 16-byte block; input and output may be the same buffer.
void VhAESEncryptBlock(const uint8_t input[16], uint8_t output[16], const VhAESContext* context);
void VhAESDecryptBlock(const uint8_t input[16], uint8_t output[16], const VhAESContext* context);

#pragma once

#include <cstdint>

// The RC4 stream cipher of the PDF security handler's "V2" method.
class VhRC4
{
public:
    // The key schedule with the key repeated over the 256 positions; a key of 0 bytes leaves the
    // identity permutation.
    void SetKey(const uint8_t* key, int32_t length);
    // XOR with the key stream; input and output may be the same buffer.
    void Crypt(const uint8_t* input, uint32_t length, uint8_t* output);

private:
    uint8_t m_State[256] = {};
    int32_t m_I = 0;
    int32_t m_J = 0;
};

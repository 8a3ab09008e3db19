#include "VhRC4.h"

void VhRC4::SetKey(const uint8_t* key, int32_t length)
{
    for (int32_t k = 0; k < 256; ++k)
        m_State[k] = static_cast<uint8_t>(k);
    m_I = 0;
    m_J = 0;
    if (!key || length <= 0) return;
    int32_t j = 0;
    for (int32_t k = 0; k < 256; ++k)
    {
        j = (j + m_State[k] + key[k % length]) & 0xFF;
        const uint8_t swap = m_State[k];
        m_State[k] = m_State[j];
        m_State[j] = swap;
    }
}

void VhRC4::Crypt(const uint8_t* input, uint32_t length, uint8_t* output)
{
    int32_t i = m_I;
    int32_t j = m_J;
    for (uint32_t n = 0; n < length; ++n)
    {
        i = (i + 1) & 0xFF;
        j = (j + m_State[i]) & 0xFF;
        const uint8_t swap = m_State[i];
        m_State[i] = m_State[j];
        m_State[j] = swap;
        output[n] = input[n] ^ m_State[(m_State[i] + m_State[j]) & 0xFF];
    }
    m_I = i;
    m_J = j;
}

#pragma once

#include "VhBitStream.h"
#include "VhBuffer.h"
#include "VhFilter.h"

#include <cstdint>

// Decodes the LZW data of PDF (and TIFF): codes most significant bit first, 256 clears the table,
// 257 ends the data. A stream cut short ends at its last complete code.
class LZWDecode : public VhFilter
{
public:
    LZWDecode();

    VH_CAST_CLASS(LZWDecode, VhFilter)

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    // Decodes at least 1024 bytes, or the rest of the data, into the output buffer.
    void Fill() override;

    // 1 (the default) widens the codes one code early, as PDF writers do; 0 as TIFF writers do.
    virtual void SetEarlyChange(int32_t earlyChange);

private:
    void Start();
    void Clear();
    // The string of code, written backwards ending before end of the stack; its first position.
    int32_t Expand(int32_t code, int32_t end);

    int32_t m_EarlyChange = 1;
    bool m_Started = false;
    VhBuffer m_Output;
    bool m_End = false;
    int32_t m_Previous = -1;
    int32_t m_Next = 258;
    int32_t m_Width = 9;
    uint8_t m_First = 0;
    int32_t m_Prefix[4096] = {};
    uint8_t m_Suffix[4096] = {};
    uint8_t m_Stack[4096] = {};
    VhBitStream m_Bits;
};

/*
 * Turns the LZW codes of the inner stream into bytes. The first Read starts the bit reader, and
 * Fill decodes codes into m_Output, from which ReadDecoded serves the caller. The table keeps a
 * string as the code of its prefix and its last byte, and Expand unrolls it backwards on m_Stack.
 * m_Previous, m_Next and m_Width outlive a Fill, so the next one resumes where it stopped.
 */
#include "PDFLZWFilter.h"

#include "VhError.h"

namespace
{

constexpr int32_t kTableSize = 4096;
constexpr int32_t kClearCode = 256;
constexpr int32_t kEndCode = 257;
constexpr uint32_t kRefill = 1024;

} // namespace

LZWDecode::LZWDecode()
{
    m_Output.SetMode(3);
}

void LZWDecode::SetEarlyChange(int32_t earlyChange)
{
    m_EarlyChange = earlyChange;
}

void LZWDecode::Clear()
{
    // With -1 here the next code is written as a single byte and adds no table entry.
    m_Previous = -1;
    m_Next = 258;
    m_Width = 9;
}

void LZWDecode::Start()
{
    m_End = false;
    Clear();
    m_Bits.Attach(m_Inner, false);
    m_Output.SetMode(3);
    m_Started = true;
}

int32_t LZWDecode::Expand(int32_t code, int32_t end)
{
    int32_t at = end;
    // A table that points back into itself runs out of stack instead of looping.
    while (code > kEndCode)
    {
        if (at == 0) VH_THROW_MSG(VhDecodeErr, "LZW string longer than 4095 bytes");
        m_Stack[--at] = m_Suffix[code];
        code = m_Prefix[code];
    }
    if (at == 0) VH_THROW_MSG(VhDecodeErr, "LZW string longer than 4095 bytes");
    m_Stack[--at] = uint8_t(code);
    return at;
}

void LZWDecode::Fill()
{
    if (!m_Started || !m_Inner) VH_THROW(VhArgErr);
    m_Output.SetSize(0);
    m_Output.Seek(0, VhSeekStart);
    // The size is tested between codes, so the output may pass 1024 by part of the last string.
    while (!m_End && m_Output.GetSize() < kRefill)
    {
        bool complete = false;
        const int32_t code = m_Bits.ReadBits(m_Width, &complete);
        if (!complete)
        {
            m_End = true;
            break;
        }
        if (code == kClearCode)
        {
            Clear();
            continue;
        }
        if (code == kEndCode)
        {
            m_End = true;
            break;
        }
        if (m_Previous == -1)
        {
            const uint8_t byte = uint8_t(code);
            m_Output.Write(&byte, 1, nullptr);
            m_Previous = code;
            m_First = byte;
            continue;
        }
        int32_t start = 0;
        if (code < m_Next)
        {
            start = Expand(code, kTableSize);
        }
        else
        {
            // A code not yet in the table: the previous string followed by its own first byte.
            start = Expand(m_Previous, kTableSize - 1);
            // Expanding one place lower left this slot free. After code 65, a code 258 with m_Next
            // at 258 gives 65 65.
            m_Stack[kTableSize - 1] = m_Stack[start];
        }
        m_Output.Write(m_Stack + start, uint32_t(kTableSize - start), nullptr);
        m_First = m_Stack[start];
        // A full table stops growing, but its codes still decode until a clear code.
        if (m_Next < kTableSize)
        {
            m_Prefix[m_Next] = m_Previous;
            m_Suffix[m_Next] = m_First;
            ++m_Next;
            // With early change 1 the width becomes 10 when m_Next reaches 511, as (1 + 511) >> 9
            // is 1; with 0 it does so at 512.
            if (((int64_t(m_EarlyChange) + m_Next) >> m_Width) > 0 && m_Width < 12) ++m_Width;
        }
        m_Previous = code;
    }
    m_Output.Seek(0, VhSeekStart);
}

void LZWDecode::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    if (!m_Started) Start();
    ReadDecoded(m_Output, buffer, count, countRead, &m_End);
}

#pragma once

#include "VhFilter.h"

// Writes each byte as two lower-case hex digits, 80 digits a line; Flush writes the end marker '>'.
class ASCIIHexEncode : public VhFilter
{
public:
    VH_CAST_CLASS(ASCIIHexEncode, VhFilter)

    // Reports the number of input bytes encoded; stops when the inner stream takes less.
    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    void Attach(VhStream* stream, bool adopt) override;
    void Flush() override;

private:
    int32_t m_Column = 0;
};

// Reads hex digits of either case up to '>', skipping white space; an odd final digit is completed
// with 0. Bad characters and input that ends without '>' throw VhEOFReached.
class ASCIIHexDecode : public VhFilter
{
public:
    VH_CAST_CLASS(ASCIIHexDecode, VhFilter)

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    void Attach(VhStream* stream, bool adopt) override;

private:
    // The next non-blank character, or -1 at the end of the inner stream.
    int NextChar();

    bool m_EndSeen = false;
    bool m_InnerEnded = false;
    bool m_BadInput = false;
};

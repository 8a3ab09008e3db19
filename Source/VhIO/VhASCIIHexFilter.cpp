/*
 * Converts between bytes and hexadecimal text as stream filters around m_Inner. Each byte is
 * encoded at once, so the encoder carries only its line position from call to call. The decoder
 * pulls characters through NextChar, pairs them into bytes and remembers in its flags how the
 * input stopped, which decides whether a later Read returns nothing or throws.
 */
#include "VhASCIIHexFilter.h"

#include "VhError.h"

namespace
{
// Gives -1 for a character that is no hex digit, '>' included, so callers test for the end marker
// first.
int HexValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A zero byte counts as blank too.
bool IsHexBlank(int c)
{
    return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}
} // namespace

void ASCIIHexEncode::Attach(VhStream* stream, bool adopt)
{
    VhFilter::Attach(stream, adopt);
    m_Column = 0;
}

void ASCIIHexEncode::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    static const char digits[] = "0123456789abcdef";
    if (countWritten) *countWritten = 0;
    if (!m_Inner) VH_THROW(VhPtrInvalid);
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    for (; done < count; ++done)
    {
        uint32_t taken = 0;
        // Forty bytes fill a line, and the break is written only when another byte follows. If the
        // inner stream refuses it, m_Column stays at 80 and the next Write tries again.
        if (m_Column >= 80)
        {
            m_Inner->Write("\n", 1, &taken);
            if (taken < 1) break;
            m_Column = 0;
        }
        const char pair[2] = {digits[bytes[done] >> 4], digits[bytes[done] & 15]};
        m_Inner->Write(pair, 2, &taken);
        // Only a byte whose two digits both went out is counted.
        if (taken < 2) break;
        m_Column += 2;
    }
    if (countWritten) *countWritten = done;
}

void ASCIIHexEncode::Flush()
{
    if (!m_Inner) VH_THROW(VhPtrInvalid);
    // No digits can be pending here, so the marker is all that is left to write.
    m_Inner->Write(">", 1, nullptr);
}

void ASCIIHexDecode::Attach(VhStream* stream, bool adopt)
{
    VhFilter::Attach(stream, adopt);
    m_EndSeen = m_InnerEnded = m_BadInput = false;
}

int ASCIIHexDecode::NextChar()
{
    for (;;)
    {
        uint8_t c = 0;
        uint32_t got = 0;
        m_Inner->Read(&c, 1, &got);
        if (got == 0) return -1;
        if (!IsHexBlank(c)) return c;
    }
}

void ASCIIHexDecode::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (!m_Inner) VH_THROW(VhPtrInvalid);
    if (m_EndSeen) return;
    if (m_InnerEnded || m_BadInput) VH_THROW(VhEOFReached);
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count)
    {
        const int first = NextChar();
        if (first == '>')
        {
            m_EndSeen = true;
            break;
        }
        // Between two bytes a missing marker is not reported yet: this Read returns the bytes it
        // has and the next one throws.
        if (first < 0)
        {
            m_InnerEnded = true;
            break;
        }
        const int high = HexValue(first);
        if (high < 0)
        {
            // The flag makes later Reads throw too instead of resuming behind the bad character.
            m_BadInput = true;
            VH_THROW(VhEOFReached);
        }
        const int second = NextChar();
        if (second == '>')
        {
            // The lone digit is the high half, so "7>" yields 0x70.
            out[done++] = static_cast<uint8_t>(high << 4);
            m_EndSeen = true;
            break;
        }
        if (second < 0)
        {
            m_InnerEnded = true;
            VH_THROW(VhEOFReached);
        }
        const int low = HexValue(second);
        if (low < 0)
        {
            m_BadInput = true;
            VH_THROW(VhEOFReached);
        }
        // '3' and 'C' combine as 3 << 4 | 12, which is 0x3C.
        out[done++] = static_cast<uint8_t>(high << 4 | low);
    }
    if (countRead) *countRead = done;
}

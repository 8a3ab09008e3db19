/*
 * Converts between bytes and base-85 text as stream filters around m_Inner. The encoder collects
 * bytes in m_Group and writes a group once a further byte arrives or Flush is called, so output
 * lags behind input and is complete only after Flush. The decoder works the other way: Read hands
 * out bytes from m_Group and calls Fill for the next group when they are used up. Fill takes
 * single characters from the inner stream, which leaves that stream just behind the end marker.
 */
#include "VhASCII85Filter.h"

#include "VhError.h"

#include <cstdio>

namespace
{
// The decoder's texts stand in place of the code name.
[[noreturn]] void ThrowDecodeError(const char* text)
{
    VH_THROW_MSG(VhDecodeErr, text);
}
} // namespace

void ASCII85Encode::Attach(VhStream* stream, bool adopt)
{
    VhFilter::Attach(stream, adopt);
    m_Column = 0;
}

// count is the number of real bytes in m_Group, 1 to 4; the caller has zeroed the rest. Only a
// full group may break the line or shorten to 'z', since 'z' stands for four bytes: a single final
// zero byte is written as "!!".
void ASCII85Encode::WriteGroup(int32_t count)
{
    const uint32_t n = static_cast<uint32_t>(m_Group[0]) << 24 |
                       static_cast<uint32_t>(m_Group[1]) << 16 |
                       static_cast<uint32_t>(m_Group[2]) << 8 | m_Group[3];
    if (count == 4)
    {
        // Checked before a group, so groups are not split. Sixteen five-digit groups fill a line
        // exactly, but after a 'z' a line can run over, for example from column 79 to 84.
        if (m_Column >= 80)
        {
            m_Inner->Write("\n", 1, nullptr);
            m_Column = 0;
        }
        if (n == 0)
        {
            m_Inner->Write("z", 1, nullptr);
            m_Column += 1;
            return;
        }
    }
    char digits[5];
    uint32_t rest = n;
    // Division yields the lowest digit first, so the array is filled from the back.
    for (int i = 4; i >= 0; --i)
    {
        digits[i] = static_cast<char>('!' + rest % 85);
        rest /= 85;
    }
    // A partial group of count bytes needs count + 1 digits. The single byte 77 gives n =
    // 1291845632, whose first two digits are 24 and 63; the other three are dropped.
    m_Inner->Write(digits, static_cast<uint32_t>(count + 1), nullptr);
    if (count == 4) m_Column += 5;
}

void ASCII85Encode::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (countWritten) *countWritten = 0;
    if (!m_Inner) VH_THROW(VhPtrInvalid);
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    for (uint32_t i = 0; i < count; ++i)
    {
        // A full group waits for the next byte, so Flush can still see it as the last one.
        if (m_GroupFill == 4)
        {
            WriteGroup(4);
            m_GroupFill = 0;
        }
        m_Group[m_GroupFill++] = bytes[i];
    }
    // Counts bytes accepted, including up to four still waiting in m_Group.
    if (countWritten) *countWritten = count;
}

void ASCII85Encode::Flush()
{
    if (!m_Inner) VH_THROW(VhPtrInvalid);
    if (m_GroupFill > 0)
    {
        // These places may still hold bytes of the previous group.
        for (int32_t i = m_GroupFill; i < 4; ++i)
            m_Group[i] = 0;
        WriteGroup(m_GroupFill);
        m_GroupFill = 0;
    }
    m_Inner->Write("~>", 2, nullptr);
}

void ASCII85Decode::Attach(VhStream* stream, bool adopt)
{
    VhFilter::Attach(stream, adopt);
    m_EndSeen = m_InnerEnded = false;
    m_Available = m_Consumed = 0;
}

// Decodes one group and leaves m_Available at 0 when the end comes before another digit.
void ASCII85Decode::Fill()
{
    if (!m_Inner) VH_THROW(VhPtrInvalid);
    m_Available = m_Consumed = 0;
    uint8_t chars[5];
    int32_t k = 0;
    while (k < 5)
    {
        uint8_t c = 0;
        uint32_t got = 0;
        m_Inner->Read(&c, 1, &got);
        if (got == 0)
        {
            m_InnerEnded = true;
            break;
        }
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
        if (c == 'z')
        {
            if (k != 0) ThrowDecodeError("ASCII85Decode: z in the middle of a group");
            m_Group[0] = m_Group[1] = m_Group[2] = m_Group[3] = 0;
            m_Available = 4;
            return;
        }
        if (c == '~')
        {
            uint8_t next = 0;
            m_Inner->Read(&next, 1, &got);
            if (got == 0 || next != '>') ThrowDecodeError("ASCII85Decode: ~ not followed by >");
            m_EndSeen = true;
            break;
        }
        if (c < '!' || c > 'u')
        {
            char text[64];
            std::snprintf(text, sizeof text, "ASCII85Decode: Invalid character %d", c);
            ThrowDecodeError(text);
        }
        chars[k++] = static_cast<uint8_t>(c - '!');
    }
    if (k == 0) return;
    // One digit has 85 values, too few to determine a byte.
    if (k == 1) ThrowDecodeError("ASCII85Decode: Final partial group contains only 1 char");
    // Missing digits are filled with the highest value, 84, to make up for what the encoder cut
    // off. Digits 24 and 63 then give 1292118999, whose top byte is 77 again; filling with 0 would
    // give 1291504875 and top byte 76.
    for (int32_t i = k; i < 5; ++i)
        chars[i] = 'u' - '!';
    uint64_t n = 0;
    for (int32_t i = 0; i < 5; ++i)
        n = n * 85 + chars[i];
    // Five digits reach 85^5 - 1, beyond 32 bits; such a group encodes no bytes.
    if (n > 0xFFFFFFFFu) ThrowDecodeError("ASCII85Decode: Group value out of range");
    m_Group[0] = static_cast<uint8_t>(n >> 24);
    m_Group[1] = static_cast<uint8_t>(n >> 16);
    m_Group[2] = static_cast<uint8_t>(n >> 8);
    m_Group[3] = static_cast<uint8_t>(n);
    m_Available = k - 1;
}

void ASCII85Decode::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (!m_Inner) VH_THROW(VhPtrInvalid);
    if (m_EndSeen && m_Consumed >= m_Available) return;
    // A Read that finds the inner stream ended with no digit pending returns normally with what it
    // has; the next one throws here.
    if (m_InnerEnded) VH_THROW(VhEOFReached);
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count)
    {
        if (m_Consumed >= m_Available)
        {
            // Calling Fill after the marker would consume data that follows the encoded text.
            if (m_EndSeen || m_InnerEnded) break;
            Fill();
            if (m_Available == 0) break;
        }
        out[done++] = m_Group[m_Consumed++];
    }
    if (countRead) *countRead = done;
}

/*
 * Passes reads through while remembering the last byte delivered, so that one Seek can put it back
 * and the next Read hands it out first. The inner stream itself is never moved back.
 */
#include "VhSeekableStream.h"

#include "VhError.h"

void VhSeekableStream::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (count == 0) return;
    if (!buffer) VH_THROW(VhArgErr);
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    if (m_PushedBack)
    {
        out[done++] = m_LastByte;
        m_PushedBack = false;
    }
    if (done < count && m_Inner)
    {
        uint32_t got = 0;
        m_Inner->Read(out + done, count - done, &got);
        done += got < count - done ? got : count - done;
    }
    if (done > 0) m_LastByte = out[done - 1];
    m_Position += done;
    if (countRead) *countRead = done;
}

void VhSeekableStream::Seek(int64_t offset, int32_t whence)
{
    // Nothing delivered yet means there is no byte to step back to.
    if (offset != -1 || whence != VhSeekRelative || m_PushedBack || m_Position == 0)
        VH_THROW(VhArgErr);
    // After ten bytes Tell goes from 10 to 9, and the next Read returns the tenth byte again. A
    // second step back needs a Read in between, because only one byte is remembered.
    --m_Position;
    m_PushedBack = true;
}

int64_t VhSeekableStream::Tell()
{
    return static_cast<int64_t>(m_Position);
}

/*
 * Presents a range of another stream as a stream of its own, with positions counted from the start
 * of the range. It holds a reference to the inner stream but shares that stream's position with
 * its other users, so Read checks the position each time.
 */
#include "VhSubStream.h"

#include "VhError.h"

VhSubStream::VhSubStream(VhStream* inner, int64_t start, int64_t length)
    : m_Inner(inner), m_Start(start), m_Length(length)
{
    if (m_Inner) m_Inner->Retain();
}

VhSubStream::~VhSubStream()
{
    if (m_Inner) m_Inner->Release();
}

void VhSubStream::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    // A position before the window (a negative seek) reads nothing rather than bytes before it.
    if (!m_Inner || m_Position < 0 || m_Position >= m_Length || count == 0) return;
    if (!buffer) VH_THROW(VhArgErr);
    if (static_cast<int64_t>(count) > m_Length - m_Position)
        count = static_cast<uint32_t>(m_Length - m_Position);
    // Someone else may have moved the inner stream since the last call. With a start of 100 and a
    // position of 40, it has to stand at 140; no seek is made if it already does.
    if (m_Inner->Tell() != m_Start + m_Position) m_Inner->Seek(m_Start + m_Position, VhSeekStart);
    uint32_t got = 0;
    m_Inner->Read(buffer, count, &got);
    if (got > count) got = count;
    m_Position += got;
    if (countRead) *countRead = got;
}

// Nothing is checked against the window here, and an unknown whence leaves the position alone.
// From the end, 10 and -10 both mean ten bytes before it.
void VhSubStream::Seek(int64_t offset, int32_t whence)
{
    if (whence == VhSeekStart)
        m_Position = offset;
    else if (whence == VhSeekFromEnd)
        m_Position = offset < 0 ? m_Length + offset : m_Length - offset;
    else if (whence == VhSeekRelative)
        m_Position += offset;
}

int64_t VhSubStream::Tell()
{
    return m_Position;
}

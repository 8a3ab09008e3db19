/*
 * Holds the reference to the inner stream and the loop that decoders share, while the data calls
 * throw VhUndefProc until a subclass overrides them. Detaching or destroying a filter does not
 * flush it, so an encoder needs Flush first.
 */
#include "VhFilter.h"

#include "VhBuffer.h"
#include "VhError.h"

VhFilter::VhFilter() = default;

VhFilter::~VhFilter()
{
    if (m_Inner) m_Inner->Release();
    m_Inner = nullptr;
}

void VhFilter::Read(void*, uint32_t, uint32_t*)
{
    VH_THROW(VhUndefProc);
}

void VhFilter::Write(const void*, uint32_t, uint32_t*)
{
    VH_THROW(VhUndefProc);
}

void VhFilter::Seek(int64_t, int32_t)
{
    VH_THROW(VhUndefProc);
}

int64_t VhFilter::Tell()
{
    VH_THROW(VhUndefProc);
}

bool VhFilter::CanSeek()
{
    return false;
}

void VhFilter::Attach(VhStream* stream, bool adopt)
{
    // Retaining comes before the old stream's release, so attaching the same stream again cannot
    // drop its last reference in between.
    if (stream && !adopt) stream->Retain();
    VhStream* previous = m_Inner;
    m_Inner = stream;
    if (previous) previous->Release();
}

void VhFilter::Detach()
{
    VhStream* previous = m_Inner;
    m_Inner = nullptr;
    if (previous) previous->Release();
}

VhStream* VhFilter::GetStream()
{
    return m_Inner;
}

void VhFilter::Flush()
{
    if (m_Inner)
        if (auto* inner = static_cast<VhFilter*>(m_Inner->CastTo("VhFilter"))) inner->Flush();
}

void VhFilter::Fill()
{
    VH_THROW(VhUndefProc);
}

void VhFilter::ReadDecoded(VhBuffer& decoded, void* buffer, uint32_t count, uint32_t* countRead,
                           const bool* ended)
{
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count)
    {
        uint32_t got = 0;
        decoded.Read(out + done, count - done, &got);
        done += got;
        // The end flag is tested only after the buffer was read, so bytes decoded before the end
        // still go out. What a caller leaves of a record stays in the buffer for the next call.
        if (done == count || (ended && *ended)) break;
        Fill();
        if (decoded.GetSize() == 0) break;
    }
    if (countRead) *countRead = done;
}

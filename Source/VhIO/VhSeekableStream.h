#pragma once

#include "VhFilter.h"

// Lets a reader step back one byte (Seek(-1, 2)) on an inner stream that cannot seek.
class VhSeekableStream : public VhFilter
{
public:
    VH_CAST_CLASS(VhSeekableStream, VhFilter)

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    // Only one step back of one byte is accepted; anything else throws VhArgErr.
    void Seek(int64_t offset, int32_t whence) override;
    // The number of bytes delivered.
    int64_t Tell() override;

private:
    uint8_t m_LastByte = 0;
    bool m_PushedBack = false;
    uint64_t m_Position = 0;
};

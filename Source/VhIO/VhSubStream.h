#pragma once

#include "VhStream.h"

#include <cstdint>

// A read-only window onto part of another stream. Several windows may share one inner stream:
// each seeks it to its own place before every read.
class VhSubStream : public VhStreamImplemented
{
public:
    // Retains the inner stream, which may be null (the window then reads nothing).
    VhSubStream(VhStream* inner, int64_t start, int64_t length);
    ~VhSubStream() override;
    VhSubStream(const VhSubStream&) = delete;
    VhSubStream& operator=(const VhSubStream&) = delete;

    VH_CAST_CLASS(VhSubStream, VhStreamImplemented)

    // Never past the end of the window.
    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    // Whence 1 counts back from the end whatever the offset's sign; the position is not clamped.
    void Seek(int64_t offset, int32_t whence) override;
    int64_t Tell() override;

private:
    VhStream* m_Inner = nullptr;
    int64_t m_Start = 0;
    int64_t m_Length = 0;
    int64_t m_Position = 0;
};

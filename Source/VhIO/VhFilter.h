#pragma once

#include "VhStream.h"

class VhBuffer;

// A stream on another stream (the inner stream) that transforms the bytes on their way: a decoder
// reads encoded bytes from it, an encoder writes encoded bytes to it. Filters stack.
class VhFilter : public VhStream
{
public:
    VhFilter();
    // Releases the inner stream.
    ~VhFilter() override;
    VhFilter(const VhFilter&) = delete;
    VhFilter& operator=(const VhFilter&) = delete;

    VH_CAST_CLASS(VhFilter, VhStream)

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    void Seek(int64_t offset, int32_t whence) override;
    int64_t Tell() override;
    bool CanSeek() override;

    // Retains the stream unless adopt hands over the caller's reference; releases the previous one.
    virtual void Attach(VhStream* stream, bool adopt);
    virtual void Detach();
    // Not retained.
    virtual VhStream* GetStream();
    // Encoders write what is pending and their end marker; the base flushes an inner filter.
    virtual void Flush();
    // Refills a decoder's group or look-ahead; not for callers.
    virtual void Fill();

protected:
    // A decoder's Read: hands out what `decoded` holds and calls Fill whenever it runs dry, until
    // count bytes are out, a Fill brings nothing, or `ended` (where given) says the data is over.
    void ReadDecoded(VhBuffer& decoded, void* buffer, uint32_t count, uint32_t* countRead,
                     const bool* ended = nullptr);

    VhStream* m_Inner = nullptr;
};

#pragma once

#include "VhBuffer.h"
#include "VhFilter.h"

struct z_stream_s;

// Inflates zlib data (with its header) read from the inner stream. A truncated stream ends the
// data where it stops; bytes after the end of the zlib stream are never delivered.
class FlateDecode : public VhFilter
{
public:
    FlateDecode();
    ~FlateDecode() override;

    VH_CAST_CLASS(FlateDecode, VhFilter)

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    // Clears only the end of data; the inflate state goes on where it was.
    void Attach(VhStream* stream, bool adopt) override;
    // Inflates the next input block into the output buffer.
    void Fill() override;

    // Reads the inner stream one byte at a time, so nothing beyond the zlib stream is consumed.
    virtual void SetSingleByteReads(bool single);

private:
    void Start();

    z_stream_s* m_Zip = nullptr;
    VhBuffer m_Output;
    bool m_SingleByte = false;
    bool m_End = false;
};

// Deflates what is written into zlib data (header and Adler-32 trailer) on the inner stream; the
// data is complete after Flush.
class FlateEncode : public VhFilter
{
public:
    ~FlateEncode() override;

    VH_CAST_CLASS(FlateEncode, VhFilter)

    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    // Creates the compressor when there is none.
    void Attach(VhStream* stream, bool adopt) override;
    // Ends and frees the compressor.
    void Detach() override;
    // Finishes the zlib stream, then lets an inner filter finish its own data.
    void Flush() override;

private:
    void Deflate(const uint8_t* bytes, uint32_t count, int32_t flush);
    void End();

    z_stream_s* m_Zip = nullptr;
};

#pragma once

#include "VhFileSpec.h"
#include "VhStream.h"

#include <cstdint>

struct gzFile_s;

// Reads (mode 1) or writes (mode 2) a gzip file through zlib; opened at once, never seekable.
class VhGZIPStream : public VhStream
{
public:
    VhGZIPStream(const VhFileSpec& spec, int32_t mode);
    // Closes the file; a failure to finish it is logged, never thrown.
    ~VhGZIPStream() override;
    VhGZIPStream(const VhGZIPStream&) = delete;
    VhGZIPStream& operator=(const VhGZIPStream&) = delete;

    VH_CAST_CLASS(VhGZIPStream, VhStream)

    // Corrupt or truncated data throws VhFileReadFailed instead of passing for the end.
    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    // A write that zlib does not take throws VhFileWriteFailed.
    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    void Seek(int64_t offset, int32_t whence) override;
    int64_t Tell() override;
    bool CanSeek() override;

    // Writes the trailer and closes; a written file that could not be finished throws
    // VhFileWriteFailed.
    void Close();

private:
    gzFile_s* m_File = nullptr;
    VhString m_Path;
    bool m_Writing = false;
};

#pragma once

#include "VhObject.h"
#include "VhString.h"

#include <cstdint>
#include <functional>

// Seek origins; whence 1 counts the offset back from the end, never forward past it.
enum VhSeekWhence : int32_t
{
    VhSeekStart = 0,
    VhSeekFromEnd = 1,
    VhSeekRelative = 2,
};

// The one byte-stream interface: files, memory buffers, filters and the gzip stream implement it.
class VhStream : public VhObject
{
public:
    VH_CAST_CLASS(VhStream, VhObject)

    // Reads up to count bytes; fewer at the end of the data. countRead may be null.
    virtual void Read(void* buffer, uint32_t count, uint32_t* countRead) = 0;
    // Writes count bytes or throws. countWritten may be null.
    virtual void Write(const void* buffer, uint32_t count, uint32_t* countWritten) = 0;
    virtual void Seek(int64_t offset, int32_t whence) = 0;
    virtual int64_t Tell() = 0;
    virtual VhString GetDescription();
    virtual bool CanSeek() = 0;
};

// Defaults for streams that implement only some operations: the missing ones throw VhUndefProc.
class VhStreamImplemented : public VhStream
{
public:
    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    void Seek(int64_t offset, int32_t whence) override;
    int64_t Tell() override;
    bool CanSeek() override;
};

// Typed binary values. byteOrder names the order of the data in the stream: 1 little-endian,
// 0 big-endian. With mustRead a short read throws VhFormatErr; without it the bytes that were read
// come back over a zero value.
uint8_t VhStreamReadByte(VhStream& stream, bool mustRead);
uint16_t VhStreamReadInt16(VhStream& stream, bool mustRead, int32_t byteOrder);
uint32_t VhStreamReadInt32(VhStream& stream, bool mustRead, int32_t byteOrder);
uint64_t VhStreamReadInt64(VhStream& stream, bool mustRead, int32_t byteOrder);
// Returns the number of bytes read.
uint32_t VhStreamReadBlock(VhStream& stream, uint32_t count, void* buffer, bool mustRead);
// One length byte, then that many bytes.
VhString VhStreamReadPascalString(VhStream& stream, bool mustRead);
// A 32-bit big-endian unit count, then that many big-endian UTF-16 units; returned as UTF-8.
VhString VhStreamReadUnicodeString(VhStream& stream, bool mustRead);

void VhStreamWriteByte(VhStream& stream, uint32_t value);
// C-locale printf into the stream, at most 4094 characters; nothing for a null stream.
void VhStreamPrintf(VhStream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
void VhStreamWriteInt16(VhStream& stream, uint32_t value, int32_t byteOrder);
void VhStreamWriteInt32(VhStream& stream, uint32_t value, int32_t byteOrder);
void VhStreamWriteInt64(VhStream& stream, uint64_t value, int32_t byteOrder);
// The byte length modulo 256, then that many bytes of the string.
void VhStreamWritePascalString(VhStream& stream, const VhString& text);
// With the terminator flag a 0 unit follows the text and is counted.
void VhStreamWriteUnicodeString(VhStream& stream, const VhString& text, bool terminator);

// Text output; nothing is added between the pieces.
VhStream& operator<<(VhStream& stream, const VhString& text);
VhStream& operator<<(VhStream& stream, const char* text);
VhStream& operator<<(VhStream& stream, int value);
VhStream& operator<<(VhStream& stream, long long value);

// Copies count bytes, or up to the end of the source when count is 0 or negative, through one
// buffer of chunkSize bytes.
void VhCopyStream(VhStream& source, VhStream& destination, int64_t count, uint32_t chunkSize);

// The position from the start that a seek asks for; end and current are asked only when whence
// needs them. Another whence is VhArgErr, a position before the start or past the 64-bit range
// VhFileSeekFailed.
int64_t VhSeekTarget(int64_t offset, int32_t whence, const std::function<int64_t()>& end,
                     const std::function<int64_t()>& current);

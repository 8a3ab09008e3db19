#pragma once

#include "VhFilter.h"

#include <cstdarg>
#include <cstdint>

// Text on any stream: characters, white-space separated tokens (optionally double-quoted), lines
// with any line end, a stack of saved positions, and formatted output wrapped at a line width.
// Answers class queries as a VhFilter.
class VhXStream : public VhFilter
{
public:
    explicit VhXStream(VhStream* inner = nullptr, bool adopt = false);

    // Reading, seeking and telling without an inner stream throw VhEOFReached.
    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    // Without an inner stream the bytes are dropped.
    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    void Seek(int64_t offset, int32_t whence) override;
    int64_t Tell() override;
    // Empties the position stack.
    void Attach(VhStream* stream, bool adopt) override;

    // The next byte (0 to 255), or -1 at the end of the data or when reading fails.
    virtual int32_t ReadChar();
    // At most 10 positions; more throw VhBufferError.
    virtual void PushPosition();
    // An empty stack throws VhBufferError.
    virtual void PopPosition();
    // Reads tokens until one equals text; VhNotFound at the end of the data or on a read error.
    virtual void SkipTo(const char* text);
    // Stores the next token NUL-terminated (buffer may be null to skip it) and returns its length.
    // The byte that ended an unquoted token (NUL, TAB, LF, CR or blank; 0 at the end of the data)
    // goes to delimiter when given. A token that does not fit throws VhBufferTooSmall.
    virtual int32_t ReadToken(char* buffer, int32_t size, char* delimiter, bool quoted);
    // Stores the next line without its line end (CR, LF, CR LF or LF CR) and returns its length.
    // With a null buffer at most size bytes of the line are skipped.
    virtual int32_t ReadLine(char* buffer, int32_t size);
    // A line feed goes first when the text would pass the line width.
    virtual void WriteText(const char* text);
    // At most 4094 characters a call.
    virtual void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void VPrintf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    virtual void WriteString(const VhString& text);
    // 0: no wrapping.
    virtual void SetLineWidth(int32_t width);
    virtual int32_t GetColumn();

private:
    static constexpr int32_t MaxPositions = 10;

    int64_t m_Positions[MaxPositions] = {};
    int32_t m_Depth = 0;
    int32_t m_Column = 0;
    int32_t m_LineWidth = 0;
};

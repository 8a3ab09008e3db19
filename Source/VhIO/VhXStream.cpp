/*
 * Layers text parsing and formatted output over the stream held in m_Inner. The parsers pull
 * single bytes through NextByte, so the inner stream stands just after the last byte they
 * consumed, and raw Read calls can be mixed in. Printf goes through VPrintf and WriteText to
 * Write, the one place that updates m_Column; WriteText then compares that column with
 * m_LineWidth. Saved positions refer to the attached stream, which is why Attach empties them.
 */
#include "VhXStream.h"

#include "VhError.h"

#include <cstring>

namespace
{
bool IsTokenBlank(int c)
{
    return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Reads one byte; -1 at the end of the data.
int NextByte(VhStream& stream)
{
    uint8_t c = 0;
    uint32_t got = 0;
    stream.Read(&c, 1, &got);
    return got == 0 ? -1 : c;
}
} // namespace

VhXStream::VhXStream(VhStream* inner, bool adopt)
{
    // In a constructor the call reaches this class's Attach and no later override; the qualified
    // name makes that plain.
    VhXStream::Attach(inner, adopt);
}

void VhXStream::Attach(VhStream* stream, bool adopt)
{
    // The column and the line width are not reset; they carry over to the new stream.
    m_Depth = 0;
    VhFilter::Attach(stream, adopt);
}

void VhXStream::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (!m_Inner) VH_THROW(VhEOFReached);
    m_Inner->Read(buffer, count, countRead);
}

void VhXStream::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (countWritten) *countWritten = 0;
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    // With width 0 the column keeps its last value. A negative width still tracks it, though
    // WriteText wraps only for widths above 0.
    if (m_LineWidth != 0 && count > 0)
    {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        // Finds the byte after the last line end, from which the new column counts. For "ab\ncde"
        // last stops at 3 and the column becomes 6 - 3 = 3; a following "xy" has no line end and
        // gives 3 + 2 = 5.
        uint32_t last = count;
        while (last > 0 && bytes[last - 1] != '\n' && bytes[last - 1] != '\r')
            --last;
        // Added in 64 bits and then capped, because the old column plus a 32-bit count can pass
        // INT32_MAX.
        const int64_t column =
            last > 0 ? static_cast<int64_t>(count - last) : static_cast<int64_t>(m_Column) + count;
        m_Column = column > INT32_MAX ? INT32_MAX : static_cast<int32_t>(column);
    }
    if (!m_Inner)
    {
        if (countWritten) *countWritten = count;
        return;
    }
    m_Inner->Write(buffer, count, countWritten);
}

void VhXStream::Seek(int64_t offset, int32_t whence)
{
    if (!m_Inner) VH_THROW(VhEOFReached);
    m_Inner->Seek(offset, whence);
}

int64_t VhXStream::Tell()
{
    if (!m_Inner) VH_THROW(VhEOFReached);
    return m_Inner->Tell();
}

int32_t VhXStream::ReadChar()
{
    try
    {
        return m_Inner ? NextByte(*m_Inner) : -1;
    }
    catch (const VhError&)
    {
        return -1;
    }
}

void VhXStream::PushPosition()
{
    if (m_Depth >= MaxPositions) VH_THROW(VhBufferError);
    // Tell comes before the depth changes, so the stack stays as it was when Tell throws.
    const int64_t position = Tell();
    m_Positions[m_Depth++] = position;
}

void VhXStream::PopPosition()
{
    if (m_Depth <= 0) VH_THROW(VhBufferError);
    const int64_t position = m_Positions[--m_Depth];
    Seek(position, VhSeekStart);
}

void VhXStream::SkipTo(const char* text)
{
    if (!text) VH_THROW(VhArgErr);
    char token[100];
    for (;;)
    {
        int32_t length = 0;
        try
        {
            // Quotation marks are ordinary bytes here, and tokens end at a blank, so a text that
            // contains a blank, or an empty one, is never matched.
            length = ReadToken(token, sizeof token, nullptr, false);
        }
        catch (const VhError&)
        {
            VH_THROW(VhNotFound);
        }
        if (length == 0) VH_THROW(VhNotFound);
        if (std::strcmp(token, text) == 0) return;
    }
}

int32_t VhXStream::ReadToken(char* buffer, int32_t size, char* delimiter, bool quoted)
{
    if (buffer && size < 1) VH_THROW(VhArgErr);
    if (delimiter) *delimiter = 0;
    if (!m_Inner) VH_THROW(VhEOFReached);
    int32_t length = 0;
    // Keeps one byte free for the closing NUL: with size 4 three characters fit and the fourth
    // throws. Without a buffer it just counts.
    auto store = [&](int c)
    {
        if (buffer)
        {
            if (length + 1 >= size) VH_THROW(VhBufferTooSmall);
            buffer[length] = static_cast<char>(c);
        }
        if (length < INT32_MAX) ++length;
    };

    int c = NextByte(*m_Inner);
    while (c >= 0 && IsTokenBlank(c))
        c = NextByte(*m_Inner);
    // The stored token keeps both quotation marks. A backslash is dropped and the byte after it is
    // taken literally, so "a\"b" is stored as "a"b", five characters, and the escaped mark does
    // not end it.
    if (c >= 0 && quoted && c == '"')
    {
        store(c);
        for (;;)
        {
            c = NextByte(*m_Inner);
            if (c == '\\')
                c = NextByte(*m_Inner);
            else if (c == '"')
            {
                store(c);
                break;
            }
            // A NUL or the end of the data closes an unfinished quoted token, which then lacks its
            // last mark.
            if (c <= 0) break;
            store(c);
        }
    }
    else if (c >= 0)
    {
        store(c);
        for (;;)
        {
            c = NextByte(*m_Inner);
            if (c < 0) break;
            if (IsTokenBlank(c))
            {
                // The blank has been consumed, so the next read starts after it; delimiter is how
                // the caller learns which one it was.
                if (delimiter) *delimiter = static_cast<char>(c);
                break;
            }
            store(c);
        }
    }
    if (buffer) buffer[length < size ? length : size - 1] = 0;
    return length;
}

int32_t VhXStream::ReadLine(char* buffer, int32_t size)
{
    if (buffer && size < 1) VH_THROW(VhArgErr);
    if (!m_Inner) VH_THROW(VhEOFReached);
    int32_t length = 0;
    bool anyRead = false;
    bool failed = false;
    // Once part of the line is in, a failing inner stream just ends the line.
    auto next = [&]() -> int
    {
        try
        {
            const int c = NextByte(*m_Inner);
            anyRead = anyRead || c >= 0;
            return c;
        }
        catch (const VhError&)
        {
            // Nothing of this line has been read yet, so the caller gets the error instead of an
            // empty line.
            if (!anyRead) throw;
            failed = true;
            return -1;
        }
    };

    // With a buffer the size check below limits the line. Without one the loop stops after size
    // bytes, which leaves the line end of a line of exactly that length unread.
    while (!failed && (buffer || length < size))
    {
        const int c = next();
        if (c <= 0) break;
        if (c == '\n' || c == '\r')
        {
            // One more byte is needed to recognise a two-byte line end. Any other byte is stepped
            // back over, so "a\n\nb" gives "a", an empty line and "b".
            const int d = next();
            const bool pair = (c == '\r' && d == '\n') || (c == '\n' && d == '\r');
            if (d >= 0 && !pair)
            {
                try
                {
                    m_Inner->Seek(-1, VhSeekRelative);
                }
                catch (const VhError&)
                {
                }
            }
            break;
        }
        if (buffer)
        {
            if (length + 1 >= size) VH_THROW(VhBufferTooSmall);
            buffer[length] = static_cast<char>(c);
        }
        ++length;
    }
    if (buffer) buffer[length] = 0;
    return length;
}

void VhXStream::WriteText(const char* text)
{
    if (!text) VH_THROW(VhArgErr);
    const size_t length = std::strlen(text);
    // With width 10 and column 8, two characters still fit, but three (11 > 10) start a new line.
    // The text itself is not split, even when it is longer than the width.
    if (m_LineWidth > 0 &&
        static_cast<int64_t>(m_Column) + static_cast<int64_t>(length) > m_LineWidth)
        Write("\n", 1, nullptr);
    Write(text, static_cast<uint32_t>(length), nullptr);
}

void VhXStream::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const VhVaListEnd end(args);
    VPrintf(format, args);
}

void VhXStream::VPrintf(const char* format, va_list args)
{
    if (!format) VH_THROW(VhArgErr);
    const VhString text = VhString::FormatV(format, args);
    WriteText(text.CStr());
}

void VhXStream::WriteString(const VhString& text)
{
    // Goes by the stored length, so NUL bytes inside are written too, and skips the wrapping that
    // WriteText does.
    const int32_t length = text.Length();
    if (length > 0) Write(text.CStr(), static_cast<uint32_t>(length), nullptr);
}

void VhXStream::SetLineWidth(int32_t width)
{
    m_LineWidth = width;
}

int32_t VhXStream::GetColumn()
{
    return m_Column;
}

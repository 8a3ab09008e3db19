#include "VhStringTools.h"

#include "VhError.h"

#include <algorithm>
#include <cstring>
#include <string>

char* VhCopyCString(const char* source, char* buffer, int32_t size)
{
    if (!buffer || size <= 0) return buffer;
    if (!source) source = "";
    const size_t count = strnlen(source, size_t(size) - 1);
    std::memcpy(buffer, source, count);
    buffer[count] = 0;
    return buffer;
}

VhString VhMakeString(const char* text)
{
    return VhString(text ? text : "");
}

namespace
{
VhString CutMiddle(const VhString& text, int32_t maxLength)
{
    if (text.Length() <= maxLength) return text;
    if (maxLength < 3) return text.Left(std::max(maxLength, 0));
    const int32_t keep = std::max(maxLength / 2 - 2, 0);
    return text.Left(keep) + "..." + text.Mid(text.Length() - keep);
}
} // namespace

VhString VhShortenPath(const VhString& path, int32_t maxLength)
{
    const int32_t n = path.Length();
    if (n <= maxLength) return path;
    const int32_t last = path.ReverseFindChar('/');
    if (last < 0) return CutMiddle(path, maxLength);

    const char* text = path.CStr();
    int32_t head = 0;
    int32_t tail = last;
    for (;;)
    {
        if (head < n - tail)
        {
            const char* next =
                static_cast<const char*>(std::memchr(text + head + 1, '/', size_t(tail - head)));
            const int32_t candidate = next ? int32_t(next - text) : tail;
            if (int64_t(candidate) + 4 + n - tail > maxLength) break;
            head = candidate;
        }
        else
        {
            int32_t candidate = head;
            for (int32_t i = tail - 1; i > head; --i)
                if (text[i] == '/')
                {
                    candidate = i;
                    break;
                }
            if (int64_t(head) + 4 + n - candidate > maxLength) break;
            tail = candidate;
        }
    }
    const VhString result =
        head == 0 ? path.Mid(tail + 1) : path.Left(head + 1) + "..." + path.Mid(tail);
    return CutMiddle(result, maxLength);
}

VhString VhTruncateText(const VhString& text, int32_t maxLength, int32_t flags)
{
    if (maxLength <= 0) return VhString("");
    const int32_t n = text.Length();
    if (n <= maxLength) return text;
    VhString head;
    VhString tail;
    if (flags & VhTruncateKeepEnd)
        tail = text.Mid(std::clamp(n - maxLength + 3, 0, n));
    else if (flags & VhTruncateKeepBothEnds)
    {
        const int32_t c = (maxLength - 3) / 2;
        head = text.Left(std::clamp(c, 0, n / 2));
        tail = text.Mid(std::clamp(n - c, n / 2, n));
    }
    else
        head = text.Left(std::clamp(maxLength - 3, 0, n));
    // Bytes go until both parts are valid UTF-8: a cut sequence or a stray byte of another
    // encoding must not reach a label or a file.
    while (!head.IsEmpty() && head.CountUTF8Errors() > 0)
        head = head.Left(head.Length() - 1);
    while (!tail.IsEmpty() && tail.CountUTF8Errors() > 0)
        tail = tail.Mid(1);
    const VhString result = head + "..." + tail;
    return result.Length() > maxLength ? result.Left(maxLength) : result;
}

VhString VhHexDump(const void* bytes, int32_t count)
{
    if (!bytes || count <= 0) return VhString("");
    const auto* data = static_cast<const uint8_t*>(bytes);
    const int32_t perLine = count <= 1024 ? 16 : 32;
    const char* offsetFormat = count <= 256 ? "0x%02x:" : count > 65536 ? "0x%08x:" : "0x%04x:";
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int32_t start = 0; start < count; start += perLine)
    {
        if (start > 0) out += '\n';
        char offset[24];
        std::snprintf(offset, sizeof(offset), offsetFormat, unsigned(start));
        out += offset;
        for (int32_t i = 0; i < perLine; ++i)
        {
            if (i % 4 == 0) out += ' ';
            if (start + i < count)
            {
                out += kDigits[data[start + i] >> 4];
                out += kDigits[data[start + i] & 15];
            }
            else
                out += "  ";
        }
        out += ' ';
        for (int32_t i = 0; i < perLine; ++i)
        {
            if (start + i >= count)
                out += ' ';
            else
                out +=
                    data[start + i] >= 32 && data[start + i] <= 127 ? char(data[start + i]) : '.';
        }
    }
    return VhString(out.data(), int32_t(out.size()));
}

#include "VhVector.h"

#include "VhError.h"
#include "VhMathText.h"
#include "VhStream.h"
#include "VhXStream.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A block may announce at most this many values, so that a corrupt DIM cannot ask for gigabytes.
constexpr int32_t MaxBlockSize = 1 << 24;

void WriteText(VhStream& stream, const VhString& text)
{
    stream.Write(text.CStr(), static_cast<uint32_t>(text.Length()), nullptr);
}

bool IsKeyword(const char* token, const char* keyword)
{
    return VhStrCmpNoCase(token, keyword) == 0;
}
} // namespace

VhString& VhVector::Format(VhString& out, const char* format, const char* separator) const
{
    std::string text;
    text.reserve(static_cast<size_t>(Count()) * 5);
    for (int32_t i = 0; i < m_Size; ++i)
    {
        if (i > 0 && separator) text += separator;
        text += VhString::Format(format ? format : "%f ", m_Data[i]).CStr();
    }
    size_t end = text.size();
    while (end > 0 && std::strchr(" \t\r\n", text[end - 1]))
        --end;
    out = VhString(text.data(), static_cast<int32_t>(end));
    return out;
}

void VhVector::Parse(const VhString& text)
{
    std::vector<double> values;
    const char* p = text.CStr();
    const int32_t length = text.Length();
    int32_t pos = 0;
    while (pos < length)
    {
        double value = 0.0;
        int32_t consumed = 0;
        if (!VhScanFloat(p + pos, value, consumed)) break;
        values.push_back(value);
        pos += consumed;
    }
    VhVector fresh(static_cast<int32_t>(values.size()), m_Type, values.data());
    *this = std::move(fresh);
}

void VhVector::Write(VhStream& stream, const char* format) const
{
    WriteText(stream, VhString::Format("DIM %2d\n", m_Size));
    WriteText(stream, VhString::Format("TYPE %d\n", m_Type));
    WriteText(stream, "BEGIN_DATA\n");
    for (int32_t i = 0; i < m_Size; ++i)
    {
        WriteText(stream, VhString::Format(format ? format : "%f", m_Data[i]));
        WriteText(stream, "\t");
    }
    WriteText(stream, "\nEND_DATA\n");
}

void VhVector::Read(VhStream& stream)
{
    VhXStream text(&stream, false);
    enum class Expect
    {
        Keyword,
        Size,
        Type,
    };
    Expect expect = Expect::Keyword;
    bool inData = false;
    int32_t size = 0;
    VhColorType type = 0;
    int32_t index = 0;
    char token[64];
    for (;;)
    {
        char delimiter = 0;
        text.ReadToken(token, sizeof(token), &delimiter, false);
        if (token[0] == 0)
            VH_THROW_MSG(VhFormatErr, inData ? "vector block ends before END_DATA"
                                             : "vector block ends before BEGIN_DATA");
        if (token[0] == '#')
        {
            if (delimiter != '\n' && delimiter != '\r') text.ReadLine(nullptr, 1000);
            continue;
        }
        if (inData)
        {
            if (IsKeyword(token, "END_DATA")) return;
            // Values beyond the announced size are dropped: the block never writes past it.
            if (index < m_Size) m_Data[index] = VhTextToDouble(token);
            ++index;
            continue;
        }
        int32_t number = 0;
        int32_t consumed = 0;
        switch (expect)
        {
        case Expect::Size:
            size = VhScanInt(token, number, consumed) ? number : 0;
            expect = Expect::Keyword;
            continue;
        case Expect::Type:
            type = VhScanInt(token, number, consumed) ? number : 0;
            expect = Expect::Keyword;
            continue;
        case Expect::Keyword:
            break;
        }
        if (IsKeyword(token, "DIM"))
            expect = Expect::Size;
        else if (IsKeyword(token, "TYPE"))
            expect = Expect::Type;
        else if (IsKeyword(token, "BEGIN_DATA"))
        {
            if (size <= 0 || size > MaxBlockSize)
                VH_THROW_MSG(VhArgErr, VhString::Format("vector block with DIM %d (1..%d allowed)",
                                                        size, MaxBlockSize)
                                           .CStr());
            Resize(size);
            Unshare();
            m_Type = type;
            inData = true;
        }
    }
}

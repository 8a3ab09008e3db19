#include "VhError.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstring>
#include <string>

namespace
{
constexpr char kDefaultSeparators[] = " \t\n\r";

// Like strchr: the NUL byte belongs to every set.
bool InSet(const char* set, char c)
{
    return c == 0 || std::strchr(set, c) != nullptr;
}

bool IsBlankKind(char c)
{
    return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool EqualBytes(const char* a, const char* b, int32_t n, bool ignoreCase)
{
    if (n <= 0) return true;
    return ignoreCase ? VhStrNCmpNoCase(a, b, n) == 0 : std::memcmp(a, b, size_t(n)) == 0;
}
} // namespace

VhString VhString::Quoted() const
{
    std::string out = "\"";
    const char* text = CStr();
    for (int32_t i = 0; i < Length(); ++i)
    {
        if (text[i] == '"' || text[i] == '\\') out += '\\';
        out += text[i];
    }
    out += '"';
    return VhString(out.data(), int32_t(out.size()));
}

VhString VhString::Unquoted() const
{
    const int32_t length = Length();
    const char* text = CStr();
    if (length <= 1 || text[0] != '"' || text[length - 1] != '"') return *this;
    std::string out;
    const int32_t end = length - 1;
    for (int32_t i = 1; i < end; ++i)
    {
        if (text[i] == '\\' && i + 1 < end && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
        out += text[i];
    }
    return VhString(out.data(), int32_t(out.size()));
}

VhString VhString::ToLower() const
{
    VhString copy(*this);
    char* data = copy.GetBuffer();
    for (int32_t i = 0; data && i < Length(); ++i)
        if (data[i] >= 'A' && data[i] <= 'Z') data[i] = char(data[i] - 'A' + 'a');
    return copy;
}

VhString VhString::ToUpper() const
{
    VhString copy(*this);
    char* data = copy.GetBuffer();
    for (int32_t i = 0; data && i < Length(); ++i)
        if (data[i] >= 'a' && data[i] <= 'z') data[i] = char(data[i] - 'a' + 'A');
    return copy;
}

VhString VhString::ReplaceChar(char oldByte, char newByte) const
{
    VhString copy(*this);
    char* data = copy.GetBuffer();
    for (int32_t i = 0; data && i < Length(); ++i)
        if (data[i] == oldByte) data[i] = newByte;
    return copy;
}

VhString VhString::FilterChars(const char* set, bool drop) const
{
    if (!set) set = "";
    std::string out;
    for (const char* p = CStr(); *p; ++p)
        if ((std::strchr(set, *p) == nullptr) == drop) out += *p;
    return VhString(out.data(), int32_t(out.size()));
}

VhString VhString::Trim(const char* set, bool left, bool right) const
{
    if (!m_Data) return VhString("");
    if (!set) set = "";
    const char* text = CStr();
    int32_t start = 0;
    int32_t end = Length();
    auto trimmed = [set](char c) { return c != 0 && std::strchr(set, c) != nullptr; };
    if (left)
        while (start < end && trimmed(text[start]))
            ++start;
    if (right)
        while (end > start && trimmed(text[end - 1]))
            --end;
    return Mid(start, end - start);
}

VhString VhString::TrimTrailingZeros() const
{
    const int32_t dot = FindChar('.');
    if (dot < 0) return *this;
    // An exponent ends the fraction; its zeros are part of the value.
    if (FindFirstOf("eE") > dot) return *this;
    const char* text = CStr();
    int32_t end = Length();
    while (end > dot + 1 && text[end - 1] == '0')
        --end;
    if (end == dot + 1)
    {
        if (dot == 0) return VhString("0");
        end = dot;
    }
    return Mid(0, end);
}

VhString VhString::Replace(const VhString& find, const VhString& replacement, bool ignoreCase) const
{
    const int32_t findLength = find.Length();
    if (findLength <= 0) return *this;
    const char* text = CStr();
    std::string out;
    int32_t pos = 0;
    for (int32_t hit; (hit = Find(find, pos, ignoreCase)) >= 0; pos = hit + findLength)
    {
        out.append(text + pos, size_t(hit - pos));
        out.append(replacement.CStr(), size_t(replacement.Length()));
    }
    if (pos == 0) return *this;
    out.append(text + pos, size_t(Length() - pos));
    return VhString(out.data(), int32_t(out.size()));
}

VhString VhString::ReplaceLast(const VhString& find, const VhString& replacement,
                               bool ignoreCase) const
{
    const int32_t findLength = find.Length();
    if (findLength <= 0) return *this;
    const int32_t hit = ReverseFind(find, ignoreCase);
    if (hit < 0) return *this;
    std::string out(CStr(), size_t(hit));
    out.append(replacement.CStr(), size_t(replacement.Length()));
    out.append(CStr() + hit + findLength, size_t(Length() - hit - findLength));
    return VhString(out.data(), int32_t(out.size()));
}

VhString VhString::RemovePrefix(const VhString& prefix, bool ignoreCase) const
{
    const int32_t n = prefix.Length();
    if (Length() < n || !EqualBytes(CStr(), prefix.CStr(), n, ignoreCase)) return *this;
    return Mid(n);
}

VhString VhString::RemoveSuffix(const VhString& suffix, bool ignoreCase) const
{
    const int32_t n = suffix.Length();
    const int32_t length = Length();
    if (length <= n || !EqualBytes(CStr() + length - n, suffix.CStr(), n, ignoreCase)) return *this;
    return Left(length - n);
}

VhString VhString::DetectLineEnd() const
{
    const char* text = CStr();
    const int32_t length = Length();
    for (int32_t i = 0; i < length; ++i)
    {
        if (text[i] == '\n') return VhString("\n");
        if (text[i] == '\r') return VhString(i + 1 < length && text[i + 1] == '\n' ? "\r\n" : "\r");
    }
    return VhString("\r\n");
}

VhString VhString::ConvertLineEnds(const VhString& lineEnd) const
{
    std::string out;
    for (const char* p = CStr(); *p; ++p)
    {
        if (*p == '\r')
        {
            out.append(lineEnd.CStr(), size_t(lineEnd.Length()));
            if (p[1] == '\n') ++p;
        }
        else if (*p == '\n')
        {
            out.append(lineEnd.CStr(), size_t(lineEnd.Length()));
        }
        else
        {
            out += *p;
        }
    }
    return VhString(out.data(), int32_t(out.size()));
}

VhString VhString::NextToken(int32_t& position, bool quote, const char* separators) const
{
    if (!separators || !*separators) separators = kDefaultSeparators;
    if (position < 0) VH_THROW(VhIndexError);
    const char* text = CStr();
    const int32_t length = Length();
    int32_t p = position;
    while (p < length && IsBlankKind(text[p]) && InSet(separators, text[p]))
        ++p;
    if (p >= length)
    {
        position = p;
        return VhString();
    }
    const char c = text[p++];
    if (InSet(separators, c))
    {
        position = p;
        return VhString();
    }
    std::string token(1, c);
    const bool quoted = quote && c == '"';
    bool escaped = false;
    while (p < length)
    {
        const char d = text[p++];
        if (quoted)
        {
            if (d == 0) break;
            token += d;
            if (d == '"' && !escaped) break;
            escaped = d == '\\' && !escaped;
        }
        else
        {
            if (InSet(separators, d)) break;
            token += d;
        }
    }
    position = p;
    return VhString(token.data(), int32_t(token.size()));
}

VhString VhString::GetToken(int32_t index, bool quote, const char* separators) const
{
    int32_t position = 0;
    for (int32_t i = 0;; ++i)
    {
        VhString token = NextToken(position, quote, separators);
        if (token.IsEmpty() || i == index) return token;
    }
}

int32_t VhString::CountTokens(bool quote, const char* separators) const
{
    int32_t position = 0;
    int32_t count = 0;
    while (!NextToken(position, quote, separators).IsEmpty())
        ++count;
    return count;
}

void VhString::Tokenize(VhRefArray<VhString>& array, const char* separators) const
{
    array.RemoveAll();
    int32_t position = 0;
    for (;;)
    {
        VhString token = NextToken(position, true, separators);
        if (token.IsEmpty()) return;
        const int32_t length = token.Length();
        if (token.GetAt(0) == '"' && token.GetAt(length - 1) == '"') token = token.Unquoted();
        array.Append(token);
    }
}

void VhString::Split(VhRefArray<VhString>& array, char separator) const
{
    array.RemoveAll();
    const char* text = CStr();
    const int32_t length = Length();
    int32_t start = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        if (text[i] == separator)
        {
            array.Append(Mid(start, i - start));
            start = i + 1;
        }
    }
    if (start < length) array.Append(Mid(start, length - start));
}

/*
 * Cuts a script into blank-separated tokens with a single forward-moving position that all reads
 * share. Next does the splitting and the number readers build on it, so reading a token uses it
 * up, whereas AtEnd passes over blanks only. The two free functions turn a token into a number or
 * a bare text.
 */
#include "VhScriptTokens.h"

#include <charconv>
#include <cmath>

namespace
{
bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

bool VhScriptTokens::Next(VhString& token, bool quoteAware)
{
    const char* text = m_Script.CStr();
    const int32_t length = m_Script.Length();
    while (m_Position < length && IsSeparator(text[m_Position]))
        ++m_Position;
    if (m_Position >= length) return false;
    const int32_t start = m_Position;
    if (quoteAware && text[m_Position] == '"')
    {
        ++m_Position;
        // A backslash takes the following character with it, so in "a\"b" the middle quote does
        // not end the token; a backslash at the very end steps by one and stays inside the script.
        while (m_Position < length && text[m_Position] != '"')
            m_Position += text[m_Position] == '\\' && m_Position + 1 < length ? 2 : 1;
        if (m_Position < length) ++m_Position;
    }
    // Characters glued to a closing quote still belong to the token.
    while (m_Position < length && !IsSeparator(text[m_Position]))
        ++m_Position;
    token = VhString(text + start, m_Position - start);
    return true;
}

void VhScriptTokens::SkipLine()
{
    const char* text = m_Script.CStr();
    const int32_t length = m_Script.Length();
    while (m_Position < length && text[m_Position] != '\n' && text[m_Position] != '\r')
        ++m_Position;
}

double VhScriptTokens::NextReal()
{
    VhString token;
    return Next(token) ? VhScriptReal(token) : 0.0;
}

int32_t VhScriptTokens::NextInteger()
{
    VhString token;
    return Next(token) ? token.ToLong() : 0;
}

bool VhScriptTokens::AtEnd()
{
    const char* text = m_Script.CStr();
    const int32_t length = m_Script.Length();
    while (m_Position < length && IsSeparator(text[m_Position]))
        ++m_Position;
    return m_Position >= length;
}

double VhScriptReal(const VhString& token)
{
    const char* first = token.CStr();
    const char* last = first + token.Length();
    // from_chars accepts no leading plus sign. Trailing characters are ignored, so "+12px" reads
    // 12.
    if (first < last && *first == '+') ++first;
    double value = 0.0;
    if (std::from_chars(first, last, value).ec != std::errc() || !std::isfinite(value)) return 0.0;
    return value;
}

VhString VhScriptText(const VhString& token)
{
    const char* text = token.CStr();
    int32_t start = 0;
    int32_t end = token.Length();
    while (start < end && text[start] == '"')
        ++start;
    while (end > start && text[end - 1] == '"')
        --end;
    return VhString(text + start, end - start);
}

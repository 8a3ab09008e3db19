/*
 * Checks number texts digit by digit before converting them; a real without a point goes through
 * the integer parser. Bad syntax returns false, while an integer too large returns true with
 * overflow set.
 */
#include "PDFNumbers.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstring>

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool AllDigits(const char* begin, const char* end)
{
    for (const char* p = begin; p < end; ++p)
        if (!IsDigit(*p)) return false;
    return true;
}

} // namespace

bool PDFParseUnsigned(const char* text, int32_t& value, bool& overflow)
{
    value = 0;
    overflow = false;
    for (const char* p = text; *p; ++p)
    {
        if (!IsDigit(*p)) return false;
        // Later bytes are still checked, so a bad one fails the text even after an overflow.
        if (overflow) continue;
        const int32_t digit = *p - '0';
        // 214748364 followed by 7 gives 2147483647 and fits; followed by 8 it overflows. The first
        // test keeps value * 10 itself in range.
        if (value >= 214748365 || digit > 2147483647 - value * 10)
        {
            overflow = true;
            continue;
        }
        value = value * 10 + digit;
    }
    return true;
}

bool PDFParseInteger(const char* text, int32_t& value, bool& overflow)
{
    const bool negative = *text == '-';
    if (!PDFParseUnsigned(negative ? text + 1 : text, value, overflow)) return false;
    if (negative) value = -value;
    return true;
}

bool PDFParseReal(char* text, int32_t& decimals, float& value)
{
    decimals = 0;
    char* point = std::strchr(text, '.');
    if (!point)
    {
        int32_t whole = 0;
        bool overflow = false;
        if (!PDFParseInteger(text, whole, overflow)) return false;
    }
    else
    {
        char* end = point + std::strlen(point);
        // "1.500" becomes "1.5" with 1 decimal, "2.00" becomes "2." with 0.
        while (end > point + 1 && end[-1] == '0')
            *--end = 0;
        const char* digits = *text == '-' ? text + 1 : text;
        if (!AllDigits(digits, point) || !AllDigits(point + 1, end)) return false;
        decimals = static_cast<int32_t>(end - point - 1);
    }
    // Not strtod: the program may run under a locale with a decimal comma.
    double parsed = 0;
    const char* end = text + std::strlen(text);
    // A lone "-" or "." passes the checks above but holds no number, so it gives 0.
    if (std::from_chars(text, end, parsed).ec != std::errc()) parsed = 0;
    value = static_cast<float>(std::clamp(parsed, double(-FLT_MAX), double(FLT_MAX)));
    return true;
}

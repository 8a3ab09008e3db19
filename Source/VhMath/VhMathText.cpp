#include "VhMathText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <locale.h>

namespace
{
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}
} // namespace

bool VhScanFloat(const char* text, double& value, int32_t& consumed)
{
    char* end = nullptr;
    const float scanned = strtof_l(text, &end, CLocale());
    if (end == text) return false;
    value = scanned;
    consumed = static_cast<int32_t>(end - text);
    return true;
}

bool VhScanInt(const char* text, int32_t& value, int32_t& consumed)
{
    char* end = nullptr;
    errno = 0;
    const long long scanned = strtoll_l(text, &end, 10, CLocale());
    if (end == text || errno == ERANGE || scanned < INT32_MIN || scanned > INT32_MAX) return false;
    value = static_cast<int32_t>(scanned);
    consumed = static_cast<int32_t>(end - text);
    return true;
}

double VhTextToDouble(const char* text)
{
    return strtod_l(text, nullptr, CLocale());
}

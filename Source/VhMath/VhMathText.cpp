/*
 * Parses numbers with the C library functions that take a locale, so the decimal point does not
 * depend on the process locale.
 */
#include "VhMathText.h"

#include "VhCLocale.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

bool VhScanFloat(const char* text, double& value, int32_t& consumed)
{
    char* end = nullptr;
    const float scanned = strtof_l(text, &end, VhCLocale());
    if (end == text) return false;
    value = scanned;
    consumed = static_cast<int32_t>(end - text);
    return true;
}

bool VhScanInt(const char* text, int32_t& value, int32_t& consumed)
{
    char* end = nullptr;
    // The scan sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const long long scanned = strtoll_l(text, &end, 10, VhCLocale());
    if (end == text || errno == ERANGE || scanned < INT32_MIN || scanned > INT32_MAX) return false;
    value = static_cast<int32_t>(scanned);
    consumed = static_cast<int32_t>(end - text);
    return true;
}

double VhTextToDouble(const char* text)
{
    return strtod_l(text, nullptr, VhCLocale());
}

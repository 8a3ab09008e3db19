#pragma once

#include <locale.h>

// The C locale, in which numbers are formatted and read whatever the program's locale is; the
// global locale when it cannot be made.
locale_t VhCLocale();

// The calling thread formats and reads numbers in the C locale while the scope lives.
class VhCLocaleScope
{
public:
    VhCLocaleScope() : m_Previous(uselocale(VhCLocale())) {}
    ~VhCLocaleScope() { uselocale(m_Previous); }
    VhCLocaleScope(const VhCLocaleScope&) = delete;
    VhCLocaleScope& operator=(const VhCLocaleScope&) = delete;

private:
    locale_t m_Previous;
};

#include "VhCLocale.h"

locale_t VhCLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale ? locale : LC_GLOBAL_LOCALE;
}

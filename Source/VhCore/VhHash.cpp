/*
 * Hashes a string's bytes, taken as unsigned, to a non-negative number: "ab" gives 97 * 37 + 98 =
 * 3687.
 */
#include "VhHash.h"

#include "VhString.h"

int32_t VhHashString(const VhString& text)
{
    const int32_t length = text.Length();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.CStr());
    uint32_t h = 0;
    for (int32_t i = 0; i < length; ++i)
        h = h * 37u + bytes[i];
    return static_cast<int32_t>(h & 0x7FFFFFFFu);
}

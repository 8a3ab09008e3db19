// String files are edited by translators and users: any bytes, plain or scrambled, must load into
// a table or end in a VhError, and lookups in whatever was loaded never fail.
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhScramble.h"
#include "VhStringDB.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536) return 0;
    const VhString bytes(reinterpret_cast<const char*>(data + 1), static_cast<int32_t>(size - 1),
                         true);
    // The first byte chooses the form and the language, so scrambled files are reached too.
    const VhString text = (data[0] & 1) ? VhScrambleText(bytes) : bytes;
    VhStringDB table;
    table.SetLanguage(data[0] >> 1);
    try
    {
        table.LoadText(text, VhString("\r\n"));
    }
    catch (const VhError&)
    {
    }
    const VhDataBase& entries = table.GetEntries();
    for (int32_t i = 0; i < entries.GetCount() && i < 16; ++i)
    {
        const VhString key = entries.GetKeyAt(i);
        table.Lookup(key, key, false);
        table.Lookup(key + "/x", key, true);
    }
    table.GetInfo("Language", "auto");
    VhStringDB copy(table);
    if (copy.GetEntries().GetCount() != entries.GetCount()) __builtin_trap();
    return 0;
}

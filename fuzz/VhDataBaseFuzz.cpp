// Settings files, presets and job files come from users and other programs: any bytes must read
// into a data base or end in a VhError, never a crash or a hang; and whatever was read must come
// back unchanged when written and read again.
#include "VhDataBase.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
std::string Dump(const VhDataBase* dataBase)
{
    if (!dataBase) return "-";
    std::string out = "[";
    if (dataBase->GetDBInfo()) out += "info:" + Dump(dataBase->GetDBInfo()) + ";";
    for (int32_t i = 0; i < dataBase->GetCount(); ++i)
    {
        const VhString key = dataBase->GetKeyAt(i);
        const VhString value = dataBase->GetValueAt(i);
        out += std::to_string(key.Length()) + ":" + std::string(key.CStr(), size_t(key.Length()));
        out += std::to_string(value.Length()) + ":" +
               std::string(value.CStr(), size_t(value.Length()));
        out += Dump(dataBase->GetSubDataBaseAt(i)) + ";";
    }
    return out + "]";
}

// An entry keyed "_DBInfo" is read as the header by design, so a data base holding one (its file
// had two, the first without a block) cannot come back the same.
bool HasInfoEntry(const VhDataBase* dataBase)
{
    if (!dataBase) return false;
    if (dataBase->FindKey(VhString("_DBInfo")) >= 0 || HasInfoEntry(dataBase->GetDBInfo()))
        return true;
    for (int32_t i = 0; i < dataBase->GetCount(); ++i)
        if (HasInfoEntry(dataBase->GetSubDataBaseAt(i))) return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    const VhString text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), true);
    VhDataBase dataBase;
    try
    {
        dataBase.ReadFromText(text);
    }
    catch (const VhError&)
    {
        // A level cut short keeps its "_DBInfo" entry, which a second reading would take as the
        // header; only complete readings must survive the round trip.
        return 0;
    }
    if (HasInfoEntry(&dataBase)) return 0;
    VhDataBase again;
    again.ReadFromText(dataBase.ToText());
    if (Dump(&again) != Dump(&dataBase)) __builtin_trap();
    return 0;
}

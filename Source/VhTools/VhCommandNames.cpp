#include "VhCommandNames.h"

#include <cinttypes>
#include <cstdio>
#include <iterator>

namespace
{
struct CommandNamePair
{
    int32_t id;
    const char* name;
};

constexpr CommandNamePair kCommandNames[] = {
#define VH_COMMAND_PAIR(name, id) {id, #name},
    VH_COMMAND_LIST(VH_COMMAND_PAIR)
#undef VH_COMMAND_PAIR
        {-1, "Dummy"},
};
} // namespace

VhString VhCommandName(int32_t id)
{
    try
    {
        for (const CommandNamePair& pair : kCommandNames)
        {
            if (pair.id == id) return VhString(pair.name);
        }
        char number[16];
        std::snprintf(number, sizeof(number), "%" PRIu32, static_cast<uint32_t>(id));
        return VhString(number);
    }
    catch (...)
    {
        return VhString();
    }
}

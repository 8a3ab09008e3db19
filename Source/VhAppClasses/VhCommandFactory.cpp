/*
 * Keeps one process-wide map from command id to factory function, which registration changes and
 * lookup reads. Nothing locks the map, so callers must stay on one thread.
 */
#include "VhCommandFactory.h"

#include <map>

namespace
{
// Made on first use, so registrations from any static initialiser find it.
std::map<int32_t, VhCommandFactory>& Table()
{
    static std::map<int32_t, VhCommandFactory> table;
    return table;
}
} // namespace

VhCommandFactory VhRegisterCommandFactory(int32_t command, VhCommandFactory factory)
{
    std::map<int32_t, VhCommandFactory>& table = Table();
    const auto found = table.find(command);
    // Read before the table changes, because erasing the entry invalidates the iterator.
    const VhCommandFactory previous = found == table.end() ? nullptr : found->second;
    if (factory)
        table[command] = factory;
    else if (found != table.end())
        table.erase(found);
    return previous;
}

VhCommandFactory VhFindCommandFactory(int32_t command)
{
    const std::map<int32_t, VhCommandFactory>& table = Table();
    const auto found = table.find(command);
    return found == table.end() ? nullptr : found->second;
}

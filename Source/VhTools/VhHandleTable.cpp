/*
 * Maps positive integers to object pointers in one table behind a mutex, which each method holds
 * for its whole access. The table does not own the objects: Remove only drops the entry, and
 * whoever calls Find must see to it that the object outlives the use of the pointer.
 */
#include "VhHandleTable.h"

#include "VhError.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace
{
struct HandleTable
{
    std::mutex mutex;
    std::unordered_map<int32_t, VhCastBase*> objects;
    int32_t last = 0;
};

// Never destroyed: objects released while statics are torn down still find it.
HandleTable& Table()
{
    static HandleTable* table = new HandleTable;
    return *table;
}
} // namespace

int32_t VhHandleTable::Add(VhCastBase* object)
{
    HandleTable& table = Table();
    // The size limit leaves at least one positive handle free, without which the search loop could
    // run forever.
    const std::lock_guard<std::mutex> lock(table.mutex);
    if (table.objects.size() >= static_cast<size_t>(INT32_MAX - 1))
        VH_THROW_MSG(VhMemFullErr, "No free object handle");
    // Counting on past the largest handle starts again at 1, skipping handles still in use.
    int32_t handle = table.last;
    do
    {
        // The test comes before the addition because signed overflow is undefined; after
        // SetLast(INT32_MAX) the first candidate is 1.
        handle = handle >= INT32_MAX ? 1 : handle + 1;
    } while (table.objects.count(handle) != 0);
    table.objects.emplace(handle, object);
    table.last = handle;
    return handle;
}

void VhHandleTable::Remove(int32_t handle)
{
    HandleTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    table.objects.erase(handle);
}

VhCastBase* VhHandleTable::Find(int32_t handle)
{
    if (handle <= 0) return nullptr;
    HandleTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.objects.find(handle);
    return found == table.objects.end() ? nullptr : found->second;
}

int32_t VhHandleTable::GetCount()
{
    HandleTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    // Counts handles, so an object added twice counts twice.
    return static_cast<int32_t>(table.objects.size());
}

void VhHandleTable::SetLast(int32_t handle)
{
    HandleTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    table.last = handle < 0 ? 0 : handle;
}

#pragma once

#include <cstdint>

class VhCastBase;

// The 32-bit handles that stand for objects in messages, where an address does not fit. One table
// per deliverable; handles are positive (never 0 or -1) and are not given out again while their
// object is in the table. Safe to use from any thread.
class VhHandleTable
{
public:
    // A new handle for the object; the same object may hold several handles.
    static int32_t Add(VhCastBase* object);
    // Nothing for a handle that is not in the table.
    static void Remove(int32_t handle);
    // The object of a handle, or null.
    static VhCastBase* Find(int32_t handle);
    static int32_t GetCount();
    // The next handle counts on from this one, so tests can reach the wrap past the largest.
    static void SetLast(int32_t handle);
};

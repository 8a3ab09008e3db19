/*
 * Implements class queries by name, the intrusive reference count that deletes an object on its
 * last release, and atomic steps on plain counters.
 */
#include "VhObject.h"

#include <atomic>
#include <cstring>

void* VhCastBase::CastTo(const char* name)
{
    return VhStrEqual(name, "VhCastBase") ? this : nullptr;
}

const char* VhCastBase::ClassName() const
{
    return "VhCastBase";
}

int32_t VhObject::GetRefCount() const
{
    return m_RefCount.load(std::memory_order_relaxed);
}

void VhObject::Retain()
{
    // Relaxed order suffices: the caller already holds a reference, so the object cannot vanish
    // meanwhile.
    m_RefCount.fetch_add(1, std::memory_order_relaxed);
}

void VhObject::Release()
{
    // The last release sees every other thread's writes to the object before it goes.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool VhStrEqual(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

int32_t VhAtomicIncrement(int32_t* counter)
{
    // fetch_add returns the old value, hence the + 1.
    return std::atomic_ref<int32_t>(*counter).fetch_add(1) + 1;
}

int32_t VhAtomicDecrement(int32_t* counter)
{
    return std::atomic_ref<int32_t>(*counter).fetch_sub(1) - 1;
}

#pragma once

#include "VhExport.h"

#include <atomic>
#include <cstdint>

VH_EXPORT bool VhStrEqual(const char* a, const char* b);

// Inside a class body: the class answers queries for its own name and passes every other name to
// Base, its direct base, so a query finds the object's class and every class above it.
#define VH_CAST_CLASS(Class, Base)                                                                 \
    void* CastTo(const char* name) override                                                        \
    {                                                                                              \
        return VhStrEqual(name, #Class) ? this : Base::CastTo(name);                               \
    }                                                                                              \
    const char* ClassName() const override { return #Class; }

// Root of every engine class: run-time class queries by class name.
class VH_EXPORT VhCastBase
{
public:
    virtual void* CastTo(const char* name);
    virtual const char* ClassName() const;
    virtual ~VhCastBase() = default;
};

// Adds an intrusive reference count, locked: jobs that run side by side may retain and release
// the objects they share (a separation, a rendering) on several threads at once.
class VH_EXPORT VhObject : public VhCastBase
{
public:
    VhObject() = default;
    VhObject(const VhObject&) {}
    VhObject& operator=(const VhObject&) { return *this; }
    ~VhObject() override { m_RefCount.store(0, std::memory_order_relaxed); }

    VH_CAST_CLASS(VhObject, VhCastBase)
    virtual int32_t GetRefCount() const;
    virtual void Retain();
    virtual void Release();

private:
    std::atomic<int32_t> m_RefCount{1};
};

// Locked read-modify-write on counts shared between threads; both return the new value.
VH_EXPORT int32_t VhAtomicIncrement(int32_t* counter);
VH_EXPORT int32_t VhAtomicDecrement(int32_t* counter);

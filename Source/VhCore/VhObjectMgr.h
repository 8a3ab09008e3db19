#pragma once

#include "VhObject.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>
#include <mutex>

// The process-wide registry of shared, named objects. It holds one reference to every object
// registered; searches run from the newest entry back, so the latest registration wins. Every
// operation holds the registry's lock, so threads may register and look up at once; the lock is
// recursive because releasing an object may run a destructor that reaches the registry again.
class VhObjectMgr
{
public:
    struct Entry
    {
        VhObject* object = nullptr;
        VhString name;
        VhString group;
    };

    // Made empty on first use and kept for the life of the process.
    static VhObjectMgr* Instance();

    VhObjectMgr();
    VhObjectMgr(const VhObjectMgr&) = delete;
    VhObjectMgr& operator=(const VhObjectMgr&) = delete;
    // Frees the entries without releasing their objects: only a private registry is destroyed.
    virtual ~VhObjectMgr() = default;

    // An empty group matches every group. No reference is added for the caller.
    virtual VhObject* Find(const VhString& name, const VhString& group) const;
    // The CastTo result for the class name (the object itself for null) of the newest entry of
    // that name that answers it.
    virtual void* FindAs(const VhString& name, const char* className) const;
    // An empty name becomes the object's address and class name. An entry of the same name and
    // group (compared exactly) takes the new object and releases the old one. With adopt the
    // caller's reference passes to the registry.
    virtual void Add(const VhString& name, const VhString& group, VhObject* object, bool adopt);
    // Null removes every entry.
    virtual void RemoveObject(VhObject* object);
    // An empty name removes every entry.
    virtual void RemoveByName(const VhString& name);
    // Empty texts and a null object match everything.
    virtual void RemoveMatching(const VhString& name, const VhString& group, VhObject* object);
    virtual int32_t IndexOf(VhObject* object) const;
    virtual int32_t GetCount() const;
    // VhIndexError outside 0..count-1.
    virtual void GetEntry(int32_t index, VhString& name, VhString& group) const;
    virtual int32_t Count(const VhString& name, const VhString& group, VhObject* object) const;

private:
    bool Matches(const Entry& entry, const VhString& name, const VhString& group,
                 VhObject* object) const;

    VhRefArray<Entry> m_Entries;
    mutable std::recursive_mutex m_Mutex;
};

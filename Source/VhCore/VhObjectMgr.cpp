/*
 * Keeps a list of named, grouped objects and owns one reference to each. Adding either appends an
 * entry or replaces the one with the same name and group; lookups and removals scan the list from
 * its end. Releasing an object can run a destructor that calls back into the registry on the same
 * thread, so the list is always updated before the release. Lookups return bare pointers, which
 * stay valid only while somebody holds a reference.
 */
#include "VhObjectMgr.h"

#include <cinttypes>

VhObjectMgr* VhObjectMgr::Instance()
{
    // Never destroyed: registered objects may be used by other process-wide objects at exit.
    static VhObjectMgr* const instance = new VhObjectMgr;
    return instance;
}

VhObjectMgr::VhObjectMgr()
{
    m_Entries.SetGrowthStep(10000);
}

VhObject* VhObjectMgr::Find(const VhString& name, const VhString& group) const
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (int32_t i = m_Entries.GetCount() - 1; i >= 0; --i)
    {
        const Entry& entry = m_Entries.GetAt(i);
        // Unlike in Matches, an empty name is no wildcard here.
        if (entry.name == name && (group.IsEmpty() || entry.group == group)) return entry.object;
    }
    return nullptr;
}

void* VhObjectMgr::FindAs(const VhString& name, const char* className) const
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (int32_t i = m_Entries.GetCount() - 1; i >= 0; --i)
    {
        const Entry& entry = m_Entries.GetAt(i);
        if (!(entry.name == name)) continue;
        if (!className) return entry.object;
        // An object that fails the cast does not end the search; an older entry of the same name
        // may still answer.
        if (void* cast = entry.object->CastTo(className)) return cast;
    }
    return nullptr;
}

void VhObjectMgr::Add(const VhString& name, const VhString& group, VhObject* object, bool adopt)
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!object) return;
    VhString key = name;
    if (key.IsEmpty())
        key = VhString::Format("%" PRIdPTR "_%s", reinterpret_cast<intptr_t>(object),
                               object->ClassName());
    int32_t found = -1;
    for (int32_t i = m_Entries.GetCount() - 1; i >= 0 && found < 0; --i)
    {
        const Entry& entry = m_Entries.GetAt(i);
        if (entry.name == key && entry.group == group) found = i;
    }
    // Taken before the old object is released, so registering the same object again cannot drop
    // its count to zero in between.
    if (!adopt) object->Retain();
    if (found < 0)
    {
        m_Entries.Append(Entry{object, key, group});
        return;
    }
    Entry& entry = m_Entries.At(found);
    VhObject* old = entry.object;
    entry = Entry{object, key, group};
    // Comes last, when the slot already holds the new entry; the destructor may change the list,
    // so entry must not be used after this.
    old->Release();
}

void VhObjectMgr::RemoveObject(VhObject* object)
{
    RemoveMatching(VhString(), VhString(), object);
}

void VhObjectMgr::RemoveByName(const VhString& name)
{
    RemoveMatching(name, VhString(), nullptr);
}

void VhObjectMgr::RemoveMatching(const VhString& name, const VhString& group, VhObject* object)
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // From the end, so the entries not yet visited keep their indexes.
    for (int32_t i = m_Entries.GetCount() - 1; i >= 0; --i)
    {
        // The release below may have removed further entries through a nested call, leaving this
        // index past the end.
        if (i >= m_Entries.GetCount()) continue;
        // A copy, because the object pointer is still needed once the entry has been removed.
        const Entry entry = m_Entries.GetAt(i);
        if (!Matches(entry, name, group, object)) continue;
        m_Entries.RemoveAt(i);
        // Released after removal: a destructor that reaches the registry sees it consistent.
        entry.object->Release();
    }
}

// The index holds only until the list next changes, as the lock ends with the call; -1 means the
// object is not registered.
int32_t VhObjectMgr::IndexOf(VhObject* object) const
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (int32_t i = m_Entries.GetCount() - 1; i >= 0; --i)
        if (m_Entries.GetAt(i).object == object) return i;
    return -1;
}

int32_t VhObjectMgr::GetCount() const
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Entries.GetCount();
}

void VhObjectMgr::GetEntry(int32_t index, VhString& name, VhString& group) const
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const Entry& entry = m_Entries.GetAt(index);
    // Copied out under the lock, so the caller's texts do not depend on the entry staying in
    // place.
    name = entry.name;
    group = entry.group;
}

int32_t VhObjectMgr::Count(const VhString& name, const VhString& group, VhObject* object) const
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    int32_t count = 0;
    for (int32_t i = 0; i < m_Entries.GetCount(); ++i)
        if (Matches(m_Entries.GetAt(i), name, group, object)) ++count;
    return count;
}

bool VhObjectMgr::Matches(const Entry& entry, const VhString& name, const VhString& group,
                          VhObject* object) const
{
    return (name.IsEmpty() || entry.name == name) && (group.IsEmpty() || entry.group == group) &&
           (!object || entry.object == object);
}

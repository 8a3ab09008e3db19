#pragma once

#include "VhError.h"
#include "VhObject.h"

#include <cstddef>

// Holds one reference to a reference-counted object: retains on copy, releases when it lets go.
template <class T> class VhObjectPtr
{
public:
    VhObjectPtr() = default;

    // With attach set the pointer takes over a reference the caller already holds.
    explicit VhObjectPtr(T* object, bool attach = false) : m_Object(object)
    {
        if (m_Object && !attach) m_Object->Retain();
    }

    VhObjectPtr(const VhObjectPtr& other) : m_Object(other.m_Object)
    {
        if (m_Object) m_Object->Retain();
    }

    VhObjectPtr& operator=(const VhObjectPtr& other)
    {
        if (m_Object == other.m_Object) return *this;
        // Retain first: the new object may be reachable only through the old one.
        T* object = other.m_Object;
        if (object) object->Retain();
        T* old = m_Object;
        m_Object = object;
        if (old) old->Release();
        return *this;
    }

    ~VhObjectPtr()
    {
        if (!m_Object) return;
        if (m_Object->GetRefCount() > 0)
        {
            m_Object->Release();
            return;
        }
        // Released once too often elsewhere; a destructor must not throw, so only log it.
        try
        {
            VhError error(VhPtrInvalid, "VhPtrInvalid", __FILE__, __LINE__);
        }
        catch (...)
        {
        }
    }

    T* operator->() const
    {
        if (!m_Object) VH_THROW(VhPtrInvalid);
        return m_Object;
    }

    T& operator*() const { return *operator->(); }

    // The held object without a check; null when none is attached.
    T* Get() const { return m_Object; }

    bool operator==(const VhObjectPtr& other) const { return m_Object == other.m_Object; }
    bool operator==(const T* object) const { return m_Object == object; }
    bool operator==(std::nullptr_t) const { return m_Object == nullptr; }

private:
    T* m_Object = nullptr;
};

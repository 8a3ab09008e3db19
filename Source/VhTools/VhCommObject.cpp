#include "VhCommObject.h"

#include "VhCommBoundary.h"
#include "VhHandleTable.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <vector>

namespace
{
// Slots are never moved while endpoints remain, so an index stays valid across a broadcast.
struct Registry
{
    std::vector<VhCommObject*> slots;
    int32_t depth = 0;
};

// Never destroyed: endpoints released while statics are torn down still find it.
Registry& GetRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

void FreeWhenEmpty(Registry& registry)
{
    if (registry.depth > 0) return;
    for (const VhCommObject* slot : registry.slots)
    {
        if (slot) return;
    }
    std::vector<VhCommObject*>().swap(registry.slots);
    registry.depth = 0;
}

VhString TypeName(const VhCommObject& endpoint)
{
    const char* mangled = typeid(endpoint).name();
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    VhString result(status == 0 && name ? name : mangled);
    std::free(name);
    return result;
}

int32_t Send(VhMessageFunc function, const VhCommMessage& message)
{
    const VhString text = message.GetText();
    return function(message.GetCommand(), message.GetValue2(), text.CStr(), message.GetValue1(),
                    message.GetTarget());
}
} // namespace

VhCommObject::VhCommObject(int32_t partner, bool doRegister) : m_Partner(partner)
{
    m_Handle = VhHandleTable::Add(this);
    if (doRegister) Register(this);
}

VhCommObject::~VhCommObject()
{
    Unregister(this);
    VhHandleTable::Remove(m_Handle);
}

void VhCommObject::Release()
{
    if (GetRefCount() == 1)
    {
        Unregister(this);
        m_Partner = 0;
    }
    VhObject::Release();
}

bool VhCommObject::Accepts(const VhCommMessage& message)
{
    return message.GetTarget() == m_Partner || message.GetTarget() == 0;
}

int32_t VhCommObject::HandleMessage(const VhCommMessage&)
{
    return 0;
}

int32_t VhCommObject::SendToApp(const VhCommMessage& message)
{
    return Send(VhCommGetSendToApp(), message);
}

int32_t VhCommObject::SendToUI(const VhCommMessage& message)
{
    return Send(VhCommGetSendToUI(), message);
}

VhCommObject* VhCommObject::FromHandle(int32_t handle)
{
    VhCastBase* object = VhHandleTable::Find(handle);
    return object ? static_cast<VhCommObject*>(object->CastTo("VhCommObject")) : nullptr;
}

void VhCommObject::Register(VhCommObject* endpoint)
{
    if (!endpoint || IsRegistered(endpoint)) return;
    Registry& registry = GetRegistry();
    for (VhCommObject*& slot : registry.slots)
    {
        if (!slot)
        {
            slot = endpoint;
            return;
        }
    }
    const size_t length = registry.slots.size();
    registry.slots.resize(2 * length + 10, nullptr);
    registry.slots[length] = endpoint;
}

void VhCommObject::Unregister(VhCommObject* endpoint)
{
    Registry& registry = GetRegistry();
    for (VhCommObject*& slot : registry.slots)
    {
        if (slot == endpoint) slot = nullptr;
    }
    FreeWhenEmpty(registry);
}

bool VhCommObject::IsRegistered(const VhCommObject* endpoint)
{
    if (!endpoint) return false;
    for (const VhCommObject* slot : GetRegistry().slots)
    {
        if (slot == endpoint) return true;
    }
    return false;
}

void VhCommObject::Broadcast(const VhCommMessage& message)
{
    Registry& registry = GetRegistry();
    ++registry.depth;
    // The length and the slots are read again at every step: handlers register and release
    // endpoints, and the array may grow.
    for (size_t i = 0; i < registry.slots.size(); ++i)
    {
        VhCommObject* endpoint = registry.slots[i];
        if (!endpoint) continue;
        endpoint->Retain();
        try
        {
            if (endpoint->Accepts(message)) endpoint->HandleMessage(message);
        }
        catch (...)
        {
            --registry.depth;
            endpoint->Release();
            throw;
        }
        endpoint->Release();
    }
    --registry.depth;
}

int32_t VhCommObject::GetBroadcastDepth()
{
    return GetRegistry().depth;
}

VhString VhCommObject::DumpRegistry()
{
    const Registry& registry = GetRegistry();
    VhString text =
        VhString::Format("%d VhCommObjects\n", static_cast<int32_t>(registry.slots.size()));
    for (size_t i = 0; i < registry.slots.size(); ++i)
    {
        const VhCommObject* endpoint = registry.slots[i];
        if (!endpoint) continue;
        text += VhString::Format("%d:\t%08x\t%s\n", static_cast<int32_t>(i),
                                 static_cast<uint32_t>(endpoint->GetPartner()),
                                 TypeName(*endpoint).CStr());
    }
    return text;
}

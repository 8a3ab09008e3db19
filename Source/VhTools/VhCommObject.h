#pragma once

#include "VhCommMessage.h"
#include "VhObject.h"
#include "VhString.h"

#include <cstdint>

// A message endpoint. Every live endpoint of this deliverable stands in one registry; a message
// is broadcast to all of them and each takes the ones addressed to its partner handle (or to
// every endpoint, target 0). Endpoints live on the main thread only.
class VhCommObject : public VhObject
{
public:
    // Concrete endpoints pass 0 and then set their partner to their own handle.
    explicit VhCommObject(int32_t partner = 0, bool doRegister = true);
    VhCommObject(const VhCommObject&) = delete;
    VhCommObject& operator=(const VhCommObject&) = delete;
    ~VhCommObject() override;

    VH_CAST_CLASS(VhCommObject, VhObject)
    // The last release leaves the registry before the object goes.
    void Release() override;
    virtual bool Accepts(const VhCommMessage& message);
    virtual int32_t HandleMessage(const VhCommMessage& message);
    // The installed send functions' results, unchanged.
    virtual int32_t SendToApp(const VhCommMessage& message);
    virtual int32_t SendToUI(const VhCommMessage& message);

    void SetPartner(int32_t handle) { m_Partner = handle; }
    int32_t GetPartner() const { return m_Partner; }
    // This endpoint's own handle, fixed for its lifetime; messages carry it where a 32-bit field
    // cannot hold the object's address.
    int32_t GetHandle() const { return m_Handle; }
    // The endpoint that holds a handle, or null.
    static VhCommObject* FromHandle(int32_t handle);

    static void Register(VhCommObject* endpoint);
    static void Unregister(VhCommObject* endpoint);
    static bool IsRegistered(const VhCommObject* endpoint);
    // Exceptions of an endpoint end the broadcast and pass on after the clean-up.
    static void Broadcast(const VhCommMessage& message);
    // Broadcasts running now, nested ones counted; 0 outside any delivery.
    static int32_t GetBroadcastDepth();
    // "%d VhCommObjects\n" with the registry length, then one line per endpoint: slot, partner
    // handle, type name.
    static VhString DumpRegistry();

private:
    int32_t m_Partner = 0;
    int32_t m_Handle = 0;
};

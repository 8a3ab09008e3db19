#include "VhApplication.h"

#include "VhAppEntry.h"
#include "VhCommBoundary.h"
#include "VhCommandNames.h"

namespace
{
VhApplication* g_Application = nullptr;
} // namespace

VhApplication::VhApplication() : VhCommObject(0, true)
{
    if (!g_Application)
    {
        g_Application = this;
        VhSetAppCommFunc(&AppMessageEntry);
    }
}

VhApplication::~VhApplication()
{
    if (g_Application == this)
    {
        VhSetAppCommFunc(nullptr);
        g_Application = nullptr;
    }
}

void VhApplication::Init(const VhString& applicationName)
{
    m_ApplicationName = applicationName;
}

VhString VhApplication::GetApplicationName() const
{
    return m_ApplicationName;
}

void VhApplication::ShowError(const VhError& error, int32_t target)
{
    const int32_t code = error.GetCode();
    const bool noOffset = code == VhSettingLocked || static_cast<uint32_t>(code) > 9999;
    const int32_t value1 = noOffset ? 0 : code + 10000;
    SendToUI(VhCommMessage(VhShowAlert, target, value1, error.GetMessage(), code));
}

void VhApplication::DispatchMessage(const VhCommMessage& message)
{
    Broadcast(message);
}

VhApplication* VhGetApplication()
{
    return g_Application;
}

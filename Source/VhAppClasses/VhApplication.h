#pragma once

#include "VhCommMessage.h"
#include "VhCommObject.h"
#include "VhError.h"
#include "VhString.h"

#include <cstdint>

// The engine's application object: the one endpoint that lives from AppInit to AppDeInit. Its
// partner handle stays 0.
class VhApplication : public VhCommObject
{
public:
    // The first application becomes the global one and installs the engine's message entry.
    VhApplication();
    // The global application installs no message entry again and leaves the global.
    ~VhApplication() override;

    virtual void Init(const VhString& applicationName);
    virtual VhString GetApplicationName() const;
    // Alert 1001 to the target: value1 = code + 10000 (0 for code 72 and for codes that, taken
    // unsigned, pass 9999), value2 = code, text = the error's message.
    virtual void ShowError(const VhError& error, int32_t target);
    // Broadcast of the record to every endpoint.
    virtual void DispatchMessage(const VhCommMessage& message);

protected:
    VhString m_ApplicationName = "VarnholtApp";
};

// The global application, or null.
VhApplication* VhGetApplication();

#include "VhCommBoundary.h"

#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"

#include <atomic>
#include <cstring>
#include <exception>

namespace
{
// Progress reports may cross from worker threads, so everything here is atomic.
std::atomic<VhMessageFunc> g_AppFunction{nullptr};
std::atomic<VhMessageFunc> g_UIFunction{nullptr};
std::atomic<int32_t> g_Depth{0};
std::atomic<VhMessageFunc> g_SendToApp{nullptr};
std::atomic<VhMessageFunc> g_SendToUI{nullptr};

constexpr int32_t kAppChannel = 4;
constexpr int32_t kUIChannel = 5;
constexpr int32_t kExcerptLength = 100;

class DepthGuard
{
public:
    DepthGuard() { ++g_Depth; }
    ~DepthGuard() { --g_Depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

int32_t Call(const std::atomic<VhMessageFunc>& installed, int32_t channel, const char* label,
             int32_t command, int32_t value2, const char* text, int32_t value1, int32_t target)
{
    const VhMessageFunc function = installed.load();
    if (!function) return 1;
    try
    {
        if ((command != 0 || channel == kUIChannel) && VhDebugIsOn(channel))
        {
            VhDebugPrintf(channel, "%s(%d): %s %d %d %d \"%s\"", label, g_Depth.load(),
                          VhCommandName(command).CStr(), target, value1, value2,
                          VhCommTextExcerpt(text).CStr());
        }
        const DepthGuard depth;
        return function(command, value2, text, value1, target);
    }
    catch (const std::exception& error)
    {
        VhDebugPrintf(3, "%s: message %d failed: %s", label, command, error.what());
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "%s: message %d failed: %s", label, command, error.GetMessage());
    }
    catch (...)
    {
        VhDebugPrintf(3, "%s: message %d failed", label, command);
    }
    return -1;
}
} // namespace

VhMessageFunc VhSetAppCommFunc(VhMessageFunc function)
{
    return g_AppFunction.exchange(function);
}

VhMessageFunc VhSetUICommFunc(VhMessageFunc function)
{
    return g_UIFunction.exchange(function);
}

int32_t VhCallApp(int32_t command, int32_t value2, const char* text, int32_t value1, int32_t target)
{
    return Call(g_AppFunction, kAppChannel, "CallApp", command, value2, text, value1, target);
}

int32_t VhCallUI(int32_t command, int32_t value2, const char* text, int32_t value1, int32_t target)
{
    return Call(g_UIFunction, kUIChannel, "CallUI", command, value2, text, value1, target);
}

int32_t VhCommCallDepth()
{
    return g_Depth.load();
}

VhString VhCommTextExcerpt(const char* text)
{
    if (!text) return VhString();
    const char* lineBreak = std::strchr(text, '\n');
    if (!lineBreak) lineBreak = std::strchr(text, '\r');
    if (lineBreak) return VhString(text, static_cast<int32_t>(lineBreak - text)) + "...";
    const size_t length = std::strlen(text);
    if (length <= kExcerptLength) return VhString(text);
    return VhString(text, kExcerptLength) + "...";
}

void VhCommSetSendFunctions(VhMessageFunc toApp, VhMessageFunc toUI)
{
    g_SendToApp = toApp;
    g_SendToUI = toUI;
}

VhMessageFunc VhCommGetSendToApp()
{
    const VhMessageFunc function = g_SendToApp.load();
    return function ? function : &VhCallApp;
}

VhMessageFunc VhCommGetSendToUI()
{
    const VhMessageFunc function = g_SendToUI.load();
    return function ? function : &VhCallUI;
}

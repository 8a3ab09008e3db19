/*
 * Keeps the process's one display backend behind a mutex, makes the X server's at the first
 * request, and counts replacements so that users can notice them.
 */
#include "VhDisplayBackend.h"

#include <atomic>
#include <mutex>

namespace
{
std::mutex& DisplayBackendMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<VhDisplayBackend>& InstalledDisplayBackend()
{
    static std::shared_ptr<VhDisplayBackend> backend;
    return backend;
}

std::atomic<uint32_t> g_DisplayBackendSerial{0};
} // namespace

VhDisplayBackend& VhGetDisplayBackend()
{
    std::lock_guard<std::mutex> lock(DisplayBackendMutex());
    std::shared_ptr<VhDisplayBackend>& backend = InstalledDisplayBackend();
    if (!backend) backend = VhCreateX11DisplayBackend();
    // The lock ends here; the object lives on through the installed pointer or the one
    // VhSetDisplayBackend hands back.
    return *backend;
}

std::shared_ptr<VhDisplayBackend> VhSetDisplayBackend(std::shared_ptr<VhDisplayBackend> backend)
{
    std::lock_guard<std::mutex> lock(DisplayBackendMutex());
    std::shared_ptr<VhDisplayBackend> previous = std::move(InstalledDisplayBackend());
    InstalledDisplayBackend() = std::move(backend);
    ++g_DisplayBackendSerial;
    return previous;
}

uint32_t VhDisplayBackendSerial()
{
    return g_DisplayBackendSerial;
}

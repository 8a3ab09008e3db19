/*
 * Keeps one process-wide set of hooks behind a mutex and passes whole copies in and out, so a
 * caller never sees a half-replaced set.
 */
#include "PDFStreamHooks.h"

#include <mutex>

namespace
{

std::mutex& HooksMutex()
{
    static std::mutex mutex;
    return mutex;
}

PDFStreamHooks& Hooks()
{
    static PDFStreamHooks hooks;
    return hooks;
}

} // namespace

PDFStreamHooks PDFGetStreamHooks()
{
    const std::lock_guard<std::mutex> lock(HooksMutex());
    return Hooks();
}

void PDFSetStreamHooks(const PDFStreamHooks& hooks)
{
    const std::lock_guard<std::mutex> lock(HooksMutex());
    Hooks() = hooks;
}

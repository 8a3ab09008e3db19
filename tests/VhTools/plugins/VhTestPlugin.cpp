// A plug-in library for the module manager tests, built twice with different class prefixes.
#include "VhPlugin.h"

#include <cstdio>

#ifndef VH_TEST_PLUGIN_PREFIX
#define VH_TEST_PLUGIN_PREFIX "One"
#endif

namespace
{
struct Widget
{
    int magic = 0x57494447;
};

class Echo : public VhGenericModule
{
public:
    virtual ~Echo() = default;
    int32_t Run(const char* text1, const char* text2, char* output, int32_t capacity) override
    {
        std::snprintf(output, static_cast<size_t>(capacity), "%s|%s", text1, text2);
        return 1;
    }
};

const VhHostServices* g_Services = nullptr;
int g_InitCount = 0;
int g_LiveObjects = 0;

void* CreateWidget(void*)
{
    ++g_LiveObjects;
    return new Widget;
}

void DestroyWidget(void* object)
{
    --g_LiveObjects;
    delete static_cast<Widget*>(object);
}

void* CreateEcho(void*)
{
    ++g_LiveObjects;
    return static_cast<VhGenericModule*>(new Echo);
}

void DestroyEcho(void* object)
{
    --g_LiveObjects;
    delete static_cast<Echo*>(static_cast<VhGenericModule*>(object));
}
} // namespace

extern "C"
{
    VH_PLUGIN_EXPORT void InitPlugin(const VhHostServices* services)
    {
        g_Services = services;
        ++g_InitCount;
    }

    VH_PLUGIN_EXPORT void RegisterModules(VhRegisterModuleFunc registerModule)
    {
        registerModule(&CreateWidget, &DestroyWidget, VH_TEST_PLUGIN_PREFIX "Widget", "VhTestBase");
        registerModule(&CreateEcho, &DestroyEcho, VH_TEST_PLUGIN_PREFIX "Echo", "Generic Module");
    }

    // Only the widget goes through the callback; the manager drops the rest itself.
    VH_PLUGIN_EXPORT void UnRegisterModules(VhUnregisterModuleFunc unregisterModule)
    {
        unregisterModule(&CreateWidget, &DestroyWidget, VH_TEST_PLUGIN_PREFIX "Widget");
    }

    // What the tests look at.
    VH_PLUGIN_EXPORT const VhHostServices* VhTestPluginServices()
    {
        return g_Services;
    }

    VH_PLUGIN_EXPORT int VhTestPluginInitCount()
    {
        return g_InitCount;
    }

    VH_PLUGIN_EXPORT int VhTestPluginLiveObjects()
    {
        return g_LiveObjects;
    }

    VH_PLUGIN_EXPORT int VhTestPluginWidgetMagic(const void* widget)
    {
        return static_cast<const Widget*>(widget)->magic;
    }
}

#undef VH_TEST_PLUGIN_PREFIX

#pragma once

#include "VhObject.h"
#include "VhPlugin.h"

#include <new>

// Registers the image class T as className under "VhPixMap"; nothing for a null callback.
template <class T>
void VhRegisterPixMapClass(VhRegisterModuleFunc registerModule, const char* className)
{
    if (!registerModule) return;
    registerModule(
        [](void*) -> void*
        {
            auto* image = new (std::nothrow) T;
            return image ? static_cast<VhObject*>(image) : nullptr;
        },
        [](void* object) { static_cast<VhObject*>(object)->Release(); }, className, "VhPixMap");
}

#pragma once

/* The plug-in library protocol, shared by the engine and the plug-ins (C or C++). A plug-in
   library is a ".so" in the application's "PlugIns" folder with up to three exports, each
   optional: "InitPlugin", "RegisterModules" and "UnRegisterModules". */

#include <stdint.h>

#define VH_PLUGIN_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C"
{
#endif

    /* The argument is always null. */
    typedef void* (*VhModuleCreateFunc)(void* unused);
    typedef void (*VhModuleDestroyFunc)(void* object);
    /* Returns the class's entry index, or -1 when nothing was registered. */
    typedef int32_t (*VhRegisterModuleFunc)(VhModuleCreateFunc create, VhModuleDestroyFunc destroy,
                                            const char* className, const char* baseName);
    typedef void (*VhUnregisterModuleFunc)(VhModuleCreateFunc create, VhModuleDestroyFunc destroy,
                                           const char* className);
    /* An object of a registered class, or null when it cannot be made. */
    typedef void* (*VhCreateModuleFunc)(const char* className);
    /* Handles a request of a module and writes the NUL-terminated answer into the buffer (empty
       when it does not fit); returns the buffer. */
    typedef char* (*VhReadWriteFunc)(const char* command, const char* data, char* buffer,
                                     int32_t length);

#define VH_HOST_SERVICES_VERSION 2

    /* What the application offers every plug-in through "InitPlugin". One layout for 64-bit
       processes: the fields that once were 32-bit addresses are pointers, and the version names the
       layout. */
    typedef struct VhHostServices
    {
        uint32_t version;
        uint32_t reserved;
        VhCreateModuleFunc createModule;
        /* A VhDebugOutputStream on debug channel 0. */
        void* debugStream;
        VhReadWriteFunc readWrite;
    } VhHostServices;

    typedef void (*VhInitPluginFunc)(const VhHostServices* services);
    typedef void (*VhRegisterModulesFunc)(VhRegisterModuleFunc registerModule);
    typedef void (*VhUnRegisterModulesFunc)(VhUnregisterModuleFunc unregisterModule);

#ifdef __cplusplus
}

/* A class registered under the base name "Generic Module": text in, text out. The manager calls
   its first virtual operation with an empty output buffer of 4096 bytes and the capacity 4094. */
class VhGenericModule
{
public:
    virtual int32_t Run(const char* text1, const char* text2, char* output, int32_t capacity) = 0;

protected:
    ~VhGenericModule() = default;
};
#endif

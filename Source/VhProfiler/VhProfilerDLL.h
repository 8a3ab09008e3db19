/* The engine library's exports, as a host binds them by name after loading libVhProfilerDLL.so.
   Every message function takes the fields in the order command, value2, text (NUL-terminated
   UTF-8), value1, target. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    typedef int32_t (*VhMessageFunc)(int32_t command, int32_t value2, const char* text,
                                     int32_t value1, int32_t target);

    typedef int32_t (*VhAppInitFunc)(const char* applicationName);
    typedef int32_t (*VhAppDeInitFunc)(void);
    typedef VhMessageFunc (*VhSetCommFuncFunc)(VhMessageFunc function);

#ifdef __cplusplus
}
#endif

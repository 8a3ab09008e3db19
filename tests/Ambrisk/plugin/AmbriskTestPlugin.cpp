// A colour-engine plug-in with three exports: one answers a marker, one throws something that is
// no VhError, one is bound but never called.
#include <cstdint>
#include <stdexcept>

extern "C" __attribute__((visibility("default"))) int32_t VhCalcProfile(void*, void*, void*, void*)
{
    return 4242;
}

extern "C" __attribute__((visibility("default"))) int32_t VhAmbriskSetOption(const char*,
                                                                             const char*)
{
    throw std::runtime_error("the plug-in failed");
}

extern "C" __attribute__((visibility("default"))) int32_t VhLimitSlopeEx(void*, double, int32_t)
{
    return 0;
}

#pragma once

#include "VhError.h"

#include <cstdint>
#include <type_traits>

// Runs one engine function's work and turns a VhError into its code and any other exception into
// 2: 0 after work that returns nothing, else what the work returns.
template <typename Work> int32_t AmbriskGuarded(Work work)
{
    try
    {
        if constexpr (std::is_void_v<decltype(work())>)
        {
            work();
            return 0;
        }
        else
            return work();
    }
    catch (const VhError& error)
    {
        return error.GetCode();
    }
    catch (...)
    {
        // Nothing else may cross the C interface.
        return VhUnexpectedErr;
    }
}

#pragma once

#include "VhError.h"

#include <cstdint>
#include <filesystem>
#include <string>

// The temporary home folder of this test process; HOME and the XDG variables point into it.
const std::filesystem::path& VhTestHome();

// The code of the VhError that f throws; 0 when it throws none.
template <class F> int32_t VhErrorCodeOf(F&& f)
{
    try
    {
        f();
    }
    catch (const VhError& error)
    {
        return error.GetCode();
    }
    return 0;
}

std::string VhReadTestFile(const std::filesystem::path& path);
void VhWriteTestFile(const std::filesystem::path& path, const std::string& bytes);

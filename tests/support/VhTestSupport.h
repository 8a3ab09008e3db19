#pragma once

#include <filesystem>

// The temporary home folder of this test process; HOME and the XDG variables point into it.
const std::filesystem::path& VhTestHome();

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Starts a program from an argument vector through the system's launch function (replaceable with
// VhSystem::SetLaunchFunction), without waiting and never through a shell; 0 or an errno value.
int32_t VhStartProgram(const std::vector<std::string>& arguments);

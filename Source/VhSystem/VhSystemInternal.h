#pragma once

#include "VhString.h"

#include <string>

// Helpers shared by the system-service sources; not for other modules.

inline std::string VhStd(const VhString& s)
{
    return std::string(s.CStr(), size_t(s.Length()));
}

inline VhString VhFromStd(const std::string& s)
{
    return VhString(s.c_str(), int32_t(s.size()));
}

// Throws the system error with the detail: word, blank, the path in double quotes.
[[noreturn]] void VhThrowPathError(int error, const char* word, const std::string& path);

// The path made absolute against the working folder (empty when that is unknown), so that no
// argument handed to another program can begin with '-' and be taken for an option.
std::string VhAbsolutePath(const std::string& path);

// Copies a regular file into a new file beside the destination and renames it into place, so the
// destination is either the old file or the complete copy. With noReplace an existing destination
// fails with EEXIST. Returns 0 or the errno value.
int VhCopyFileAtomic(const std::string& source, const std::string& destination, bool noReplace);

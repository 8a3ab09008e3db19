#pragma once

#include "VhString.h"

#include <cstdint>

// The line that opens every run's block in the log file: 43 hyphens.
constexpr const char* VhLogSeparator = "-------------------------------------------";
// The build number the log header and the support data name.
constexpr const char* VhBuildVersion = "19086";

// Makes the application name followed by "Log.txt" the debug log file, in the folder or, when the
// folder is empty, in the application's per-user data folder (VhFolderKindLogs). A file longer than
// maxLength bytes (when above 0) is cut to its tail from a separator line on and marked with
// "LOG CONTINUED". An empty name switches the log file off. The header of this run follows.
void VhSetupLogFile(const VhString& appName, const VhString& folder, int32_t maxLength);

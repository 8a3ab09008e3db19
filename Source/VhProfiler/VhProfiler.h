#pragma once

#include "VhApplication.h"

// The application object of this system, made by AppInit: the application object with the log
// file and the command dispatcher. A command that a window family registered (VhCommandFactory.h)
// makes its window model; every other message goes to the application object.
class VhProfiler : public VhApplication
{
public:
    VhProfiler() = default;
    // Frees the temporary interned names, the language tables and the module manager (which
    // unloads the plug-ins) before the application object goes. Never throws.
    ~VhProfiler() override;

    int32_t HandleMessage(const VhCommMessage& message) override;
    // The application object's start with the chart-text reader of resources, then the log file: the name followed by "Log.txt" in the
    // per-user data folder, shortened at 10000000 bytes.
    void Init(const VhString& applicationName) override;
};

// The size above which the log file is shortened at start.
constexpr int32_t VhProfilerLogMaxLength = 10000000;

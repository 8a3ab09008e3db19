#pragma once

#include "VhApplication.h"

// The application object of this system, made by AppInit.
class VhProfiler : public VhApplication
{
public:
    VhProfiler() = default;
};

#pragma once

// Most inputs a fuzzer makes are rejected: with the error channel on, each rejection prints a
// line and the run spends its time writing them.
#include "VhDebug.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    VhDebugSetChannel(3, false);
    return 0;
}

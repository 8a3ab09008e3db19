#pragma once

// Most inputs a fuzzer makes are rejected, and the job and scan code logs each step: with the
// debug channels on, every input prints lines and the run spends its time writing them.
// The memory caches keep blocks from one input for the next: libFuzzer then counts more
// allocations than frees after nearly every input and searches the whole heap for a leak each
// time. Without them an input frees what it took, and a real leak still shows.
#include "VhDebug.h"
#include "VhMemoryCache.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    VhDebugSetChannel(-1, false);
    VhStringBufferCache().SetSlotCount(0);
    VhStringCountCache().SetSlotCount(0);
    VhVectorCountCache().SetSlotCount(0);
    VhMatrixCountCache().SetSlotCount(0);
    VhVectorDataCache().SetSlotCount(0);
    VhMatrixDataCache().SetSlotCount(0);
    return 0;
}

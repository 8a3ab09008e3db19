// Report charts draw graph scripts that the engine builds from measured and user data: any bytes
// must draw into a report writer and end, never crash, hang or allocate without bound.
#include "Graph2DocWriter.h"
#include "VhDocWriterRecorder.h"
#include "VhFuzzQuiet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every "clear" records a few hundred grid calls: longer scripts only fill memory.
    if (size > 8192) return 0;
    const VhString script(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), false);
    VhDocWriterRecorder recorder;
    Graph2DocWriter reader(&recorder, 420, 420);
    reader.Run(script);
    return 0;
}

#include "VhAppICCProfilerWindow2.h"
#include "VhBenchHome.h"
#include "VhCommBoundary.h"
#include "VhCommObject.h"
#include "VhCommandNames.h"

#include <benchmark/benchmark.h>

#include <filesystem>

// The printer window's control update with both graphs drawn, on the FOGRA29 data: one profiler
// set-up and up to 404 separation evaluations for the black-generation graph, the rendering of
// the compression graph, and every control message (sent to a user interface that drops them).
namespace
{
int32_t PrinterWindowBenchDropUI(int32_t, int32_t, const char*, int32_t, int32_t)
{
    return 0;
}

void BM_PrinterWindowUpdateControls(benchmark::State& state)
{
    // The window reads and writes its presets in the user's folders: a home of its own.
    const VhBenchPrivateHome home("vhprinterwindowbench");
    const VhMessageFunc previous = VhSetUICommFunc(&PrinterWindowBenchDropUI);
    auto* window = new VhAppICCProfilerWindow2();
    window->OpenWindow(0);
    const int32_t handle = window->GetHandle();
    VhCommObject::Broadcast(VhCommMessage(VhICCProfilerLoadRef, handle, 0,
                                          VhString("/usr/share/color/icc/FOGRA29L.ti3"), 0));
    for (auto _ : state)
        window->UpdateControls();
    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, handle, 0, VhString(""), 0));
    VhSetUICommFunc(previous);
}
BENCHMARK(BM_PrinterWindowUpdateControls)->Unit(benchmark::kMillisecond);
} // namespace

#include "VhAppDeviceLinkWindow2.h"
#include "VhBenchHome.h"
#include "VhCommBoundary.h"
#include "VhCommObject.h"
#include "VhCommandNames.h"
#include "VhProfileList.h"

#include <benchmark/benchmark.h>

#include <filesystem>

// The device-link window's control update on the FOGRA29 to TR003 pair with a separation of its
// own (type 6): the black-point query, the black-generation graph's 404 separation evaluations,
// the compression graph, the exception samples and every control message (sent to a user
// interface that drops them).
namespace
{
int32_t DeviceLinkBenchDropUI(int32_t, int32_t, const char*, int32_t, int32_t)
{
    return 0;
}

void BM_DeviceLinkWindowUpdateControls(benchmark::State& state)
{
    namespace fs = std::filesystem;
    // The window reads and writes its presets and profile list in the user's folders.
    const VhBenchPrivateHome home("vhdevicelinkwindowbench");
    fs::create_directories(home.Profiles());
    const fs::path profiles(VH_LUT_PROFILES_DIR);
    fs::copy_file(profiles / "fogra29_v2.icc", home.Profiles() / "FOGRA29L.icc");
    fs::copy_file(profiles / "tr003_v2.icc", home.Profiles() / "TR003.icc");
    VhProfileListMgr::Instance()->SetDirty(true);

    const VhMessageFunc previous = VhSetUICommFunc(&DeviceLinkBenchDropUI);
    auto* window = new VhAppDeviceLinkWindow2();
    window->OpenWindow(0);
    const int32_t handle = window->GetHandle();
    const auto send = [handle](int32_t command, int32_t value1)
    { VhCommObject::Broadcast(VhCommMessage(command, handle, value1, VhString(""), 0)); };
    send(VhDeviceLinkICCSrc, VhFindFileNameInList(window->GetSourceList(), "FOGRA29L.icc"));
    send(VhDeviceLinkICCDst, VhFindFileNameInList(window->GetDestinationList(), "TR003.icc"));
    send(VhDeviceLinkDLType, 6);
    for (auto _ : state)
        window->UpdateControls();
    send(VhCloseWindow, 0);
    VhSetUICommFunc(previous);
}
BENCHMARK(BM_DeviceLinkWindowUpdateControls)->Unit(benchmark::kMillisecond);
} // namespace

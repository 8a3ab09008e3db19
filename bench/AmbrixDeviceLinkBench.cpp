#include "AmbrixProfiler.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The profiler's "DeviceLink" computation, keep-separation link from colprof's FOGRA29 to its
// TR003 profile, whole: link build (both ends sampled, the nodes searched on a coarse grid and
// refined), the profile's table sampled and post-processed, at "ProfileSize" 1 (9^4 nodes) and 2
// (11^4 nodes). Most of the work does not grow with the profile size: the ends are sampled and the
// link refined on a fixed grid of 17^4 nodes. The sampling, the searches and the refinement run
// on every processor the process may use; pin it (taskset -c N) for the one-core figure, and
// compare CPU time with /usr/bin/time, as the CPU column counts the calling thread only.
//
// The peer, ArgyllCMS on the same profiles, runs beside it as a child process (wall time):
//   collink -qm fogra29_v2.icc tr003_v2.icc link.icc
//   collink -qh fogra29_v2.icc tr003_v2.icc link.icc
//   collink -qm -G -ir -fk fogra29_v2.icc tr003_v2.icc link.icc
// The first two only chain the destination's B2A table after the source's A2B, no inversion.
// The third inverts the destination's A2B per node, relative colorimetric and keeping the black
// channel, as this link does: the like-for-like peer.
// Goal: not slower than collink -qm.

namespace
{
void BM_AmbrixDeviceLinkKeepSeparation(benchmark::State& state)
{
    const VhString size = VhString::Format("%d", int32_t(state.range(0)));
    for (auto _ : state)
    {
        AmbrixProfiler profiler;
        profiler.SetOption("ProfileType", "DeviceLink");
        profiler.SetOption("DLType", "1");
        profiler.SetOption("ProfileSize", size);
        profiler.SetOption("SrcProfile", VH_LUT_PROFILES_DIR "/fogra29_v2.icc");
        profiler.SetOption("DstProfile", VH_LUT_PROFILES_DIR "/tr003_v2.icc");
        profiler.CalcProfileByType(nullptr);
        benchmark::DoNotOptimize(profiler.GetProfile().GetHeader().deviceClass);
    }
}
BENCHMARK(BM_AmbrixDeviceLinkKeepSeparation)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// collink -qm (argument 0), -qh (1) or -qm -G -ir -fk (2) on the same pair, skipped where
// ArgyllCMS is missing.
void BM_CollinkKeepSeparation(benchmark::State& state)
{
    static const char* const options[] = {"-qm", "-qh", "-qm -G -ir -fk"};
    const std::string quality = options[state.range(0)];
    const std::string command = "collink " + quality + " " VH_LUT_PROFILES_DIR
                                "/fogra29_v2.icc " VH_LUT_PROFILES_DIR
                                "/tr003_v2.icc /tmp/vh_bench_collink.icc >/dev/null 2>&1";
    if (std::system("command -v collink >/dev/null 2>&1") != 0)
    {
        state.SkipWithError("collink (ArgyllCMS) is not installed");
        return;
    }
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError("collink failed");
            break;
        }
    std::remove("/tmp/vh_bench_collink.icc");
    state.SetLabel(quality);
}
BENCHMARK(BM_CollinkKeepSeparation)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
} // namespace

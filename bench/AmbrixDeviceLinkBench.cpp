#include "AmbrixProfiler.h"

#include <benchmark/benchmark.h>

#include <cstdint>

// The profiler's "DeviceLink" computation, keep-separation link from colprof's FOGRA29 to its
// TR003 profile, whole: link build, table sampling and post-processing, at "ProfileSize" 1
// (9^4 nodes) and 2 (11^4 nodes). The peer is ArgyllCMS on the same profiles:
//   collink -qm fogra29_v2.icc tr003_v2.icc link.icc
//   collink -qh fogra29_v2.icc tr003_v2.icc link.icc
// Goal: not slower than collink -qm. Reference on this machine, pinned to one core with the other
// cores busy (load about 16), release build: collink -qm 0.08 s and -qh 0.16-0.24 s; this
// computation 0.63-0.69 s CPU at either size (0.75-0.81 s before the LUT nodes were read without
// a copy each). Most of it is the link engine's inversion at the table nodes (about 57 %: the
// searches, the start model's fit, refining the start table) and sampling both ends (about 33 %).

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
    ->Iterations(1);
} // namespace

#include "VhColors.h"
#include "VhDeviceLinkTrafo.h"
#include "VhFileSpec.h"
#include "VhObjectPtr.h"
#include "VhVector.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

// The keep-separation device link from colprof's FOGRA29 to its TR003 profile, relative
// colorimetric: its build, and its sampling at the 17^4 nodes of a device-link table on one thread
// and on all cores (each worker a copy of the link, built for itself, as the chain carries
// per-colour state into its inverse). The peer is ArgyllCMS on the same profiles:
//   collink -qm -ir fogra29_v2.icc tr003_v2.icc link.icc
// (time and peak memory with /usr/bin/time -v). Reference on this machine under load (six
// builders on eight cores): collink -qm 0.37 s and 7 MB; this benchmark's build 0.47 s, 17^4 nodes
// 20.7 s on one thread, 17.0 s with eight workers, 21 MB for the whole run.

namespace
{
constexpr int32_t kDeviceLinkBenchNodes = 17;

VhObjectPtr<VhDeviceLinkTrafo> MakeDeviceLinkBenchLink()
{
    VhObjectPtr<VhDeviceLinkTrafo> link(new VhDeviceLinkTrafo(), true);
    link->SetLinkType(1);
    link->SetRenderingIntents(1, 1, 0.0);
    link->SetSourceFile(VhFileSpec(VhString(VH_LUT_PROFILES_DIR "/fogra29_v2.icc")));
    link->SetDestinationFile(VhFileSpec(VhString(VH_LUT_PROFILES_DIR "/tr003_v2.icc")));
    link->SetQuality(0, 0, 0);
    return link;
}

VhVector DeviceLinkBenchNode(int32_t index)
{
    double v[4];
    for (double& x : v)
    {
        x = 100.0 * (index % kDeviceLinkBenchNodes) / (kDeviceLinkBenchNodes - 1.0);
        index /= kDeviceLinkBenchNodes;
    }
    return VhVector(4, VhColorTypeCMYK, v[0], v[1], v[2], v[3]);
}

// Nodes first to last-1 through the link; the sum keeps the work from being optimised away.
double SampleDeviceLinkNodes(VhDeviceLinkTrafo& link, int32_t first, int32_t last)
{
    double sum = 0.0;
    for (int32_t i = first; i < last; ++i)
        sum += link.Apply(DeviceLinkBenchNode(i)).Sum();
    return sum;
}

int32_t DeviceLinkBenchNodeCount()
{
    return kDeviceLinkBenchNodes * kDeviceLinkBenchNodes * kDeviceLinkBenchNodes *
           kDeviceLinkBenchNodes;
}

void BM_DeviceLinkBuildKeepSeparation(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto link = MakeDeviceLinkBenchLink();
        link->Build(nullptr);
        benchmark::DoNotOptimize(link->GetChain().GetCount());
    }
}
BENCHMARK(BM_DeviceLinkBuildKeepSeparation)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DeviceLinkSampleOneThread(benchmark::State& state)
{
    auto link = MakeDeviceLinkBenchLink();
    link->Build(nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(SampleDeviceLinkNodes(*link, 0, DeviceLinkBenchNodeCount()));
    state.SetItemsProcessed(state.iterations() * DeviceLinkBenchNodeCount());
}
BENCHMARK(BM_DeviceLinkSampleOneThread)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DeviceLinkSampleAllCores(benchmark::State& state)
{
    auto link = MakeDeviceLinkBenchLink();
    link->Build(nullptr);
    const int32_t workers = std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
    // Copies share the built linearizations; each builds a chain and inverse of its own.
    std::vector<VhObjectPtr<VhDeviceLinkTrafo>> copies;
    for (int32_t w = 0; w < workers; ++w)
    {
        copies.emplace_back(new VhDeviceLinkTrafo(), true);
        *copies.back() = *link;
        copies.back()->Build(nullptr);
    }
    const int32_t count = DeviceLinkBenchNodeCount();
    for (auto _ : state)
    {
        std::vector<double> sums(static_cast<size_t>(workers), 0.0);
        std::vector<std::thread> threads;
        for (int32_t w = 0; w < workers; ++w)
            threads.emplace_back(
                [&, w]
                {
                    sums[static_cast<size_t>(w)] = SampleDeviceLinkNodes(
                        *copies[static_cast<size_t>(w)], count * w / workers,
                        count * (w + 1) / workers);
                });
        for (std::thread& t : threads)
            t.join();
        benchmark::DoNotOptimize(sums.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["threads"] = workers;
}
BENCHMARK(BM_DeviceLinkSampleAllCores)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace

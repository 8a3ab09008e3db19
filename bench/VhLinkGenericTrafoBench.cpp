// Building a sampled link from a chain (tone curves, RGB to Lab, a lightness curve) at qualities 0
// and -2, and converting a 4096 x 4096 image through the link beside the bare engine that holds
// the same tables, 8-bit and 16-bit on one thread: the link must add nothing measurable.

#include "VhBenchImages.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhLinkGenericTrafo.h"
#include "VhTrafoList.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kSide = 4096;
constexpr int32_t kPixels = kSide * kSide;

VhTrafoList* MakeChain()
{
    auto* in = new VhColorLinearization(VhColorTypeRGB);
    for (int32_t c = 0; c < 3; ++c)
        in->GetCurve(c).SetCurveCode(1.0 + 0.2 * c);
    auto* out = new VhColorLinearization(VhColorTypeLab);
    out->GetCurve(0).SetCurveCode(1.1);
    return new VhTrafoList(in, new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab), out,
                           nullptr, nullptr, nullptr, true);
}

// One link per quality, built once for the conversion runs.
VhLinkGenericTrafo& Link(int32_t quality)
{
    static std::map<int32_t, std::unique_ptr<VhLinkGenericTrafo>> links;
    std::unique_ptr<VhLinkGenericTrafo>& link = links[quality];
    if (!link)
    {
        VhTrafoList* chain = MakeChain();
        link = std::make_unique<VhLinkGenericTrafo>();
        link->LinkTrafo(chain, quality, nullptr);
        chain->Release();
    }
    return *link;
}

void BM_BuildLink(benchmark::State& state)
{
    const int32_t quality = int32_t(state.range(0));
    for (auto _ : state)
    {
        VhTrafoList* chain = MakeChain();
        VhLinkGenericTrafo link;
        link.LinkTrafo(chain, quality, nullptr);
        chain->Release();
        benchmark::DoNotOptimize(link.GetEngine().GetGrid());
    }
}
BENCHMARK(BM_BuildLink)->Arg(0)->Arg(-2)->Unit(benchmark::kMillisecond);

// range(0): quality; range(1): 1 through the link, 0 through its bare engine.
template <class T> void BM_Convert(benchmark::State& state)
{
    VhLinkGenericTrafo& link = Link(int32_t(state.range(0)));
    const bool throughLink = state.range(1) != 0;
    static const std::vector<T> image = VhMakeGradientImage<T>(kSide);
    std::vector<T> out(image.size());
    const T* src[3] = {image.data(), image.data() + 1, image.data() + 2};
    T* dst[3] = {out.data(), out.data() + 1, out.data() + 2};
    const int32_t steps[3] = {3, 3, 3};
    for (auto _ : state)
    {
        if constexpr (sizeof(T) == 1)
        {
            if (throughLink)
                link.ApplyBuffer8(kPixels, image.data(), out.data(), 0, 0);
            else
                link.GetEngine().Apply8(kPixels, src, dst, steps, steps, nullptr);
        }
        else
        {
            if (throughLink)
                link.ApplyBuffer16(kPixels, image.data(), out.data(), 0, 0);
            else
                link.GetEngine().Apply16(kPixels, src, dst, steps, steps, nullptr);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK_TEMPLATE(BM_Convert, uint8_t)
    ->ArgsProduct({{0, -2}, {0, 1}})
    ->ArgNames({"quality", "link"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Convert, uint16_t)
    ->ArgsProduct({{0, -2}, {0, 1}})
    ->ArgNames({"quality", "link"})
    ->Unit(benchmark::kMillisecond);
} // namespace

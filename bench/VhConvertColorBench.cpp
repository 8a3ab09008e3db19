#include "VhColorTrafo.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int32_t ColorCount = 1000000;

// A million colours spread over the gamut, the same every run.
std::vector<VhVector> MakeColors(VhColorType type, double scale0, double offset1, double scale1,
                                 double offset2, double scale2)
{
    std::vector<VhVector> colors;
    colors.reserve(ColorCount);
    uint32_t seed = 12345;
    auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    for (int32_t i = 0; i < ColorCount; ++i)
        colors.emplace_back(3, type, next() * scale0, offset1 + next() * scale1,
                            offset2 + next() * scale2);
    return colors;
}

void ConvertAll(benchmark::State& state, const std::vector<VhVector>& colors, VhColorType type)
{
    VhVector out;
    for (auto _ : state)
    {
        for (const VhVector& color : colors)
        {
            VhConvertColor(out, type, color);
            benchmark::DoNotOptimize(out.GetData());
        }
    }
    state.SetItemsProcessed(state.iterations() * ColorCount);
}

void BM_LabToCMYK(benchmark::State& state)
{
    static const std::vector<VhVector> colors =
        MakeColors(VhColorTypeLab, 100.0, -100.0, 200.0, -100.0, 200.0);
    ConvertAll(state, colors, VhColorTypeCMYK);
}
BENCHMARK(BM_LabToCMYK)->Unit(benchmark::kMillisecond);

void BM_RGBToLab(benchmark::State& state)
{
    static const std::vector<VhVector> colors =
        MakeColors(VhColorTypeRGB, 255.0, 0.0, 255.0, 0.0, 255.0);
    ConvertAll(state, colors, VhColorTypeLab);
}
BENCHMARK(BM_RGBToLab)->Unit(benchmark::kMillisecond);
} // namespace

#include "VhCIETrafo.h"
#include "VhRandom.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int32_t ColorCount = 1000000;

// A million XYZ colours inside the D50 range, one per column, the same every run.
const VhMatrix& XYZColors()
{
    static const VhMatrix colors = []
    {
        VhRandom random;
        random.Seed(7);
        VhMatrix m(3, ColorCount, VhColorTypeXYZ);
        for (int32_t j = 0; j < ColorCount; ++j)
        {
            m(0, j) = random.Uniform(1.0, 96.0);
            m(1, j) = random.Uniform(1.0, 100.0);
            m(2, j) = random.Uniform(1.0, 82.0);
        }
        return m;
    }();
    return colors;
}

const VhMatrix& ConvertedColors(VhColorType type)
{
    static VhCIETrafo trafo;
    static VhMatrix lab;
    static VhMatrix jch;
    VhMatrix& target = type == VhColorTypeLab ? lab : jch;
    if (target.GetCols() == 0) trafo.ConvertColorMatrix(target, type, XYZColors());
    return target;
}

void Convert(benchmark::State& state, VhColorType type, const VhMatrix& in)
{
    VhCIETrafo trafo;
    VhMatrix out;
    for (auto _ : state)
    {
        trafo.ConvertColorMatrix(out, type, in);
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetItemsProcessed(state.iterations() * in.GetCols());
}

void XYZToLab(benchmark::State& state)
{
    Convert(state, VhColorTypeLab, XYZColors());
}
BENCHMARK(XYZToLab)->Unit(benchmark::kMillisecond);

void LabToXYZ(benchmark::State& state)
{
    Convert(state, VhColorTypeXYZ, ConvertedColors(VhColorTypeLab));
}
BENCHMARK(LabToXYZ)->Unit(benchmark::kMillisecond);

void XYZToCIECAM02(benchmark::State& state)
{
    Convert(state, VhColorTypeJCh, XYZColors());
}
BENCHMARK(XYZToCIECAM02)->Unit(benchmark::kMillisecond);

void CIECAM02ToXYZ(benchmark::State& state)
{
    Convert(state, VhColorTypeXYZ, ConvertedColors(VhColorTypeJCh));
}
BENCHMARK(CIECAM02ToXYZ)->Unit(benchmark::kMillisecond);
} // namespace

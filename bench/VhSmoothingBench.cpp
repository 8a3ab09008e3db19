// Smoothing of published characterization data against its device values: the leave-one-out
// prediction (method 1, quadratic in the patch count) and the residual smoothing against a printer
// model (method 2), on FOGRA29L (1485 patches) and TR003 (1617). Goal: under 10 s each.
#include "VhColorChart.h"
#include "VhColors.h"
#include "VhFileSpec.h"
#include "VhSmoothing.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
struct Chart
{
    VhMatrix device;
    VhMatrix lab;
};

Chart ReadChart(const char* path)
{
    const VhColorChart chart((VhFileSpec(VhString(path))));
    Chart out;
    for (int32_t i = 0; i < chart.GetBlockCount(); ++i)
    {
        const VhMatrix block = chart.GetBlock(i);
        if (block.GetType() == VhColorTypeCMYK) out.device = block;
        if (block.GetType() == VhColorTypeLab) out.lab = block;
    }
    return out;
}

void Smooth(benchmark::State& state, const char* path, int32_t method)
{
    const Chart chart = ReadChart(path);
    if (chart.device.GetCols() == 0 || chart.device.GetCols() != chart.lab.GetCols())
    {
        state.SkipWithError("no CMYK and Lab data");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(VhSmoothing(method).Smooth(chart.lab, chart.device, nullptr));
    state.counters["patches"] = chart.device.GetCols();
}

void Fogra29LeaveOneOut(benchmark::State& state)
{
    Smooth(state, "/usr/share/color/icc/FOGRA29L.ti3", 1);
}
void Tr003LeaveOneOut(benchmark::State& state)
{
    Smooth(state, "/usr/share/color/icc/TR003.ti3", 1);
}
void Fogra29Residuals(benchmark::State& state)
{
    Smooth(state, "/usr/share/color/icc/FOGRA29L.ti3", 2);
}
void Tr003Residuals(benchmark::State& state)
{
    Smooth(state, "/usr/share/color/icc/TR003.ti3", 2);
}
} // namespace

BENCHMARK(Fogra29LeaveOneOut)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Tr003LeaveOneOut)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Fogra29Residuals)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Tr003Residuals)->Unit(benchmark::kMillisecond)->Iterations(3);

/*
 * Measures building the predefined charts, as a whole set and one by one, next to an external
 * generator run through the shell. The whole-set case adds up chart columns to report patches per
 * second, while the single case takes its chart id from the benchmark's argument range. The
 * external case works in a temporary folder, which it removes after the loop.
 */
#include "VhPredefinedColorCharts.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// All predefined charts built in turn (goal: under 0.1 s), each chart alone, and beside them
// ArgyllCMS targen writing a random CMYK chart of the IT8.7/4 size (process start included).
namespace
{
void BM_AllPredefinedCharts(benchmark::State& state)
{
    int64_t patches = 0;
    for (auto _ : state)
        for (int32_t id = VhFirstPredefinedChart; id <= VhLastPredefinedChart; ++id)
        {
            VhMatrix chart;
            int32_t rowLength = 0;
            VhMakePredefinedChart(chart, id, &rowLength);
            patches += chart.GetCols();
            benchmark::DoNotOptimize(chart.GetData());
        }
    state.counters["patches"] = benchmark::Counter(double(patches), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AllPredefinedCharts)->Unit(benchmark::kMillisecond);

void BM_PredefinedChart(benchmark::State& state)
{
    const int32_t id = int32_t(state.range(0));
    state.SetLabel(VhPredefinedChartName(id));
    for (auto _ : state)
    {
        VhMatrix chart;
        VhMakePredefinedChart(chart, id);
        benchmark::DoNotOptimize(chart.GetData());
    }
}
BENCHMARK(BM_PredefinedChart)
    ->DenseRange(VhFirstPredefinedChart, VhLastPredefinedChart)
    ->Unit(benchmark::kMicrosecond);

void BM_ArgyllTargenRandomCMYK1617(benchmark::State& state)
{
    // The process id in the name keeps benchmark processes running at the same time out of each
    // other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vhpredefinedbench" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string command =
        "cd '" + folder.string() + "' && targen -v0 -d4 -r -f1617 chart >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
        {
            // Leaving by break rather than return still reaches the removal of the folder.
            state.SkipWithError("targen did not run");
            break;
        }
    std::filesystem::remove_all(folder);
}
// Wall time is used because the work happens in a child process, whose CPU time is not counted as
// this process's own.
BENCHMARK(BM_ArgyllTargenRandomCMYK1617)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

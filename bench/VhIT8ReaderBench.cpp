/*
 * Times the parsing of CGATS measurement text by VhColorChart and, on the same bytes, by
 * LittleCMS. One pair of benchmarks takes generated charts of growing size and fits how the time
 * grows; the other takes two chart files installed on the system. The text is generated or loaded
 * before the loop, so only parsing and the life of the parsed object are timed.
 */
#include "VhColorChart.h"
#include "VhString.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
// A measurement file as instruments write it: sample ids, CMYK and Lab, n sets.
std::string ChartText(int n)
{
    // The field count must match both the eight names and the eight values of each row below, and
    // the set count must match the rows written.
    std::string text = "CGATS.17\nORIGINATOR \"bench\"\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
                       "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
                       "END_DATA_FORMAT\nNUMBER_OF_SETS " +
                       std::to_string(n) + "\nBEGIN_DATA\n";
    // Cyan cycles through 0 to 100 and black through 0 to 96, so a pair comes back only after 101
    // * 97 = 9797 rows. For i = 100 the row starts with id 101, cyan 100, and its black is 3.
    for (int i = 0; i < n; ++i)
        text += std::to_string(i + 1) + " " + std::to_string(i % 101) + " 20 40 " +
                std::to_string(i % 97) + " 50.25 -3.5 12.75\n";
    return text + "END_DATA\n";
}

// What opening a measurement file does: one walk through the text fills every type's block and
// the keywords with their sample ids.
void ChartReadText(benchmark::State& state)
{
    const VhString text(ChartText(int(state.range(0))).c_str());
    for (auto _ : state)
    {
        VhColorChart chart;
        chart.ReadText(text, 0);
        benchmark::DoNotOptimize(chart.GetBlockCount());
    }
    // The number of sets is the N against which Complexity() fits the times of the four sizes.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ChartReadText)
    ->Arg(4000)
    ->Arg(5000)
    ->Arg(16000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The peer: LittleCMS parsing the same text once.
void LcmsLoadIT8(benchmark::State& state)
{
    const std::string text = ChartText(int(state.range(0)));
    for (auto _ : state)
    {
        cmsHANDLE it8 = cmsIT8LoadFromMem(nullptr, text.data(), cmsUInt32Number(text.size()));
        benchmark::DoNotOptimize(it8);
        // Freeing belongs to the iteration, as the chart's destructor does in the benchmark above.
        cmsIT8Free(it8);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(LcmsLoadIT8)
    ->Arg(4000)
    ->Arg(5000)
    ->Arg(16000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
// Published characterization data and a ColorChecker description, where the system has them.
const char* const kChartFiles[] = {"/usr/share/color/icc/FOGRA29L.ti3",
                                   "/usr/share/color/argyll/ref/ColorChecker.ti2"};

// A file that cannot be opened yields an empty string, just as an empty file does; both callers
// take that as missing and skip.
std::string FileText(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void ChartReadFileText(benchmark::State& state)
{
    const char* path = kChartFiles[state.range(0)];
    const std::string bytes = FileText(path);
    if (bytes.empty())
    {
        state.SkipWithError("chart file missing");
        return;
    }
    // The argument is only an index into kChartFiles, so the label puts the path into the report.
    state.SetLabel(path);
    const VhString text(bytes.c_str());
    for (auto _ : state)
    {
        VhColorChart chart;
        chart.ReadText(text, 0);
        benchmark::DoNotOptimize(chart.GetBlockCount());
    }
}
BENCHMARK(ChartReadFileText)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void LcmsLoadIT8File(benchmark::State& state)
{
    const char* path = kChartFiles[state.range(0)];
    const std::string text = FileText(path);
    if (text.empty())
    {
        state.SkipWithError("chart file missing");
        return;
    }
    state.SetLabel(path);
    for (auto _ : state)
    {
        cmsHANDLE it8 = cmsIT8LoadFromMem(nullptr, text.data(), cmsUInt32Number(text.size()));
        benchmark::DoNotOptimize(it8);
        cmsIT8Free(it8);
    }
}
// The range must cover the indices of kChartFiles, here 0 and 1, and equal that of
// ChartReadFileText to keep the pairs complete.
BENCHMARK(LcmsLoadIT8File)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
} // namespace

/*
 * Times colour difference metrics over one fixed set of Lab pairs, the engine's VhColorDifference
 * beside the LittleCMS functions. Each metric has a row for the engine, one for LittleCMS and one
 * that hands both passes to VhBenchAlternate. All of these go through SumDifferences and SumLcms,
 * which walk the same pairs and return a sum so that the work can't be dropped. The last benchmark
 * stands apart and times VhRealColorTrafo over a regular Lab grid.
 */
#include "VhBenchAlternate.h"
#include "VhColorDifference.h"
#include "VhRandom.h"
#include "VhRealColorTrafo.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <vector>

namespace
{
// Also the number of items per iteration, so the reported rate is in pairs per second.
constexpr int32_t PairCount = 1000000;

// Parallel lists: the colours at the same index form one pair.
struct Pairs
{
    std::vector<cmsCIELab> lcmsFirst;
    std::vector<cmsCIELab> lcmsSecond;
};

// A million Lab pairs over the usual range, the same every run, as LittleCMS structures.
const Pairs& LabPairs()
{
    // A function-local static, filled on the first call only. At 24 bytes a colour the two lists
    // take about 48 MB.
    static const Pairs pairs = []
    {
        VhRandom random;
        random.Seed(2000);
        Pairs p;
        for (int32_t i = 0; i < PairCount; ++i)
        {
            // Values in braces are evaluated from left to right, so the draws come in the fixed
            // order L, a, b. Plain function arguments would leave that order to the compiler and
            // the pairs could change with it.
            const cmsCIELab a = {random.Uniform(0.0, 100.0), random.Uniform(-128.0, 128.0),
                                 random.Uniform(-128.0, 128.0)};
            const cmsCIELab b = {random.Uniform(0.0, 100.0), random.Uniform(-128.0, 128.0),
                                 random.Uniform(-128.0, 128.0)};
            p.lcmsFirst.push_back(a);
            p.lcmsSecond.push_back(b);
        }
        return p;
    }();
    return pairs;
}

// Both libraries read the same compact pairs of three doubles; ours fills one reused vector per
// side from them, so the rows compare the metrics rather than the memory layout. Out of line, so
// that the rows that repeat a pass and those that alternate it run the same code.
__attribute__((noinline)) double SumDifferences(VhColorDifference& difference)
{
    const Pairs& pairs = LabPairs();
    // Made once per pass and overwritten for each pair, so the loop builds no vector per pair.
    // Copying the six doubles is part of the measured time.
    VhVector first(3, VhColorTypeLab, 0.0, 0.0);
    VhVector second(3, VhColorTypeLab, 0.0, 0.0);
    double sum = 0.0;
    for (int32_t i = 0; i < PairCount; ++i)
    {
        const cmsCIELab& a = pairs.lcmsFirst[size_t(i)];
        const cmsCIELab& b = pairs.lcmsSecond[size_t(i)];
        first[0] = a.L;
        first[1] = a.a;
        first[2] = a.b;
        second[0] = b.L;
        second[1] = b.a;
        second[2] = b.b;
        sum += difference.Difference(first, second);
    }
    // The caller passes the sum to DoNotOptimize, which obliges the compiler to compute each
    // difference.
    return sum;
}

// The LittleCMS counterpart of SumDifferences. The wrappers below share one signature, so F is the
// same function pointer type for all of them and they run through the same instantiation.
template <class F> __attribute__((noinline)) double SumLcms(F metric)
{
    const Pairs& pairs = LabPairs();
    double sum = 0.0;
    for (int32_t i = 0; i < PairCount; ++i)
        sum += metric(&pairs.lcmsFirst[size_t(i)], &pairs.lcmsSecond[size_t(i)]);
    return sum;
}

// Every row makes the pairs before its clock runs.
void Difference(benchmark::State& state, int32_t type)
{
    LabPairs();
    // One object serves all iterations, so its construction stays out of the timing.
    VhColorDifference difference(type);
    for (auto _ : state)
        benchmark::DoNotOptimize(SumDifferences(difference));
    state.SetItemsProcessed(state.iterations() * PairCount);
}

template <class F> void Lcms(benchmark::State& state, F metric)
{
    LabPairs();
    for (auto _ : state)
        benchmark::DoNotOptimize(SumLcms(metric));
    state.SetItemsProcessed(state.iterations() * PairCount);
}

// The passes are the same functions the separate rows call, the engine's first. The pairs are made
// beforehand so that the first pass doesn't pay for them.
template <class F> void Alternating(benchmark::State& state, int32_t type, F metric)
{
    LabPairs();
    VhColorDifference difference(type);
    VhBenchAlternate(
        state, [&] { benchmark::DoNotOptimize(SumDifferences(difference)); },
        [&] { benchmark::DoNotOptimize(SumLcms(metric)); });
}

// A wrapper of its own although cmsDeltaE already takes two arguments, so that each metric is
// reached through the same kind of call.
double LcmsE76(const cmsCIELab* a, const cmsCIELab* b)
{
    return cmsDeltaE(a, b);
}

// Fixes the three weights at 1, because SumLcms passes only the two colours.
double LcmsE2000(const cmsCIELab* a, const cmsCIELab* b)
{
    return cmsCIE2000DeltaE(a, b, 1.0, 1.0, 1.0);
}

// Fixes the lightness and chroma weights at 1 to 1, to stand beside CMC11.
double LcmsCMC(const cmsCIELab* a, const cmsCIELab* b)
{
    return cmsCMCdeltaE(a, b, 1.0, 1.0);
}

void DeltaE76(benchmark::State& state)
{
    Difference(state, VhColorDifference::E76);
}
BENCHMARK(DeltaE76)->Unit(benchmark::kMillisecond);

void LcmsDeltaE(benchmark::State& state)
{
    Lcms(state, LcmsE76);
}
BENCHMARK(LcmsDeltaE)->Unit(benchmark::kMillisecond);

void AlternatingDeltaE76(benchmark::State& state)
{
    Alternating(state, VhColorDifference::E76, LcmsE76);
}
BENCHMARK(AlternatingDeltaE76)->Unit(benchmark::kMillisecond);

void DeltaE2000(benchmark::State& state)
{
    Difference(state, VhColorDifference::E2000);
}
BENCHMARK(DeltaE2000)->Unit(benchmark::kMillisecond);

void LcmsCIE2000DeltaE(benchmark::State& state)
{
    Lcms(state, LcmsE2000);
}
BENCHMARK(LcmsCIE2000DeltaE)->Unit(benchmark::kMillisecond);

void AlternatingDeltaE2000(benchmark::State& state)
{
    Alternating(state, VhColorDifference::E2000, LcmsE2000);
}
BENCHMARK(AlternatingDeltaE2000)->Unit(benchmark::kMillisecond);

void DeltaCMC(benchmark::State& state)
{
    Difference(state, VhColorDifference::CMC11);
}
BENCHMARK(DeltaCMC)->Unit(benchmark::kMillisecond);

void LcmsCMCdeltaE(benchmark::State& state)
{
    Lcms(state, LcmsCMC);
}
BENCHMARK(LcmsCMCdeltaE)->Unit(benchmark::kMillisecond);

void AlternatingDeltaCMC(benchmark::State& state)
{
    Alternating(state, VhColorDifference::CMC11, LcmsCMC);
}
BENCHMARK(AlternatingDeltaCMC)->Unit(benchmark::kMillisecond);

// Every colour of a 33-step Lab grid made real.
void RealColorGrid(benchmark::State& state)
{
    // 33 steps an axis give 35937 colours. Lightness advances by 3.125 and a and b by 8, so index
    // 16 falls exactly on a = 0 and index 32 on 128.
    constexpr int32_t Steps = 33;
    std::vector<VhVector> grid;
    for (int32_t i = 0; i < Steps; ++i)
        for (int32_t j = 0; j < Steps; ++j)
            for (int32_t k = 0; k < Steps; ++k)
                grid.emplace_back(3, VhColorTypeLab, 100.0 * i / (Steps - 1),
                                  -128.0 + 256.0 * j / (Steps - 1),
                                  -128.0 + 256.0 * k / (Steps - 1));
    VhRealColorTrafo real;
    for (auto _ : state)
    {
        // Adding up one component of each result keeps every Apply call alive.
        double sum = 0.0;
        for (const VhVector& lab : grid)
            sum += real.Apply(lab)[0];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(grid.size()));
}
BENCHMARK(RealColorGrid)->Unit(benchmark::kMillisecond);
} // namespace

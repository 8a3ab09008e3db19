#include "VhSplitRun.h"
#include "VhThread.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Short divided jobs one after the other, as a fit's passes hand them out: each piece is a few
// microseconds of arithmetic, so the time per job is mostly how fast the workers join and leave.
void BM_ShortJobs(benchmark::State& state)
{
    const int32_t pieces = int32_t(state.range(0));
    const int32_t threads = VhProcessorCount();
    std::vector<double> sums(size_t(pieces), 0.0);
    for (auto _ : state)
    {
        VhRunPieces(
            pieces, threads,
            [&](int32_t piece, int32_t)
            {
                double sum = 0.0;
                for (int32_t i = 1; i <= 2000; ++i)
                    sum += std::sqrt(double(i + piece));
                sums[size_t(piece)] = sum;
            },
            VhPiecesFinished());
        benchmark::DoNotOptimize(sums.data());
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_ShortJobs)->Arg(8)->Arg(64)->UseRealTime();
} // namespace

/*
 * Times a minimiser on a search whose exact answer is known. Each pass draws a random device
 * triple, runs it through a fixed linear map to get the target, and starts the search at 0.5 in
 * each coordinate. The error function applies the same map, so its residual vanishes where the
 * point equals the drawn triple. It also counts its own calls, and that count feeds both counters
 * reported after the loop.
 */
#include "VhMinimize.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// Shaped like an inverse search: three device values whose colour should meet a target; the
// colour model is a fixed linear map, so the error function itself costs next to nothing.
class VhInverseLikeError : public VhErrorFunc
{
public:
    double Error(VhVector& residual, VhVector& point) override
    {
        ++evaluations;
        const double c = point[0], m = point[1], y = point[2];
        // Reassigned only when the size is not 3, so a caller that passes the same vector again
        // has it overwritten in place.
        if (residual.GetSize() != 3) residual = VhVector(3);
        residual[0] = 100 - 30 * c - 45 * m - 10 * y - target[0];
        residual[1] = -40 * c + 70 * m - 5 * y - target[1];
        residual[2] = -30 * c - 20 * m + 80 * y - target[2];
        return residual.SumOfSquares();
    }
    VhVector target = VhVector(3);
    int64_t evaluations = 0;
};

void BM_MinimizeHookePlusInverseSearch(benchmark::State& state)
{
    // The fixed seed makes each call of this function draw the same sequence of colours.
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(0, 1);
    VhMinimizeHookePlus minimiser;
    minimiser.SetStartStep(0.1);
    minimiser.SetMinStep(1e-4);
    minimiser.SetTargetError(1e-4);
    VhInverseLikeError f;
    int64_t searches = 0;
    for (auto _ : state)
    {
        VhVector device(3, 0, u(rng), u(rng), u(rng));
        f.target = VhVector(3, 0, 100 - 30 * device[0] - 45 * device[1] - 10 * device[2],
                            -40 * device[0] + 70 * device[1] - 5 * device[2],
                            -30 * device[0] - 20 * device[1] + 80 * device[2]);
        VhVector start(3, 0, 0.5, 0.5, 0.5);
        benchmark::DoNotOptimize(minimiser.Minimize(&f, start));
        ++searches;
    }
    state.counters["evaluations_per_search"] =
        benchmark::Counter(double(f.evaluations) / double(searches));
    // Rate and invert together turn the count into elapsed time divided by evaluations.
    state.counters["time_per_evaluation"] = benchmark::Counter(
        double(f.evaluations), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_MinimizeHookePlusInverseSearch);

#include "VhKDVectorTree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
// A smooth stand-in printer model: device values 0..1 to a Lab-like colour.
VhVector ModelColor(const double* device, int32_t channels)
{
    const double c = device[0], m = device[1], y = device[2];
    const double k = channels > 3 ? device[3] : 0.0;
    const double light = (1 - 0.8 * c) * (1 - 0.85 * m) * (1 - 0.15 * y) * (1 - 0.9 * k);
    return VhVector(3, 0, 100 * std::cbrt(light), 60 * (m - 0.6 * c) * (1 - k),
                    70 * (y - 0.5 * m - 0.3 * c) * (1 - k));
}

// The colours of a model grid in grid order (last channel fastest).
VhMatrix GridColors(int32_t channels, int32_t size)
{
    int32_t count = 1;
    for (int32_t i = 0; i < channels; ++i)
        count *= size;
    VhMatrix colors(3, count);
    double device[4] = {};
    for (int32_t index = 0; index < count; ++index)
    {
        for (int32_t ch = channels - 1, rest = index; ch >= 0; --ch, rest /= size)
            device[ch] = (rest % size) / double(size - 1);
        colors.SetColumn(index, ModelColor(device, channels));
    }
    return colors;
}

// Colours of random device values, as an inverse search asks for them.
std::vector<VhVector> Queries(int32_t channels)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<VhVector> queries;
    double device[4];
    for (int i = 0; i < 1024; ++i)
    {
        for (double& d : device)
            d = u(rng);
        queries.push_back(ModelColor(device, channels));
    }
    return queries;
}

int32_t Channels(int64_t which)
{
    return which == 0 ? 4 : 3;
}

// Grid order makes the first axis nearly sorted and the tree built in column order deep; the
// columns in a fixed random order give that tree its expected shape. The nearest search should
// cost the same in both.
VhMatrix ModelFor(int64_t which, bool shuffled)
{
    const VhMatrix grid = which == 0 ? GridColors(4, 9) : GridColors(3, 17);
    if (!shuffled) return grid;
    std::vector<int32_t> order(grid.GetCols());
    for (int32_t i = 0; i < grid.GetCols(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    VhMatrix out(3, grid.GetCols());
    for (int32_t i = 0; i < grid.GetCols(); ++i)
        out.SetColumn(i, grid.GetColumn(order[i]));
    return out;
}

const char* Label(int64_t which, bool shuffled)
{
    if (which == 0) return shuffled ? "CMYK 9^4 = 6561, shuffled" : "CMYK 9^4 = 6561, grid order";
    return shuffled ? "CMY 17^3 = 4913, shuffled" : "CMY 17^3 = 4913, grid order";
}

void BM_TreeFindNearest(benchmark::State& state)
{
    const bool shuffled = state.range(1) != 0;
    const VhMatrix colors = ModelFor(state.range(0), shuffled);
    VhKDVectorTree tree;
    tree.Build(colors);
    const std::vector<VhVector> queries = Queries(Channels(state.range(0)));
    size_t i = 0;
    int64_t visits = 0;
    for (auto _ : state)
    {
        tree.FindNearest(queries[i++ % queries.size()]);
        int32_t count, visited, found;
        double distance;
        tree.GetSearchResult(count, visited, found, distance);
        visits += visited;
        benchmark::DoNotOptimize(found);
    }
    state.counters["visited"] = benchmark::Counter(double(visits) / double(i));
    state.SetLabel(Label(state.range(0), shuffled));
}

// A finder builds its tree once per device model, before the searches.
void BM_TreeBuild(benchmark::State& state)
{
    const bool shuffled = state.range(1) != 0;
    const VhMatrix colors = ModelFor(state.range(0), shuffled);
    VhKDVectorTree tree;
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.Build(colors));
    state.SetLabel(Label(state.range(0), shuffled));
}

void BM_LinearScanNearest(benchmark::State& state)
{
    const VhMatrix colors = ModelFor(state.range(0), false);
    const std::vector<VhVector> queries = Queries(Channels(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
    {
        const VhVector& q = queries[i++ % queries.size()];
        double best = std::numeric_limits<double>::max();
        int32_t found = -1;
        for (int32_t c = 0; c < colors.GetCols(); ++c)
        {
            double d = 0;
            for (int32_t r = 0; r < 3; ++r)
            {
                const double v = colors(r, c) - q[r];
                d += v * v;
            }
            if (d < best)
            {
                best = d;
                found = c;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(Label(state.range(0), false));
}
} // namespace

BENCHMARK(BM_TreeFindNearest)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
BENCHMARK(BM_LinearScanNearest)->Arg(0)->Arg(1);
BENCHMARK(BM_TreeBuild)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

/*
 * Times dense matrix products, inversion, singular value decomposition and pseudo-inverse. The
 * inputs come from RandomMatrix with fixed seeds and are built before the timed loop, so their
 * generation isn't measured. Benchmark arguments set the dimensions, except in the matrix-vector
 * case, which stays at 3 x 3.
 */
#include "VhMatrix.h"
#include "VhRandom.h"

#include <benchmark/benchmark.h>

namespace
{
// A random matrix with a strong diagonal, so that every size is well conditioned.
VhMatrix RandomMatrix(int32_t rows, int32_t cols, int32_t seed)
{
    VhRandom random;
    random.Seed(seed);
    VhMatrix m(rows, cols);
    // In a 3 x 3 matrix the diagonal lies between 3 and 5 while the other two entries of a row add
    // up to at most 2 in magnitude, so it can be inverted. In a 625 x 35 matrix only the first 35
    // rows get the added 4.
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            m(r, c) = random.Uniform(-1.0, 1.0) + (r == c ? 4.0 : 0.0);
    return m;
}

void MultiplyMatrices(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const VhMatrix a = RandomMatrix(n, n, 1);
    const VhMatrix b = RandomMatrix(n, n, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(VhMultiplyMatrices(a, b));
}
BENCHMARK(MultiplyMatrices)->Arg(3)->Arg(4)->Arg(50)->Arg(200);

void MultiplyMatrixVector(benchmark::State& state)
{
    const VhMatrix m = RandomMatrix(3, 3, 3);
    const VhVector v(3, 0, 0.2, 0.5, 0.7);
    for (auto _ : state)
        benchmark::DoNotOptimize(VhMultiplyMatrixVector(m, v));
}
BENCHMARK(MultiplyMatrixVector);

void Invert(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const VhMatrix m = RandomMatrix(n, n, 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(VhInvertMatrix(m));
}
BENCHMARK(Invert)->Arg(3)->Arg(4)->Arg(50);

void SingularValueDecomposition(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const VhMatrix m = RandomMatrix(n, n, 5);
    // The result matrices live outside the loop, so the same objects are handed to each iteration.
    VhMatrix u;
    VhMatrix w;
    VhMatrix v;
    for (auto _ : state)
    {
        m.SVD(u, w, v, nullptr);
        benchmark::DoNotOptimize(w.GetData());
    }
}
BENCHMARK(SingularValueDecomposition)->Arg(50);

// 625 x 35: the least-squares fit of a colour model's polynomial to a chart.
void PseudoInverse(benchmark::State& state)
{
    // The first argument gives the rows and the second the columns; both registered shapes are
    // tall.
    const VhMatrix m =
        RandomMatrix(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)), 6);
    VhMatrix out;
    for (auto _ : state)
    {
        m.PseudoInverse(out, 1e-6, nullptr);
        benchmark::DoNotOptimize(out.GetData());
    }
}
BENCHMARK(PseudoInverse)->Args({100, 10})->Args({625, 35});
} // namespace

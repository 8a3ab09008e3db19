// One million CMYK colours through a CMYK to CMYK colour exception, once with the purified target
// and once in the filter mode, each with the usual flags of a device link. The link's result is
// made up front (a mild change of every colour), so the figures are the exception's own cost:
// the cost of sampling one link, which applies its exceptions once per grid point. The bare
// pass-through (flags 0) is the copy the exception makes in any case.

#include "VhColorException.h"
#include "VhColors.h"
#include "VhObjectPtr.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

namespace
{
constexpr int32_t kColors = 1000000;

// Sources on a coarse grid with every fourth colour a single or double ink or a black-only tint,
// so that every rule has colours to act on.
const VhMatrix& Sources()
{
    static const VhMatrix sources = []
    {
        VhMatrix made(4, kColors, VhColorTypeCMYK);
        uint32_t state = 12345;
        for (int32_t j = 0; j < kColors; ++j)
        {
            double values[4];
            for (double& v : values)
            {
                state = state * 1664525u + 1013904223u;
                v = double(state >> 8) / double(1u << 24) * 100.0;
            }
            if (j % 4 == 1)
                values[1] = values[2] = values[3] = 0.0;
            else if (j % 4 == 2)
                values[0] = values[1] = values[2] = 0.0;
            else if (j % 4 == 3)
                values[2] = values[3] = 0.0;
            for (int32_t c = 0; c < 4; ++c)
                made(c, j) = values[c];
        }
        return made;
    }();
    return sources;
}

const VhMatrix& LinkResults()
{
    static const VhMatrix results = []
    {
        VhMatrix made = Sources();
        made.Unshare();
        for (int32_t j = 0; j < kColors; ++j)
        {
            const double grey = 0.1 * std::min({made(0, j), made(1, j), made(2, j)});
            for (int32_t c = 0; c < 3; ++c)
                made(c, j) = 0.95 * made(c, j) + 1.5 - grey;
            made(3, j) = std::min(100.0, made(3, j) + grey);
        }
        return made;
    }();
    return results;
}

void Run(benchmark::State& state, uint32_t flags)
{
    VhObjectPtr<VhColorException> exception(new VhColorException(VhColorTypeCMYK, VhColorTypeCMYK),
                                            true);
    exception->SetFlags(flags);
    exception->SetTolerance(0.05);
    exception->SetInkLimit(VhVector(4, VhColorTypeCMYK, 100.0, 100.0, 100.0, 100.0), 320.0);
    const VhMatrix& sources = Sources();
    const VhMatrix& results = LinkResults();
    VhMatrix out;
    for (auto _ : state)
    {
        exception->ApplyExceptionMatrix(out, sources, results);
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kColors);
}

using Ex = VhColorException;
constexpr uint32_t kLinkFlags = Ex::PureBlack | Ex::IgnoreGray | Ex::PurePrimaries |
                                Ex::PureSecondaries | Ex::FullCMY | Ex::PureWhite | Ex::Duplex |
                                Ex::ClipToEdge;

void BM_ExceptionBare(benchmark::State& state)
{
    Run(state, 0);
}

void BM_ExceptionPurify(benchmark::State& state)
{
    Run(state, kLinkFlags | Ex::Purify);
}

void BM_ExceptionFilter(benchmark::State& state)
{
    Run(state, kLinkFlags | Ex::FilterExceptions | Ex::MaxCMY | Ex::MaxRGB);
}
} // namespace

BENCHMARK(BM_ExceptionBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExceptionPurify)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExceptionFilter)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 4096 x 4096 8-bit CMYK image through a sampled CMYK link, bare and wrapped in a colour
// replacement with ten entries (points and gradients on every list): the replacement's own cost
// is the difference of the two.

#include "VhColorLinearization.h"
#include "VhColors.h"
#include "VhLinkGenericTrafo.h"
#include "VhReplaceColorTrafo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
constexpr int32_t kSide = 4096;
// 16,777,216 pixels fit an int32_t; the byte counts derived from it are computed as size_t.
constexpr int32_t kPixels = kSide * kSide;

// Built on the first call and kept for the rest of the process, so both benchmarks run through the
// same link object.
VhLinkGenericTrafo& Link()
{
    static VhLinkGenericTrafo* link = []
    {
        auto* curves = new VhColorLinearization(VhColorTypeCMYK);
        // Each channel gets a different curve code, from 0.8 for the first to 1.1 for the fourth.
        for (int32_t c = 0; c < 4; ++c)
            curves->GetCurve(c).SetCurveCode(0.8 + 0.1 * c);
        auto* made = new VhLinkGenericTrafo();
        made->LinkTrafo(curves, 0, nullptr);
        curves->Release();
        return made;
    }();
    return *link;
}

VhVector CMYK(double c, double m, double y, double k)
{
    return VhVector(4, VhColorTypeCMYK, c, m, y, k);
}

// Wraps the very object that Link() returns, so the two timings differ by the wrapper and not by
// the link. The loop adds six points with v = 20, 45 and 70; two more gradients, a point and a
// last gradient make ten entries.
VhReplaceColorTrafo& Replacement()
{
    static VhReplaceColorTrafo* trafo = []
    {
        auto* made = new VhReplaceColorTrafo(&Link(), false);
        for (int32_t i = 0; i < 3; ++i)
        {
            const double v = 20.0 + 25.0 * i;
            made->AddReplacement(CMYK(v, 0, 0, 0), CMYK(0, v, 0, 0), 1, 1.0);
            made->AddReplacement(CMYK(0, 0, v, 10), CMYK(0, 0, v, 0), 2, 1.0);
        }
        made->AddGradientReplacement(CMYK(0, 0, 0, 0), CMYK(0, 0, 0, 100), CMYK(0, 0, 0, 0),
                                     CMYK(60, 50, 50, 100), 1, 0.5);
        made->AddGradientReplacement(CMYK(100, 0, 0, 0), CMYK(100, 100, 0, 0),
                                     CMYK(100, 0, 0, 0), CMYK(100, 80, 0, 0), 2, 0.5);
        made->AddReplacement(CMYK(100, 100, 100, 100), CMYK(70, 60, 60, 100), 4, 2.0);
        made->AddGradientReplacement(CMYK(0, 0, 0, 0), CMYK(0, 100, 100, 0), CMYK(0, 0, 0, 0),
                                     CMYK(0, 100, 90, 0), 4, 0.5);
        return made;
    }();
    return *trafo;
}

// Smooth gradients with a little noise, so that neighbouring pixels mostly differ.
const std::vector<uint8_t>& Image()
{
    // Made once from a fixed seed, so both benchmarks convert identical bytes.
    static const std::vector<uint8_t> image = []
    {
        std::vector<uint8_t> made(size_t(kPixels) * 4);
        uint32_t state = 12345;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                for (int32_t c = 0; c < 4; ++c)
                {
                    // The unsigned arithmetic wraps modulo 2^32, which the generator relies on.
                    // Its top three bits give 0 to 7, hence noise of -4 to 3 below.
                    state = state * 1664525u + 1013904223u;
                    const int32_t base = c == 0 ? x : c == 1 ? y : c == 2 ? (x + y) / 2 : x ^ y;
                    // At x = 2048 the first channel's base is 2048 * 255 / 4096 = 127, so with
                    // noise it lies between 123 and 130. The ends can reach -4 and 257, which is
                    // why the clamp must come before the narrowing to a byte.
                    const int32_t v = (base % kSide) * 255 / kSide + int32_t(state >> 29) - 4;
                    made[(size_t(y) * kSide + x) * 4 + c] = uint8_t(std::clamp(v, 0, 255));
                }
        return made;
    }();
    return image;
}

void Convert(benchmark::State& state, VhTrafo& trafo)
{
    // Fetching the image and allocating the output before the loop keeps both out of the timing.
    const std::vector<uint8_t>& src = Image();
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state)
    {
        trafo.ApplyBuffer8(kPixels, src.data(), dst.data(), 0, 0);
        benchmark::DoNotOptimize(dst.data());
    }
    // Items are pixels, not bytes, so the reported rate is pixels per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}

void BM_BareLink(benchmark::State& state)
{
    Convert(state, Link());
}

void BM_ReplaceAroundLink(benchmark::State& state)
{
    Convert(state, Replacement());
}
} // namespace

BENCHMARK(BM_BareLink)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAroundLink)->Unit(benchmark::kMillisecond);

// A 4096 x 4096 RGB image converted to CMYK, and a CMYK image to CMYK, through the integer link
// engine and, on the same grid data, through a LittleCMS device link, 8-bit and 16-bit, with 17
// and 33 grid points (CMYK also with 11, a grid whose cells are found by division, as a printer
// profile's table of 11 points gives its links). The engine runs pinned to one thread and, for
// large buffers, on all cores.
// The engine interface's link functions (VhLink8Match, VhLink16Match) run the same separation,
// sampled through the interface into a link of the same grid.

#include "AmbriskEngineApi.h"
#include "VhBenchAlternate.h"
#include "VhColors.h"
#include "VhLinkGeneric.h"
#include "VhThread.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <sched.h>

namespace
{
constexpr int32_t kSide = 4096;
constexpr int32_t kPixels = kSide * kSide;

// A plain separation with a gray-component replacement and a dot-gain curve, enough to give the
// grid the curvature of a real link.
void RgbToCmyk(const double* rgb, double* cmyk)
{
    const double c = 1.0 - rgb[0], m = 1.0 - rgb[1], y = 1.0 - rgb[2];
    const double k = std::pow(std::min({c, m, y}), 1.4);
    const double ink[4] = {c - 0.8 * k, m - 0.8 * k, y - 0.8 * k, k};
    for (int i = 0; i < 4; ++i)
    {
        const double v = std::clamp(ink[i], 0.0, 1.0);
        cmyk[i] = v + 0.12 * v * (1.0 - v);
    }
}

// A press-to-press conversion: each ink gains a little and takes some of its neighbours' load.
void CmykToCmyk(const double* in, double* out)
{
    for (int i = 0; i < 4; ++i)
    {
        const double v = 0.9 * in[i] + 0.05 * in[(i + 1) % 4] + 0.05 * in[(i + 3) % 4] * in[i];
        out[i] = std::clamp(v + 0.1 * v * (1.0 - v), 0.0, 1.0);
    }
}

// The grid nodes in node order (first input slowest), sampled at the engine's node coordinates.
std::vector<uint16_t> SampleGrid(int32_t inputs, int32_t points)
{
    std::vector<uint16_t> grid;
    auto coordinate = [&](int32_t d)
    { return d == points - 1 ? 1.0 : double(int64_t(d) * 65536 / (points - 1)) / 65535.0; };
    int32_t nodes = 1;
    for (int32_t i = 0; i < inputs; ++i)
        nodes *= points;
    grid.reserve(size_t(nodes) * 4);
    for (int32_t node = 0; node < nodes; ++node)
    {
        double in[4];
        for (int32_t i = inputs - 1, rest = node; i >= 0; --i, rest /= points)
            in[i] = coordinate(rest % points);
        double out[4];
        if (inputs == 3)
            RgbToCmyk(in, out);
        else
            CmykToCmyk(in, out);
        for (double v : out)
            grid.push_back(uint16_t(std::lround(v * 65535.0)));
    }
    return grid;
}

// Smooth gradients with a few codes of noise, so that neighbouring pixels mostly differ.
template <class T, int Channels> std::vector<T> MakeImage()
{
    std::vector<T> image(size_t(kPixels) * Channels);
    uint32_t state = 12345;
    const double top = sizeof(T) == 1 ? 255.0 : 65535.0;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
        {
            const double base[4] = {double(x) / (kSide - 1), double(y) / (kSide - 1),
                                    0.5 + 0.5 * std::sin((x + y) * 0.002),
                                    0.5 + 0.5 * std::cos((x - y) * 0.003)};
            for (int c = 0; c < Channels; ++c)
            {
                state = state * 1664525u + 1013904223u;
                const double noise = (double(state >> 24) / 255.0 - 0.5) * 4.0 / 255.0;
                image[(size_t(y) * kSide + x) * Channels + c] =
                    T(std::lround(std::clamp(base[c] + noise, 0.0, 1.0) * top));
            }
        }
    return image;
}

template <class T, int Channels> const std::vector<T>& Image()
{
    static const std::vector<T> image = MakeImage<T, Channels>();
    return image;
}

int32_t GridCallback(const uint16_t*, uint16_t* values, void* user)
{
    const uint16_t*& next = *static_cast<const uint16_t**>(user);
    std::copy(next, next + 4, values);
    next += 4;
    return 0;
}

const VhLinkGeneric& Engine(int32_t inputs, int32_t points)
{
    static std::map<int32_t, std::unique_ptr<VhLinkGeneric>> engines;
    std::unique_ptr<VhLinkGeneric>& engine = engines[inputs * 100 + points];
    if (!engine)
    {
        const std::vector<uint16_t> grid = SampleGrid(inputs, points);
        const uint16_t* next = grid.data();
        engine = std::make_unique<VhLinkGeneric>();
        engine->Init(inputs, 4, points);
        engine->BuildTables(nullptr, nullptr, GridCallback, nullptr, nullptr, &next, nullptr);
    }
    return *engine;
}

// A device link whose only stage is a CLUT of the same node values.
cmsHTRANSFORM LcmsTransform(int32_t inputs, int32_t points, bool wide)
{
    static std::map<int32_t, cmsHTRANSFORM> transforms;
    const int32_t key = (inputs * 100 + points) * 2 + (wide ? 1 : 0);
    cmsHTRANSFORM& transform = transforms[key];
    if (!transform)
    {
        std::vector<uint16_t> grid = SampleGrid(inputs, points);
        cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, cmsUInt32Number(inputs), 4);
        cmsStage* clut = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(points),
                                                cmsUInt32Number(inputs), 4, grid.data());
        cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, clut);
        cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
        cmsSetProfileVersion(link, 4.3);
        cmsSetDeviceClass(link, cmsSigLinkClass);
        cmsSetColorSpace(link, inputs == 3 ? cmsSigRgbData : cmsSigCmykData);
        cmsSetPCS(link, cmsSigCmykData);
        cmsWriteTag(link, cmsSigAToB0Tag, pipeline);
        cmsPipelineFree(pipeline);
        // LittleCMS optimises the link into a table of its own; keep its grid size ours.
        const cmsUInt32Number inFormat =
            inputs == 3 ? (wide ? TYPE_RGB_16 : TYPE_RGB_8) : (wide ? TYPE_CMYK_16 : TYPE_CMYK_8);
        transform = cmsCreateTransform(link, inFormat, nullptr, wide ? TYPE_CMYK_16 : TYPE_CMYK_8,
                                       INTENT_PERCEPTUAL, cmsFLAGS_GRIDPOINTS(points));
        cmsCloseProfile(link);
        if (!transform) std::abort();
    }
    return transform;
}

template <class T, int Channels>
void ConvertVh(const VhLinkGeneric& engine, const std::vector<T>& src, std::vector<T>& dst)
{
    const T* srcPlanes[4] = {src.data(), src.data() + 1, src.data() + 2, src.data() + 3};
    T* dstPlanes[4] = {dst.data(), dst.data() + 1, dst.data() + 2, dst.data() + 3};
    const int32_t srcStrides[4] = {Channels, Channels, Channels, Channels};
    const int32_t dstStrides[4] = {4, 4, 4, 4};
    if constexpr (sizeof(T) == 1)
        engine.Apply8(kPixels, srcPlanes, dstPlanes, srcStrides, dstStrides, nullptr);
    else
        engine.Apply16(kPixels, srcPlanes, dstPlanes, srcStrides, dstStrides, nullptr);
}

// Largest difference in codes between the two engines' results over the whole image.
template <class T, int Channels> double MaxDifference(int32_t points)
{
    const std::vector<T>& src = Image<T, Channels>();
    std::vector<T> ours(size_t(kPixels) * 4), theirs(size_t(kPixels) * 4);
    ConvertVh<T, Channels>(Engine(Channels, points), src, ours);
    cmsDoTransform(LcmsTransform(Channels, points, sizeof(T) == 2), src.data(), theirs.data(),
                   kPixels);
    int32_t largest = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        largest = std::max(largest, std::abs(int32_t(ours[i]) - int32_t(theirs[i])));
    return largest;
}

// Keeps the benchmark's thread on the processor it runs on, so the engine sees one processor and
// converts on the calling thread; the full mask comes back at the end.
class OneProcessor
{
public:
    OneProcessor()
    {
        sched_getaffinity(0, sizeof(m_All), &m_All);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof(one), &one);
    }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;
    ~OneProcessor() { sched_setaffinity(0, sizeof(m_All), &m_All); }

private:
    cpu_set_t m_All;
};

template <class T, int Channels> void VhLink(benchmark::State& state)
{
    const OneProcessor pinned;
    const int32_t points = int32_t(state.range(0));
    const VhLinkGeneric& engine = Engine(Channels, points);
    const std::vector<T>& src = Image<T, Channels>();
    std::vector<T> dst(size_t(kPixels) * 4);
    for (auto _ : state)
    {
        ConvertVh<T, Channels>(engine, src, dst);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
    state.counters["maxDiffToLcms"] = MaxDifference<T, Channels>(points);
}

// The same conversion split over every processor of the process.
template <class T, int Channels> void VhLinkAllProcessors(benchmark::State& state)
{
    const int32_t points = int32_t(state.range(0));
    const VhLinkGeneric& engine = Engine(Channels, points);
    const std::vector<T>& src = Image<T, Channels>();
    std::vector<T> dst(size_t(kPixels) * 4);
    for (auto _ : state)
    {
        ConvertVh<T, Channels>(engine, src, dst);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
    state.counters["threads"] = VhProcessorCount();
}

const char* LanesName(VhLinkLanes lanes)
{
    switch (lanes)
    {
    case VhLinkLanes::Avx2:
        return "avx2";
    case VhLinkLanes::Sse41:
        return "sse4.1";
    default:
        return "scalar";
    }
}

// The engine and LittleCMS in turn, each call timed on its own, on one processor: load from other
// processes falls on both alike. ratio is LittleCMS's time over the engine's. The second argument
// picks the engine's lanes: 0 the best the processor has, 1 scalar, 2 SSE4.1; the label names
// them.
template <class T, int Channels> void Alternating(benchmark::State& state)
{
    const OneProcessor pinned;
    const int32_t points = int32_t(state.range(0));
    const VhLinkGeneric& engine = Engine(Channels, points);
    const cmsHTRANSFORM transform = LcmsTransform(Channels, points, sizeof(T) == 2);
    const std::vector<T>& src = Image<T, Channels>();
    std::vector<T> dst(size_t(kPixels) * 4);
    const VhLinkLanes choices[] = {VhLinkLanes::Best, VhLinkLanes::Scalar, VhLinkLanes::Sse41};
    if (!VhLinkSetLanes(choices[state.range(1)]))
    {
        state.SkipWithError("the processor lacks these lanes");
        return;
    }
    state.SetLabel(LanesName(VhLinkActiveLanes()));
    VhBenchAlternate(
        state,
        [&]
        {
            ConvertVh<T, Channels>(engine, src, dst);
            benchmark::ClobberMemory();
        },
        [&]
        {
            cmsDoTransform(transform, src.data(), dst.data(), kPixels);
            benchmark::ClobberMemory();
        });
    VhLinkSetLanes(VhLinkLanes::Best);
}

// The separation in the interface's nominal ranges: RGB 0 .. 255 to CMYK 0 .. 100.
int32_t NominalRgbToCmyk(const double* in, double* out, void*)
{
    const double rgb[3] = {in[0] / 255.0, in[1] / 255.0, in[2] / 255.0};
    RgbToCmyk(rgb, out);
    for (int i = 0; i < 4; ++i)
        out[i] *= 100.0;
    return 0;
}

// A link handle sampled from the separation with 2^power + 1 points, made once per grid.
VhTrafoRef InterfaceLink(int32_t points)
{
    static std::map<int32_t, VhTrafoRef> links;
    VhTrafoRef& link = links[points];
    if (!link)
    {
        VhTrafoRef separation = VhNewCustomTrafoRef(
            3, 4, int32_t(VhColorTypeRGB), int32_t(VhColorTypeCMYK), NominalRgbToCmyk, nullptr);
        link = VhNewVhLink8Ref();
        const int32_t power = points == 17 ? 4 : 5;
        if (VhColorTrafo2Link8(link, separation, power) != 0) std::abort();
        VhFreeVhTrafoRef(separation);
    }
    return link;
}

template <class T> void InterfaceMatch(benchmark::State& state)
{
    const OneProcessor pinned;
    const int32_t points = int32_t(state.range(0));
    VhTrafoRef link = InterfaceLink(points);
    const std::vector<T>& src = Image<T, 3>();
    std::vector<T> dst(size_t(kPixels) * 4);
    for (auto _ : state)
    {
        const int32_t result =
            sizeof(T) == 1
                ? VhLink8Match(link, kPixels, src.data(), dst.data(), 3, 4, nullptr, nullptr)
                : VhLink16Match(link, kPixels, src.data(), dst.data(), 3, 4, nullptr, nullptr);
        if (result != 0) std::abort();
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}

template <class T, int Channels> void Lcms(benchmark::State& state)
{
    const int32_t points = int32_t(state.range(0));
    const cmsHTRANSFORM transform = LcmsTransform(Channels, points, sizeof(T) == 2);
    const std::vector<T>& src = Image<T, Channels>();
    std::vector<T> dst(size_t(kPixels) * 4);
    for (auto _ : state)
    {
        cmsDoTransform(transform, src.data(), dst.data(), kPixels);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}

// RGB to CMYK.
BENCHMARK_TEMPLATE(VhLink, uint8_t, 3)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Lcms, uint8_t, 3)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(VhLink, uint16_t, 3)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Lcms, uint16_t, 3)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);
// The figures that count: in turn, best lanes, scalar and SSE4.1.
BENCHMARK_TEMPLATE(Alternating, uint8_t, 3)
    ->ArgsProduct({{17, 33}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Alternating, uint16_t, 3)
    ->ArgsProduct({{17, 33}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
// VhLink8Match and VhLink16Match beside the two above.
BENCHMARK_TEMPLATE(InterfaceMatch, uint8_t)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(InterfaceMatch, uint16_t)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);
// CMYK to CMYK.
BENCHMARK_TEMPLATE(VhLink, uint8_t, 4)->Arg(11)->Arg(17)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Lcms, uint8_t, 4)->Arg(11)->Arg(17)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(VhLink, uint16_t, 4)->Arg(11)->Arg(17)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Lcms, uint16_t, 4)->Arg(11)->Arg(17)->Unit(benchmark::kMillisecond);
// RGB to CMYK on every processor, against the one-processor runs above.
BENCHMARK_TEMPLATE(VhLinkAllProcessors, uint8_t, 3)
    ->Arg(33)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(VhLinkAllProcessors, uint16_t, 3)
    ->Arg(33)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
} // namespace

// A 4096 x 4096 RGB image converted to CMYK through the integer link engine and, on the same grid
// data, through a LittleCMS device link, 8-bit and 16-bit, with 17 and 33 grid points.

#include "VhLinkGeneric.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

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

// The grid nodes in node order (first input slowest), sampled at the engine's node coordinates.
std::vector<uint16_t> SampleGrid(int32_t points)
{
    std::vector<uint16_t> grid;
    grid.reserve(size_t(points) * points * points * 4);
    auto coordinate = [&](int32_t d)
    { return d == points - 1 ? 1.0 : double(int64_t(d) * 65536 / (points - 1)) / 65535.0; };
    for (int32_t r = 0; r < points; ++r)
        for (int32_t g = 0; g < points; ++g)
            for (int32_t b = 0; b < points; ++b)
            {
                const double rgb[3] = {coordinate(r), coordinate(g), coordinate(b)};
                double cmyk[4];
                RgbToCmyk(rgb, cmyk);
                for (double v : cmyk)
                    grid.push_back(uint16_t(std::lround(v * 65535.0)));
            }
    return grid;
}

// Smooth gradients with a few codes of noise, so that neighbouring pixels mostly differ.
template <class T> std::vector<T> MakeImage()
{
    std::vector<T> image(size_t(kPixels) * 3);
    uint32_t state = 12345;
    const double top = sizeof(T) == 1 ? 255.0 : 65535.0;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
        {
            const double base[3] = {double(x) / (kSide - 1), double(y) / (kSide - 1),
                                    0.5 + 0.5 * std::sin((x + y) * 0.002)};
            for (int c = 0; c < 3; ++c)
            {
                state = state * 1664525u + 1013904223u;
                const double noise = (double(state >> 24) / 255.0 - 0.5) * 4.0 / 255.0;
                image[(size_t(y) * kSide + x) * 3 + c] =
                    T(std::lround(std::clamp(base[c] + noise, 0.0, 1.0) * top));
            }
        }
    return image;
}

template <class T> const std::vector<T>& Image()
{
    static const std::vector<T> image = MakeImage<T>();
    return image;
}

int32_t GridCallback(const uint16_t*, uint16_t* values, void* user)
{
    const uint16_t*& next = *static_cast<const uint16_t**>(user);
    std::copy(next, next + 4, values);
    next += 4;
    return 0;
}

const VhLinkGeneric& Engine(int32_t points)
{
    static std::map<int32_t, std::unique_ptr<VhLinkGeneric>> engines;
    std::unique_ptr<VhLinkGeneric>& engine = engines[points];
    if (!engine)
    {
        const std::vector<uint16_t> grid = SampleGrid(points);
        const uint16_t* next = grid.data();
        engine = std::make_unique<VhLinkGeneric>();
        engine->Init(3, 4, points);
        engine->BuildTables(nullptr, nullptr, GridCallback, nullptr, nullptr, &next, nullptr);
    }
    return *engine;
}

// A device link whose only stage is a CLUT of the same node values.
cmsHTRANSFORM LcmsTransform(int32_t points, bool wide)
{
    static std::map<int32_t, cmsHTRANSFORM> transforms;
    const int32_t key = points * 2 + (wide ? 1 : 0);
    cmsHTRANSFORM& transform = transforms[key];
    if (!transform)
    {
        std::vector<uint16_t> grid = SampleGrid(points);
        cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 4);
        cmsStage* clut =
            cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(points), 3, 4, grid.data());
        cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, clut);
        cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
        cmsSetProfileVersion(link, 4.3);
        cmsSetDeviceClass(link, cmsSigLinkClass);
        cmsSetColorSpace(link, cmsSigRgbData);
        cmsSetPCS(link, cmsSigCmykData);
        cmsWriteTag(link, cmsSigAToB0Tag, pipeline);
        cmsPipelineFree(pipeline);
        // LittleCMS optimises the link into a table of its own; keep its grid size ours.
        transform = cmsCreateTransform(link, wide ? TYPE_RGB_16 : TYPE_RGB_8, nullptr,
                                       wide ? TYPE_CMYK_16 : TYPE_CMYK_8, INTENT_PERCEPTUAL,
                                       cmsFLAGS_GRIDPOINTS(points));
        cmsCloseProfile(link);
        if (!transform) std::abort();
    }
    return transform;
}

template <class T>
void ConvertVh(const VhLinkGeneric& engine, const std::vector<T>& src, std::vector<T>& dst)
{
    const T* srcPlanes[3] = {src.data(), src.data() + 1, src.data() + 2};
    T* dstPlanes[4] = {dst.data(), dst.data() + 1, dst.data() + 2, dst.data() + 3};
    const int32_t srcStrides[3] = {3, 3, 3};
    const int32_t dstStrides[4] = {4, 4, 4, 4};
    if constexpr (sizeof(T) == 1)
        engine.Apply8(kPixels, srcPlanes, dstPlanes, srcStrides, dstStrides, nullptr);
    else
        engine.Apply16(kPixels, srcPlanes, dstPlanes, srcStrides, dstStrides, nullptr);
}

// Largest difference in codes between the two engines' results over the whole image.
template <class T> double MaxDifference(int32_t points)
{
    const std::vector<T>& src = Image<T>();
    std::vector<T> ours(size_t(kPixels) * 4), theirs(size_t(kPixels) * 4);
    ConvertVh(Engine(points), src, ours);
    cmsDoTransform(LcmsTransform(points, sizeof(T) == 2), src.data(), theirs.data(), kPixels);
    int32_t largest = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        largest = std::max(largest, std::abs(int32_t(ours[i]) - int32_t(theirs[i])));
    return largest;
}

template <class T> void VhLinkRgbToCmyk(benchmark::State& state)
{
    const int32_t points = int32_t(state.range(0));
    const VhLinkGeneric& engine = Engine(points);
    const std::vector<T>& src = Image<T>();
    std::vector<T> dst(size_t(kPixels) * 4);
    for (auto _ : state)
    {
        ConvertVh(engine, src, dst);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
    state.counters["maxDiffToLcms"] = MaxDifference<T>(points);
}

template <class T> void LcmsRgbToCmyk(benchmark::State& state)
{
    const int32_t points = int32_t(state.range(0));
    const cmsHTRANSFORM transform = LcmsTransform(points, sizeof(T) == 2);
    const std::vector<T>& src = Image<T>();
    std::vector<T> dst(size_t(kPixels) * 4);
    for (auto _ : state)
    {
        cmsDoTransform(transform, src.data(), dst.data(), kPixels);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}

BENCHMARK_TEMPLATE(VhLinkRgbToCmyk, uint8_t)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(LcmsRgbToCmyk, uint8_t)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(VhLinkRgbToCmyk, uint16_t)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(LcmsRgbToCmyk, uint16_t)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);
} // namespace

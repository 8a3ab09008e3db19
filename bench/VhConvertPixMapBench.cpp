// Converting a 4096 x 4096 RGB image (16.8 Mpixel) to CMYK with VhConvertPixMapRows through a
// sampled link, 8-bit and 16-bit, with the pixels in memory and in temporary files, beside
// LittleCMS's cmsDoTransform on the same pixels. Both do the same colour work: the link samples
// LittleCMS's own transform from colord's sRGB to Ghostscript's default CMYK profile.

#include "VhBenchImages.h"
#include "VhColors.h"
#include "VhGlobalData.h"
#include "VhLinkGenericTrafo.h"
#include "VhObjectPtr.h"
#include "VhPixMapTools.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace
{
// The pixel count is 4096 * 4096 = 16,777,216, which fits in 32 bits; products with an iteration
// count need 64.
constexpr int32_t kSide = 4096;
constexpr int32_t kPixels = kSide * kSide;
const char* const kRGB = "/usr/share/color/icc/colord/sRGB.icc";
const char* const kCMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// The formats in and out fix the sample type and range on each side, while profiles and intent
// stay the same for every caller. Both profiles can be closed at once because a LittleCMS
// transform does not need them after creation. The caller owns the result and must pass it to
// cmsDeleteTransform.
cmsHTRANSFORM MakeTransform(cmsUInt32Number in, cmsUInt32Number out)
{
    cmsHPROFILE rgb = cmsOpenProfileFromFile(kRGB, "r");
    cmsHPROFILE cmyk = cmsOpenProfileFromFile(kCMYK, "r");
    cmsHTRANSFORM transform = cmsCreateTransform(rgb, in, cmyk, out, INTENT_PERCEPTUAL, 0);
    cmsCloseProfile(rgb);
    cmsCloseProfile(cmyk);
    return transform;
}

// LittleCMS's transform in the engine's terms: RGB 0..255 in, CMYK 0..100 out.
class LittleCMSTrafo : public VhTrafo
{
public:
    LittleCMSTrafo() : m_Transform(MakeTransform(TYPE_RGB_DBL, TYPE_CMYK_DBL)) {}
    ~LittleCMSTrafo() override { cmsDeleteTransform(m_Transform); }
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 4; }
    VhColorType GetSrcType() const override { return VhColorTypeRGB; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeCMYK; }
    VhVector Apply(const VhVector& in) override
    {
        // LittleCMS takes RGB doubles as 0..1 but gives CMYK doubles as 0..100, so only the input
        // is scaled: 127.5 goes in as 0.5, while an ink value of 40.0 comes out as it is.
        const double rgb[3] = {in[0] / 255.0, in[1] / 255.0, in[2] / 255.0};
        double cmyk[4];
        cmsDoTransform(m_Transform, rgb, cmyk, 1);
        return VhVector(4, VhColorTypeCMYK, cmyk[0], cmyk[1], cmyk[2], cmyk[3]);
    }

private:
    cmsHTRANSFORM m_Transform;
};

// Built on the first call and then shared by the 8-bit and 16-bit runs. Callers fetch it before
// their timed loop, so building the link is not measured.
VhLinkGenericTrafo& Link()
{
    static VhObjectPtr<VhLinkGenericTrafo> link;
    if (!link.Get())
    {
        LittleCMSTrafo* peer = new LittleCMSTrafo;
        link = VhObjectPtr<VhLinkGenericTrafo>(new VhLinkGenericTrafo, true);
        link->LinkTrafos(nullptr, peer, nullptr,
                         VhColorRangeMin(VhColorTypeRGB, VhColorEncodingNominal),
                         VhColorRangeMax(VhColorTypeRGB, VhColorEncodingNominal),
                         VhColorRangeMin(VhColorTypeCMYK, VhColorEncodingNominal),
                         VhColorRangeMax(VhColorTypeCMYK, VhColorEncodingNominal), 0, nullptr);
        peer->Release();
    }
    return *link;
}

// Each sample type has one image, made on first use and shared by both benchmarks, so they convert
// identical pixels.
template <class T> const std::vector<T>& Pixels()
{
    static const std::vector<T> pixels = VhMakeGradientImage<T>(kSide);
    return pixels;
}

// range(0): 1 every image in memory, 0 every image in a temporary file.
template <class T> void BM_ConvertPixMapRows(benchmark::State& state)
{
    // Set before either pixmap is created, so that source and destination are both allocated under
    // it.
    VhGlobalDataSetLong("DefaultAllocationLimit", state.range(0) ? -1 : 0);
    VhLinkGenericTrafo& link = Link();
    VhObjectPtr<VhPixMap> source(new VhPixMap, true);
    source->Create(kSide, kSide, VhColorTypeRGB, sizeof(T), 0, -1);
    uint8_t* bytes = source->LockDataForWrite();
    // The length comes from the pixmap, so this relies on its rows being packed like the vector's:
    // 4096 * 4096 * 3 = 50,331,648 bytes at 8 bits, twice that at 16.
    std::memcpy(bytes, Pixels<T>().data(), source->GetDataSize());
    source->UnlockData();
    for (auto _ : state)
    {
        // A new destination each round keeps its allocation inside the measured time, as the new
        // vector does in the LittleCMS benchmark.
        VhObjectPtr<VhPixMap> destination(new VhPixMap, true);
        VhConvertPixMapRows(*destination, *source, &link, nullptr);
        benchmark::DoNotOptimize(destination->GetData());
    }
    // At 128 iterations the product reaches 2^31, past a signed 32-bit integer, hence the cast.
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
    // Keeps this run's allocation limit from carrying over into the next benchmark.
    VhGlobalDataReset();
}
BENCHMARK_TEMPLATE(BM_ConvertPixMapRows, uint8_t)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("memory")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ConvertPixMapRows, uint16_t)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("memory")
    ->Unit(benchmark::kMillisecond);

template <class T> void BM_LittleCMSDoTransform(benchmark::State& state)
{
    cmsHTRANSFORM transform = sizeof(T) == 1 ? MakeTransform(TYPE_RGB_8, TYPE_CMYK_8)
                                             : MakeTransform(TYPE_RGB_16, TYPE_CMYK_16);
    const std::vector<T>& pixels = Pixels<T>();
    for (auto _ : state)
    {
        std::vector<T> out(size_t(kPixels) * 4);
        cmsDoTransform(transform, pixels.data(), out.data(), kPixels);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
    cmsDeleteTransform(transform);
}
BENCHMARK_TEMPLATE(BM_LittleCMSDoTransform, uint8_t)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LittleCMSDoTransform, uint16_t)->Unit(benchmark::kMillisecond);
} // namespace

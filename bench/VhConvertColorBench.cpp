// A million colours one at a time through the process-wide converter, side by side with the same
// colours one at a time through LittleCMS: RGB is the converter's own (gamma 2 over its fixed
// primaries), made a matrix-shaper profile for LittleCMS.

#include "VhColorTrafo.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdlib>
#include <vector>

namespace
{
constexpr int32_t ColorCount = 1000000;

// A million colours spread over the gamut, the same every run.
std::vector<VhVector> MakeColors(VhColorType type, double scale0, double offset1, double scale1,
                                 double offset2, double scale2)
{
    std::vector<VhVector> colors;
    colors.reserve(ColorCount);
    uint32_t seed = 12345;
    auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    for (int32_t i = 0; i < ColorCount; ++i)
        colors.emplace_back(3, type, next() * scale0, offset1 + next() * scale1,
                            offset2 + next() * scale2);
    return colors;
}

const std::vector<VhVector>& LabColors()
{
    static const std::vector<VhVector> colors =
        MakeColors(VhColorTypeLab, 100.0, -100.0, 200.0, -100.0, 200.0);
    return colors;
}

const std::vector<VhVector>& RGBColors()
{
    static const std::vector<VhVector> colors =
        MakeColors(VhColorTypeRGB, 255.0, 0.0, 255.0, 0.0, 255.0);
    return colors;
}

// The colours as LittleCMS doubles, each value times scale.
std::vector<double> Plain(const std::vector<VhVector>& colors, double scale)
{
    std::vector<double> values;
    values.reserve(colors.size() * 3);
    for (const VhVector& color : colors)
        for (int32_t i = 0; i < 3; ++i)
            values.push_back(color.GetValue(i) * scale);
    return values;
}

void ConvertAll(benchmark::State& state, const std::vector<VhVector>& colors, VhColorType type)
{
    VhVector out;
    for (auto _ : state)
    {
        for (const VhVector& color : colors)
        {
            VhConvertColor(out, type, color);
            benchmark::DoNotOptimize(out.GetData());
        }
    }
    state.SetItemsProcessed(state.iterations() * ColorCount);
}

// The converter's RGB: its matrix's columns as colorants over D50, and gamma 2.
cmsHPROFILE ConverterRGBProfile()
{
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigXYZData);
    const VhMatrix& m = VhRGBToXYZMatrix();
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                          cmsSigBlueColorantTag};
    for (int32_t c = 0; c < 3; ++c)
    {
        const cmsCIEXYZ xyz = {m.Get(0, c) / 100.0, m.Get(1, c) / 100.0, m.Get(2, c) / 100.0};
        cmsWriteTag(profile, colorants[c], &xyz);
    }
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.0);
    cmsWriteTag(profile, cmsSigRedTRCTag, gamma);
    cmsWriteTag(profile, cmsSigGreenTRCTag, gamma);
    cmsWriteTag(profile, cmsSigBlueTRCTag, gamma);
    cmsFreeToneCurve(gamma);
    return profile;
}

// One cmsDoTransform call per colour, as a caller with single colours would use it; no cache.
void LcmsEach(benchmark::State& state, const std::vector<VhVector>& colors, double scale,
              bool fromRGB)
{
    cmsHPROFILE rgb = ConverterRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM transform =
        fromRGB ? cmsCreateTransform(rgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                     INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE)
                : cmsCreateTransform(lab, TYPE_Lab_DBL, rgb, TYPE_RGB_DBL,
                                     INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsCloseProfile(rgb);
    cmsCloseProfile(lab);
    if (!transform) std::abort();
    const std::vector<double> in = Plain(colors, scale);
    double out[3];
    for (auto _ : state)
    {
        for (size_t j = 0; j < in.size(); j += 3)
        {
            cmsDoTransform(transform, &in[j], out, 1);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * ColorCount);
    cmsDeleteTransform(transform);
}

// Lab to CMYK walks Lab, XYZ, RGB, CMY, CMYK; LittleCMS has no black generation without a
// printer profile, so its row is the colorimetric part alone, Lab to the same RGB.
void BM_LabToCMYK(benchmark::State& state)
{
    ConvertAll(state, LabColors(), VhColorTypeCMYK);
}
BENCHMARK(BM_LabToCMYK)->Unit(benchmark::kMillisecond);

void BM_LcmsLabToRGB(benchmark::State& state)
{
    LcmsEach(state, LabColors(), 1.0, false);
}
BENCHMARK(BM_LcmsLabToRGB)->Unit(benchmark::kMillisecond);

void BM_RGBToLab(benchmark::State& state)
{
    ConvertAll(state, RGBColors(), VhColorTypeLab);
}
BENCHMARK(BM_RGBToLab)->Unit(benchmark::kMillisecond);

void BM_LcmsRGBToLab(benchmark::State& state)
{
    LcmsEach(state, RGBColors(), 1.0 / 255.0, true);
}
BENCHMARK(BM_LcmsRGBToLab)->Unit(benchmark::kMillisecond);
} // namespace

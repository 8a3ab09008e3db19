// A million colours through the CIE conversions, side by side with the per-value functions of
// LittleCMS and a LittleCMS double-precision transform without cache on the same colours.

#include "VhCIETrafo.h"
#include "VhColorTrafo.h"
#include "VhRandom.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdlib>
#include <vector>

namespace
{
constexpr int32_t ColorCount = 1000000;

// A million XYZ colours inside the D50 range, one per column, the same every run.
const VhMatrix& XYZColors()
{
    static const VhMatrix colors = []
    {
        VhRandom random;
        random.Seed(7);
        VhMatrix m(3, ColorCount, VhColorTypeXYZ);
        for (int32_t j = 0; j < ColorCount; ++j)
        {
            m(0, j) = random.Uniform(1.0, 96.0);
            m(1, j) = random.Uniform(1.0, 100.0);
            m(2, j) = random.Uniform(1.0, 82.0);
        }
        return m;
    }();
    return colors;
}

const VhMatrix& ConvertedColors(VhColorType type)
{
    static VhCIETrafo trafo;
    static VhMatrix lab;
    static VhMatrix lch;
    static VhMatrix jch;
    VhMatrix& target = type == VhColorTypeLab ? lab : type == VhColorTypeLCh ? lch : jch;
    if (target.GetCols() == 0) trafo.ConvertColorMatrix(target, type, XYZColors());
    return target;
}

void Convert(benchmark::State& state, VhColorType type, const VhMatrix& in)
{
    VhCIETrafo trafo;
    VhMatrix out;
    for (auto _ : state)
    {
        trafo.ConvertColorMatrix(out, type, in);
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetItemsProcessed(state.iterations() * in.GetCols());
}

// The matrix's colours as LittleCMS structures, XYZ scaled to 1.
template <class T> std::vector<T> LcmsColors(const VhMatrix& m, double scale)
{
    std::vector<T> colors(size_t(m.GetCols()));
    for (int32_t j = 0; j < m.GetCols(); ++j)
    {
        double* v = reinterpret_cast<double*>(&colors[size_t(j)]);
        for (int32_t i = 0; i < 3; ++i)
            v[i] = m(i, j) * scale;
    }
    return colors;
}

template <class In, class Out, void (*F)(const cmsCIEXYZ*, Out*, const In*)>
void LcmsPerValue(benchmark::State& state, const std::vector<In>& in)
{
    std::vector<Out> out(in.size());
    for (auto _ : state)
    {
        for (size_t j = 0; j < in.size(); ++j)
            F(cmsD50_XYZ(), &out[j], &in[j]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}

template <class In, class Out, void (*F)(Out*, const In*)>
void LcmsPolar(benchmark::State& state, const std::vector<In>& in)
{
    std::vector<Out> out(in.size());
    for (auto _ : state)
    {
        for (size_t j = 0; j < in.size(); ++j)
            F(&out[j], &in[j]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}

void XYZToLab(benchmark::State& state)
{
    Convert(state, VhColorTypeLab, XYZColors());
}
BENCHMARK(XYZToLab)->Unit(benchmark::kMillisecond);

// One colour at a time through the process-wide colour converter's walk.
void ConverterXYZToLab(benchmark::State& state)
{
    const VhMatrix& in = XYZColors();
    std::vector<VhVector> colors;
    colors.reserve(size_t(in.GetCols()));
    for (int32_t j = 0; j < in.GetCols(); ++j)
        colors.push_back(in.GetColumn(j));
    VhVector out;
    for (auto _ : state)
    {
        for (const VhVector& color : colors)
        {
            VhConvertColor(out, VhColorTypeLab, color);
            benchmark::DoNotOptimize(out.GetData());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(colors.size()));
}
BENCHMARK(ConverterXYZToLab)->Unit(benchmark::kMillisecond);

void LcmsXYZ2Lab(benchmark::State& state)
{
    LcmsPerValue<cmsCIEXYZ, cmsCIELab, cmsXYZ2Lab>(state, LcmsColors<cmsCIEXYZ>(XYZColors(), 0.01));
}
BENCHMARK(LcmsXYZ2Lab)->Unit(benchmark::kMillisecond);

// One transform call over the whole set, without cache, as a profile's inner loop would use it.
void LcmsTransformXYZToLab(benchmark::State& state)
{
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM transform = cmsCreateTransform(xyz, TYPE_XYZ_DBL, lab, TYPE_Lab_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsCloseProfile(xyz);
    cmsCloseProfile(lab);
    if (!transform) std::abort();
    const std::vector<cmsCIEXYZ> in = LcmsColors<cmsCIEXYZ>(XYZColors(), 0.01);
    std::vector<cmsCIELab> out(in.size());
    for (auto _ : state)
    {
        cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(in.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
    cmsDeleteTransform(transform);
}
BENCHMARK(LcmsTransformXYZToLab)->Unit(benchmark::kMillisecond);

void LabToXYZ(benchmark::State& state)
{
    Convert(state, VhColorTypeXYZ, ConvertedColors(VhColorTypeLab));
}
BENCHMARK(LabToXYZ)->Unit(benchmark::kMillisecond);

void LcmsLab2XYZ(benchmark::State& state)
{
    LcmsPerValue<cmsCIELab, cmsCIEXYZ, cmsLab2XYZ>(
        state, LcmsColors<cmsCIELab>(ConvertedColors(VhColorTypeLab), 1.0));
}
BENCHMARK(LcmsLab2XYZ)->Unit(benchmark::kMillisecond);

void LabToLCh(benchmark::State& state)
{
    Convert(state, VhColorTypeLCh, ConvertedColors(VhColorTypeLab));
}
BENCHMARK(LabToLCh)->Unit(benchmark::kMillisecond);

void LcmsLab2LCh(benchmark::State& state)
{
    LcmsPolar<cmsCIELab, cmsCIELCh, cmsLab2LCh>(
        state, LcmsColors<cmsCIELab>(ConvertedColors(VhColorTypeLab), 1.0));
}
BENCHMARK(LcmsLab2LCh)->Unit(benchmark::kMillisecond);

void LChToLab(benchmark::State& state)
{
    Convert(state, VhColorTypeLab, ConvertedColors(VhColorTypeLCh));
}
BENCHMARK(LChToLab)->Unit(benchmark::kMillisecond);

void LcmsLCh2Lab(benchmark::State& state)
{
    LcmsPolar<cmsCIELCh, cmsCIELab, cmsLCh2Lab>(
        state, LcmsColors<cmsCIELCh>(ConvertedColors(VhColorTypeLCh), 1.0));
}
BENCHMARK(LcmsLCh2Lab)->Unit(benchmark::kMillisecond);

// XYZ to LCh walks two steps.
void XYZToLCh(benchmark::State& state)
{
    Convert(state, VhColorTypeLCh, XYZColors());
}
BENCHMARK(XYZToLCh)->Unit(benchmark::kMillisecond);

void XYZToCIECAM02(benchmark::State& state)
{
    Convert(state, VhColorTypeJCh, XYZColors());
}
BENCHMARK(XYZToCIECAM02)->Unit(benchmark::kMillisecond);

void CIECAM02ToXYZ(benchmark::State& state)
{
    Convert(state, VhColorTypeXYZ, ConvertedColors(VhColorTypeJCh));
}
BENCHMARK(CIECAM02ToXYZ)->Unit(benchmark::kMillisecond);
} // namespace

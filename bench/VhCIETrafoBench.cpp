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
constexpr int32_t BlockCount = 4096;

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

// The matrix's first count colours (all by default) as LittleCMS structures, XYZ scaled to 1.
template <class T>
std::vector<T> LcmsColors(const VhMatrix& m, double scale, int64_t count = ColorCount)
{
    std::vector<T> colors(static_cast<size_t>(count));
    for (int32_t j = 0; j < int32_t(count); ++j)
    {
        double* v = reinterpret_cast<double*>(&colors[size_t(j)]);
        for (int32_t i = 0; i < 3; ++i)
            v[i] = m(i, j) * scale;
    }
    return colors;
}

// These peers run over the first state.range(0) colours, as the converter's walks do.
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

// One colour at a time through the process-wide colour converter, over the first state.range(0)
// colours held compactly as three doubles each, like the LittleCMS structures beside them: one
// vector filled from the array per colour and the result stored back, so both sides move the same
// bytes. A million stream from memory; a few thousand stay in the cache, as the working colours of
// a fitting loop do, and measure the per-call cost.
void ConverterWalk(benchmark::State& state, VhColorType type, const VhMatrix& in)
{
    const size_t count = size_t(state.range(0));
    std::vector<double> values(3 * count);
    for (size_t j = 0; j < count; ++j)
        for (int32_t i = 0; i < 3; ++i)
            values[3 * j + size_t(i)] = in(i, int32_t(j));
    std::vector<double> results(3 * count);
    VhVector color(3, in.GetType(), 0.0, 0.0);
    VhVector out;
    for (auto _ : state)
    {
        for (size_t j = 0; j < count; ++j)
        {
            const double* v = &values[3 * j];
            color[0] = v[0];
            color[1] = v[1];
            color[2] = v[2];
            VhConvertColor(out, type, color);
            const double* r = out.GetData();
            double* o = &results[3 * j];
            o[0] = r[0];
            o[1] = r[1];
            o[2] = r[2];
        }
        benchmark::DoNotOptimize(results.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}

void ConverterXYZToLab(benchmark::State& state)
{
    ConverterWalk(state, VhColorTypeLab, XYZColors());
}
BENCHMARK(ConverterXYZToLab)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void LcmsXYZ2Lab(benchmark::State& state)
{
    LcmsPerValue<cmsCIEXYZ, cmsCIELab, cmsXYZ2Lab>(
        state, LcmsColors<cmsCIEXYZ>(XYZColors(), 0.01, state.range(0)));
}
BENCHMARK(LcmsXYZ2Lab)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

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

void ConverterLabToXYZ(benchmark::State& state)
{
    ConverterWalk(state, VhColorTypeXYZ, ConvertedColors(VhColorTypeLab));
}
BENCHMARK(ConverterLabToXYZ)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void LcmsLab2XYZ(benchmark::State& state)
{
    LcmsPerValue<cmsCIELab, cmsCIEXYZ, cmsLab2XYZ>(
        state, LcmsColors<cmsCIELab>(ConvertedColors(VhColorTypeLab), 1.0, state.range(0)));
}
BENCHMARK(LcmsLab2XYZ)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void LabToLCh(benchmark::State& state)
{
    Convert(state, VhColorTypeLCh, ConvertedColors(VhColorTypeLab));
}
BENCHMARK(LabToLCh)->Unit(benchmark::kMillisecond);

void ConverterLabToLCh(benchmark::State& state)
{
    ConverterWalk(state, VhColorTypeLCh, ConvertedColors(VhColorTypeLab));
}
BENCHMARK(ConverterLabToLCh)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void LcmsLab2LCh(benchmark::State& state)
{
    LcmsPolar<cmsCIELab, cmsCIELCh, cmsLab2LCh>(
        state, LcmsColors<cmsCIELab>(ConvertedColors(VhColorTypeLab), 1.0, state.range(0)));
}
BENCHMARK(LcmsLab2LCh)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void LChToLab(benchmark::State& state)
{
    Convert(state, VhColorTypeLab, ConvertedColors(VhColorTypeLCh));
}
BENCHMARK(LChToLab)->Unit(benchmark::kMillisecond);

void ConverterLChToLab(benchmark::State& state)
{
    ConverterWalk(state, VhColorTypeLab, ConvertedColors(VhColorTypeLCh));
}
BENCHMARK(ConverterLChToLab)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void LcmsLCh2Lab(benchmark::State& state)
{
    LcmsPolar<cmsCIELCh, cmsCIELab, cmsLCh2Lab>(
        state, LcmsColors<cmsCIELCh>(ConvertedColors(VhColorTypeLCh), 1.0, state.range(0)));
}
BENCHMARK(LcmsLCh2Lab)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

// XYZ to LCh walks two steps.
void XYZToLCh(benchmark::State& state)
{
    Convert(state, VhColorTypeLCh, XYZColors());
}
BENCHMARK(XYZToLCh)->Unit(benchmark::kMillisecond);

void ConverterXYZToLCh(benchmark::State& state)
{
    ConverterWalk(state, VhColorTypeLCh, XYZColors());
}
BENCHMARK(ConverterXYZToLCh)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

// LittleCMS has no single call for it: its two per-value functions one after the other.
void LcmsXYZ2LCh(benchmark::State& state)
{
    const std::vector<cmsCIEXYZ> in = LcmsColors<cmsCIEXYZ>(XYZColors(), 0.01, state.range(0));
    std::vector<cmsCIELCh> out(in.size());
    for (auto _ : state)
    {
        for (size_t j = 0; j < in.size(); ++j)
        {
            cmsCIELab lab;
            cmsXYZ2Lab(cmsD50_XYZ(), &lab, &in[j]);
            cmsLab2LCh(&out[j], &lab);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}
BENCHMARK(LcmsXYZ2LCh)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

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

// LittleCMS's CIECAM02 under the converter's default conditions (D50, LA 4, Yb 20, average
// surround), one colour per call, XYZ 0..100 as its model takes them.
template <class In, class Out, void (*F)(cmsHANDLE, const In*, Out*)>
void LcmsCam02(benchmark::State& state, const std::vector<In>& in)
{
    cmsViewingConditions conditions;
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    conditions.whitePoint = {d50->X * 100.0, d50->Y * 100.0, d50->Z * 100.0};
    conditions.Yb = 20.0;
    conditions.La = 4.0;
    conditions.surround = AVG_SURROUND;
    conditions.D_value = D_CALCULATE;
    cmsHANDLE model = cmsCIECAM02Init(nullptr, &conditions);
    if (!model) std::abort();
    std::vector<Out> out(in.size());
    for (auto _ : state)
    {
        for (size_t j = 0; j < in.size(); ++j)
            F(model, &in[j], &out[j]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
    cmsCIECAM02Done(model);
}

void LcmsXYZToCIECAM02(benchmark::State& state)
{
    LcmsCam02<cmsCIEXYZ, cmsJCh, cmsCIECAM02Forward>(state,
                                                     LcmsColors<cmsCIEXYZ>(XYZColors(), 1.0));
}
BENCHMARK(LcmsXYZToCIECAM02)->Unit(benchmark::kMillisecond);

void LcmsCIECAM02ToXYZ(benchmark::State& state)
{
    LcmsCam02<cmsJCh, cmsCIEXYZ, cmsCIECAM02Reverse>(
        state, LcmsColors<cmsJCh>(ConvertedColors(VhColorTypeJCh), 1.0));
}
BENCHMARK(LcmsCIECAM02ToXYZ)->Unit(benchmark::kMillisecond);
} // namespace

// A million colours through the CIE conversions, side by side with the per-value functions of
// LittleCMS and a LittleCMS double-precision transform without cache on the same colours; the
// alternating rows run both on every iteration and give their ratio.

#include "VhBenchAlternate.h"
#include "VhCIETrafo.h"
#include "VhColorTrafo.h"
#include "VhRandom.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdlib>
#include <utility>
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

// One pass of a LittleCMS per-value function over the first colours of a set, out of line like
// the converter's walk below.
template <class In, class Out, class F> class LcmsPass
{
public:
    LcmsPass(std::vector<In> in, F function)
        : m_In(std::move(in)), m_Out(m_In.size()), m_Function(function)
    {
    }

    __attribute__((noinline)) void Run()
    {
        for (size_t j = 0; j < m_In.size(); ++j)
            m_Function(m_In[j], m_Out[j]);
        benchmark::DoNotOptimize(m_Out.data());
    }

    int64_t Count() const { return int64_t(m_In.size()); }

private:
    std::vector<In> m_In;
    std::vector<Out> m_Out;
    F m_Function;
};

template <class Out, class In, class F> LcmsPass<In, Out, F> MakeLcmsPass(std::vector<In> in, F f)
{
    return LcmsPass<In, Out, F>(std::move(in), f);
}

template <class Pass> void Repeat(benchmark::State& state, Pass& pass)
{
    for (auto _ : state)
        pass.Run();
    state.SetItemsProcessed(state.iterations() * pass.Count());
}

auto LcmsXYZToLabPass(int64_t count)
{
    return MakeLcmsPass<cmsCIELab>(LcmsColors<cmsCIEXYZ>(XYZColors(), 0.01, count),
                                   [](const cmsCIEXYZ& in, cmsCIELab& out)
                                   { cmsXYZ2Lab(cmsD50_XYZ(), &out, &in); });
}

auto LcmsLabToXYZPass(int64_t count)
{
    return MakeLcmsPass<cmsCIEXYZ>(
        LcmsColors<cmsCIELab>(ConvertedColors(VhColorTypeLab), 1.0, count),
        [](const cmsCIELab& in, cmsCIEXYZ& out) { cmsLab2XYZ(cmsD50_XYZ(), &out, &in); });
}

auto LcmsLabToLChPass(int64_t count)
{
    return MakeLcmsPass<cmsCIELCh>(
        LcmsColors<cmsCIELab>(ConvertedColors(VhColorTypeLab), 1.0, count),
        [](const cmsCIELab& in, cmsCIELCh& out) { cmsLab2LCh(&out, &in); });
}

auto LcmsLChToLabPass(int64_t count)
{
    return MakeLcmsPass<cmsCIELab>(
        LcmsColors<cmsCIELCh>(ConvertedColors(VhColorTypeLCh), 1.0, count),
        [](const cmsCIELCh& in, cmsCIELab& out) { cmsLCh2Lab(&out, &in); });
}

// LittleCMS has no single call for XYZ to LCh: its two per-value functions one after the other.
auto LcmsXYZToLChPass(int64_t count)
{
    return MakeLcmsPass<cmsCIELCh>(LcmsColors<cmsCIEXYZ>(XYZColors(), 0.01, count),
                                   [](const cmsCIEXYZ& in, cmsCIELCh& out)
                                   {
                                       cmsCIELab lab;
                                       cmsXYZ2Lab(cmsD50_XYZ(), &lab, &in);
                                       cmsLab2LCh(&out, &lab);
                                   });
}

void XYZToLab(benchmark::State& state)
{
    Convert(state, VhColorTypeLab, XYZColors());
}
BENCHMARK(XYZToLab)->Unit(benchmark::kMillisecond);

// One colour at a time through the process-wide colour converter, over the first colours of a set
// held compactly as three doubles each, like the LittleCMS structures beside them: one
// vector filled from the array per colour and the result stored back, so both sides move the same
// bytes. A million stream from memory; a few thousand stay in the cache, as the working colours of
// a fitting loop do, and measure the per-call cost.
// Out of line, so that the rows that repeat it and those that alternate it run the same code;
// the target type a constant, as at the callers' sites.
template <VhColorType Type>
__attribute__((noinline)) void WalkColors(VhColorType inType, const double* values, double* results,
                                          size_t count)
{
    VhVector color(3, inType, 0.0, 0.0);
    VhVector out(3, Type, 0.0, 0.0);
    for (size_t j = 0; j < count; ++j)
    {
        const double* v = values + 3 * j;
        color[0] = v[0];
        color[1] = v[1];
        color[2] = v[2];
        VhConvertColor(out, Type, color);
        const double* r = out.GetData();
        double* o = results + 3 * j;
        o[0] = r[0];
        o[1] = r[1];
        o[2] = r[2];
    }
    benchmark::DoNotOptimize(results);
}

template <VhColorType Type> class ConverterWalk
{
public:
    ConverterWalk(const VhMatrix& in, int64_t count)
        : m_InType(in.GetType()), m_Values(3 * size_t(count)), m_Results(3 * size_t(count))
    {
        for (int32_t j = 0; j < int32_t(count); ++j)
            for (int32_t i = 0; i < 3; ++i)
                m_Values[3 * size_t(j) + size_t(i)] = in(i, j);
    }

    void Run() { WalkColors<Type>(m_InType, m_Values.data(), m_Results.data(), size_t(Count())); }

    int64_t Count() const { return int64_t(m_Values.size() / 3); }

private:
    VhColorType m_InType;
    std::vector<double> m_Values;
    std::vector<double> m_Results;
};

// The converter's walk and the LittleCMS pass over the same first colours, in turn.
template <VhColorType Type, class MakePass>
void AlternatingRow(benchmark::State& state, const VhMatrix& colors, MakePass makePass)
{
    ConverterWalk<Type> walk(colors, state.range(0));
    auto pass = makePass(state.range(0));
    VhBenchAlternate(
        state, [&] { walk.Run(); }, [&] { pass.Run(); });
}

void ConverterXYZToLab(benchmark::State& state)
{
    ConverterWalk<VhColorTypeLab> walk(XYZColors(), state.range(0));
    Repeat(state, walk);
}
BENCHMARK(ConverterXYZToLab)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void LcmsXYZ2Lab(benchmark::State& state)
{
    auto pass = LcmsXYZToLabPass(state.range(0));
    Repeat(state, pass);
}
BENCHMARK(LcmsXYZ2Lab)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void AlternatingXYZToLab(benchmark::State& state)
{
    AlternatingRow<VhColorTypeLab>(state, XYZColors(), LcmsXYZToLabPass);
}
BENCHMARK(AlternatingXYZToLab)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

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
    ConverterWalk<VhColorTypeXYZ> walk(ConvertedColors(VhColorTypeLab), state.range(0));
    Repeat(state, walk);
}
BENCHMARK(ConverterLabToXYZ)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void LcmsLab2XYZ(benchmark::State& state)
{
    auto pass = LcmsLabToXYZPass(state.range(0));
    Repeat(state, pass);
}
BENCHMARK(LcmsLab2XYZ)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void AlternatingLabToXYZ(benchmark::State& state)
{
    AlternatingRow<VhColorTypeXYZ>(state, ConvertedColors(VhColorTypeLab), LcmsLabToXYZPass);
}
BENCHMARK(AlternatingLabToXYZ)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void LabToLCh(benchmark::State& state)
{
    Convert(state, VhColorTypeLCh, ConvertedColors(VhColorTypeLab));
}
BENCHMARK(LabToLCh)->Unit(benchmark::kMillisecond);

void ConverterLabToLCh(benchmark::State& state)
{
    ConverterWalk<VhColorTypeLCh> walk(ConvertedColors(VhColorTypeLab), state.range(0));
    Repeat(state, walk);
}
BENCHMARK(ConverterLabToLCh)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void LcmsLab2LCh(benchmark::State& state)
{
    auto pass = LcmsLabToLChPass(state.range(0));
    Repeat(state, pass);
}
BENCHMARK(LcmsLab2LCh)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void AlternatingLabToLCh(benchmark::State& state)
{
    AlternatingRow<VhColorTypeLCh>(state, ConvertedColors(VhColorTypeLab), LcmsLabToLChPass);
}
BENCHMARK(AlternatingLabToLCh)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void LChToLab(benchmark::State& state)
{
    Convert(state, VhColorTypeLab, ConvertedColors(VhColorTypeLCh));
}
BENCHMARK(LChToLab)->Unit(benchmark::kMillisecond);

void ConverterLChToLab(benchmark::State& state)
{
    ConverterWalk<VhColorTypeLab> walk(ConvertedColors(VhColorTypeLCh), state.range(0));
    Repeat(state, walk);
}
BENCHMARK(ConverterLChToLab)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void LcmsLCh2Lab(benchmark::State& state)
{
    auto pass = LcmsLChToLabPass(state.range(0));
    Repeat(state, pass);
}
BENCHMARK(LcmsLCh2Lab)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void AlternatingLChToLab(benchmark::State& state)
{
    AlternatingRow<VhColorTypeLab>(state, ConvertedColors(VhColorTypeLCh), LcmsLChToLabPass);
}
BENCHMARK(AlternatingLChToLab)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

// XYZ to LCh walks two steps.
void XYZToLCh(benchmark::State& state)
{
    Convert(state, VhColorTypeLCh, XYZColors());
}
BENCHMARK(XYZToLCh)->Unit(benchmark::kMillisecond);

void ConverterXYZToLCh(benchmark::State& state)
{
    ConverterWalk<VhColorTypeLCh> walk(XYZColors(), state.range(0));
    Repeat(state, walk);
}
BENCHMARK(ConverterXYZToLCh)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void LcmsXYZ2LCh(benchmark::State& state)
{
    auto pass = LcmsXYZToLChPass(state.range(0));
    Repeat(state, pass);
}
BENCHMARK(LcmsXYZ2LCh)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

void AlternatingXYZToLCh(benchmark::State& state)
{
    AlternatingRow<VhColorTypeLCh>(state, XYZColors(), LcmsXYZToLChPass);
}
BENCHMARK(AlternatingXYZToLCh)->Arg(ColorCount)->Arg(BlockCount)->Unit(benchmark::kMillisecond);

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

// A CMYK printer profile as a device-to-Lab transform, side by side with LittleCMS: building a
// 17-point link from the profile's tables, and converting through the tables themselves.

#include "VhColors.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <vector>

namespace
{
const char* const kCMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// 1000 CMYK colours on a 10-step grid in the first three inks, black rising with them.
std::vector<double> Colors()
{
    std::vector<double> cmyk;
    for (int c = 0; c < 10; ++c)
        for (int m = 0; m < 10; ++m)
            for (int y = 0; y < 10; ++y)
                cmyk.insert(cmyk.end(), {c * 11.0, m * 11.0, y * 11.0, (c + m + y) * 3.0});
    return cmyk;
}

void BM_VhProfileLink17(benchmark::State& state)
{
    VhICCProfile profile;
    profile.ReadFile(VhFileSpec(kCMYK), VhICCReadAll);
    for (auto _ : state)
    {
        VhObjectPtr<VhTrafo> link(profile.CreateDeviceToPCSTrafo(1, 17, nullptr), true);
        benchmark::DoNotOptimize(link.Get());
    }
}
BENCHMARK(BM_VhProfileLink17)->Unit(benchmark::kMillisecond);

void BM_LcmsPrecalculatedTransform17(benchmark::State& state)
{
    cmsHPROFILE cmyk = cmsOpenProfileFromFile(kCMYK, "r");
    cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
    for (auto _ : state)
    {
        // 16-bit formats make LittleCMS resample the chain into a grid of 17 points, as the link
        // above; its double transforms keep the tables.
        cmsHTRANSFORM t =
            cmsCreateTransform(cmyk, TYPE_CMYK_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC,
                               cmsFLAGS_GRIDPOINTS(17) | cmsFLAGS_NOCACHE);
        benchmark::DoNotOptimize(t);
        cmsDeleteTransform(t);
    }
    cmsCloseProfile(lab);
    cmsCloseProfile(cmyk);
}
BENCHMARK(BM_LcmsPrecalculatedTransform17)->Unit(benchmark::kMillisecond);

void BM_VhProfileOwnTables(benchmark::State& state)
{
    VhICCProfile profile;
    profile.ReadFile(VhFileSpec(kCMYK), VhICCReadAll);
    VhObjectPtr<VhTrafo> trafo(profile.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
    const std::vector<double> colors = Colors();
    for (auto _ : state)
        for (size_t i = 0; i < colors.size(); i += 4)
            benchmark::DoNotOptimize(trafo->Apply(VhVector(
                4, VhColorTypeCMYK, colors[i], colors[i + 1], colors[i + 2], colors[i + 3])));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(colors.size() / 4));
}
BENCHMARK(BM_VhProfileOwnTables);

void BM_LcmsUnoptimizedTransform(benchmark::State& state)
{
    cmsHPROFILE cmyk = cmsOpenProfileFromFile(kCMYK, "r");
    cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
    cmsHTRANSFORM t =
        cmsCreateTransform(cmyk, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                           cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    const std::vector<double> colors = Colors();
    std::vector<double> out(colors.size() / 4 * 3);
    for (auto _ : state)
        for (size_t i = 0, o = 0; i < colors.size(); i += 4, o += 3)
            cmsDoTransform(t, &colors[i], &out[o], 1);
    benchmark::DoNotOptimize(out.data());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(colors.size() / 4));
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(cmyk);
}
BENCHMARK(BM_LcmsUnoptimizedTransform);
} // namespace

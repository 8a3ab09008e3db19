// The gamut hull of the FOGRA29 printer (the relative colorimetric table of colprof's profile of
// FOGRA29L.ti3) and the near-gamut mapping in front of its inverse. Goals on one core: the hull in
// 0.5 s, a signed distance in 20 us, the mapping of a 33^3 Lab grid in 2 s. The peers: ArgyllCMS
// iccgamut on the same profile, and the plain triangle test that inverts a matrix per ray.
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhFileSpec.h"
#include "VhGamut.h"
#include "VhGamutMapping.h"
#include "VhHyperSquareTrafo.h"
#include "VhICCLutTrafo.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhObjectPtr.h"
#include "VhTrafoList.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// The static is filled once by the lambda, so colprof runs at most once per process and all
// benchmarks share its profile. Every benchmark here tests for the empty path before it touches
// the profile or the hull.
const std::filesystem::path& ProfileFolder()
{
    static const std::filesystem::path folder = []
    {
        // copy_file below refuses a target that exists, so the process id in the name gives each
        // run a folder of its own.
        const std::filesystem::path f =
            std::filesystem::temp_directory_path() / ("vhgamutbench" + std::to_string(getpid()));
        std::filesystem::create_directories(f);
        std::filesystem::copy_file("/usr/share/color/icc/FOGRA29L.ti3", f / "fogra29.ti3");
        const std::string command =
            "cd '" + f.string() + "' && colprof -ql -bl -O fogra29.icc fogra29 >/dev/null 2>&1";
        // The empty path stands for a failed colprof and is kept in the static like a good one, so
        // later benchmarks skip at once instead of trying again.
        if (std::system(command.c_str()) != 0) return std::filesystem::path();
        std::atexit([] { std::filesystem::remove_all(ProfileFolder()); });
        return f;
    }();
    return folder;
}

// Builds the CMYK to Lab chain from the profile's A2B1 table. Each call reads the file again and
// returns a new chain, which the callers hand straight to a VhObjectPtr. It needs the profile to
// exist, hence the folder test before it.
VhTrafoList* Fogra29Model()
{
    VhICCProfile profile;
    profile.ReadFile(VhFileSpec(VhString((ProfileFolder() / "fogra29.icc").c_str())), 2);
    auto* lut = static_cast<VhICCLutTag*>(profile.FindTag(VhICCSigA2B1)->CastTo("VhICCLutTag"));
    auto* model = new VhTrafoList;
    // The order follows the ICC lookup: CMYK is normalised, passes the input curves, the grid and
    // the output curves, and the last step turns the result back into Lab units.
    model->Append(new VhColor2NormTrafo(VhColorTypeCMYK), true);
    model->Append(lut->CreateInputTrafo(VhColorTypeCMYK), true);
    model->Append(lut->CreateLutTrafo(VhHyperSquareSimplexLinear), true);
    model->Append(lut->CreateOutputTrafo(VhColorTypeLab), true);
    model->Append(new VhNorm2ColorTrafo(VhColorTypeLab), true);
    return model;
}

// Computed on first use and then kept. The distance and ray benchmarks fetch it before their
// loops, so the hull's construction never enters their times.
const VhGamut& Fogra29Gamut()
{
    static const VhGamut gamut = []
    {
        VhGamut g;
        VhObjectPtr<VhTrafoList> model(Fogra29Model(), true);
        g.Calculate(model.Get(), 0);
        return g;
    }();
    return gamut;
}

std::vector<VhVector> RandomLab(int count)
{
    // The fixed seed gives the same colours in every run, so times stay comparable. The box is
    // wider than a printer's gamut, for example at lightness near 0 with a and b near 100, so
    // distances outside the hull are timed too.
    std::mt19937 engine(26);
    std::uniform_real_distribution<double> lightness(0, 100), ab(-100, 100);
    std::vector<VhVector> colours;
    for (int i = 0; i < count; ++i)
        colours.emplace_back(3, VhColorTypeLab, lightness(engine), ab(engine), ab(engine));
    return colours;
}

void GamutCalculateFogra29(benchmark::State& state)
{
    if (ProfileFolder().empty()) return state.SkipWithError("colprof failed");
    // The model is built ahead of the loop; each iteration then fills a fresh VhGamut, so the time
    // is that of a whole hull and of nothing read from disk.
    VhObjectPtr<VhTrafoList> model(Fogra29Model(), true);
    for (auto _ : state)
    {
        VhGamut g;
        g.Calculate(model.Get(), 0);
        benchmark::DoNotOptimize(g.GetTriangleCount());
    }
}
BENCHMARK(GamutCalculateFogra29)->Unit(benchmark::kMillisecond);

// The peer of the hull: iccgamut's surface and volume of the same profile, process included.
void ArgyllIccgamutFogra29(benchmark::State& state)
{
    if (ProfileFolder().empty()) return state.SkipWithError("colprof failed");
    const std::string command =
        "cd '" + ProfileFolder().string() + "' && iccgamut -ir -pl fogra29.icc >/dev/null 2>&1";
    // The work is done in a child process, so the wall-clock time is the one to compare; the CPU
    // column leaves the child out.
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("iccgamut failed");
}
BENCHMARK(ArgyllIccgamutFogra29)->Unit(benchmark::kMillisecond);

void GamutSignedDistanceFogra29(benchmark::State& state)
{
    if (ProfileFolder().empty()) return state.SkipWithError("colprof failed");
    const VhGamut& g = Fogra29Gamut();
    const std::vector<VhVector> colours = RandomLab(1000);
    size_t i = 0;
    // The index runs on across iterations and wraps, so iteration 1000 takes colour 0 again. The
    // result is an average over near and far colours, not the cost of one.
    for (auto _ : state)
        benchmark::DoNotOptimize(g.GetSignedDistance(colours[i++ % colours.size()], VhVector()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GamutSignedDistanceFogra29)->Unit(benchmark::kMicrosecond);

// The hull's ray against its mesh, and the same scan with the plain triangle test.
void GamutCastRayFogra29(benchmark::State& state)
{
    if (ProfileFolder().empty()) return state.SkipWithError("colprof failed");
    const VhGamut& g = Fogra29Gamut();
    const VhVector origin(3, VhColorTypeLab, 60.0, 0.0, 0.0);
    // A unit vector (0.36 + 0.64 = 1) that climbs from the neutral axis towards light yellow. The
    // triangle scan below uses the same origin and direction; change both together or the two
    // times no longer compare.
    const VhVector direction(3, VhColorTypeLab, 0.6, 0.0, 0.8);
    for (auto _ : state)
        benchmark::DoNotOptimize(g.CastRay(origin, direction));
}
BENCHMARK(GamutCastRayFogra29)->Unit(benchmark::kMicrosecond);

void TriangleIntersectRayScanFogra29(benchmark::State& state)
{
    if (ProfileFolder().empty()) return state.SkipWithError("colprof failed");
    const VhRefArray<VhTriangle>& triangles = Fogra29Gamut().GetTriangles();
    const VhVector origin(3, VhColorTypeLab, 60.0, 0.0, 0.0);
    const VhVector direction(3, VhColorTypeLab, 0.6, 0.0, 0.8);
    for (auto _ : state)
    {
        int hits = 0;
        VhVector crossing;
        // Every triangle is tested, with no stop at the first hit, and the sum uses each result so
        // that no test can be dropped as unused.
        for (int32_t t = 0; t < triangles.GetCount(); ++t)
            hits += triangles.GetAt(t).IntersectRay(origin, direction, &crossing);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(TriangleIntersectRayScanFogra29)->Unit(benchmark::kMicrosecond);

void MapNearGamutGrid33Fogra29(benchmark::State& state)
{
    if (ProfileFolder().empty()) return state.SkipWithError("colprof failed");
    // The mapping is made from this model's pointer, so the model is declared first: locals are
    // destroyed in reverse order and the mapping goes before it.
    VhObjectPtr<VhTrafoList> model(Fogra29Model(), true);
    VhObjectPtr<VhMapNearGamutTrafo> mapping(new VhMapNearGamutTrafo(model.Get()), true);
    VhMatrix grid(3, 33 * 33 * 33, VhColorTypeLab);
    for (int32_t i = 0; i < grid.GetCols(); ++i)
    {
        // The column number is split into three base-33 digits, lightness slowest and b fastest.
        // Column 17968 = 16 * 1089 + 16 * 33 + 16 gives L 50, a 0, b 0. The integer divisions must
        // stay inside the parentheses, or the steps blur into fractions.
        grid(0, i) = 100.0 * (i / (33 * 33)) / 32.0;
        grid(1, i) = -128.0 + 256.0 * ((i / 33) % 33) / 32.0;
        grid(2, i) = -128.0 + 256.0 * (i % 33) / 32.0;
    }
    for (auto _ : state)
    {
        // The output matrix is allocated within the iteration, so its cost and the column copying
        // count towards the grid's time.
        VhMatrix out(3, grid.GetCols(), VhColorTypeLab);
        for (int32_t i = 0; i < grid.GetCols(); ++i)
            out.SetColumn(i, mapping->Apply(grid.GetColumn(i)));
        benchmark::DoNotOptimize(out.GetData());
    }
}
BENCHMARK(MapNearGamutGrid33Fogra29)->Unit(benchmark::kMillisecond);
} // namespace

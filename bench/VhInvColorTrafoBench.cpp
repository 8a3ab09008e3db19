/*
 * Measures what inverting a CMYK-to-Lab printer table costs, from one error evaluation through a
 * search over a Lab grid to building a sampled link. Inverse assembles the whole chain: the
 * profile's table as forward model, a black separation, and the search taken out of the finished
 * list. The grid and link runs first call Count, which slips a counter under the search, so they
 * report model evaluations beside the time. They also build the chain inside the timed loop, while
 * the single-evaluation run builds it beforehand.
 */
#include "VhColorSeparation.h"
#include "VhColors.h"
#include "VhFileSpec.h"
#include "VhICCLutTrafo.h"
#include "VhICCProfile.h"
#include "VhICCTagLut.h"
#include "VhInvColorTrafo.h"
#include "VhInverseBuilders.h"
#include "VhLinkGenericTrafo.h"
#include "VhObjectPtr.h"
#include "VhTestChartGenerators.h"
#include "VhTrafoList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// The inverse of colprof's FOGRA29 printer (its colorimetric table) through the base black
// generation, as the printer-profile builder runs it at every node of its colour-to-device tables.
// Reference: colprof -qh took 348 s of CPU for its whole FOGRA29 profile (17^4 device-to-Lab table,
// three 33^3 Lab-to-device tables, gamut) on this machine under load.

namespace
{
// Presents the profile's A2B1 table as a trafo in nominal units: ink percentages in, Lab out. The
// chain inside works on normalised values, so Apply converts on both sides of it.
class A2B1Model : public VhTrafo
{
public:
    A2B1Model()
    {
        m_Profile.ReadFile(VhFileSpec(VH_LUT_PROFILES_DIR "/fogra29_v2.icc"), 2);
        auto* lut =
            static_cast<VhICCLutTag*>(m_Profile.FindTag(VhICCSigA2B1)->CastTo("VhICCLutTag"));
        // The stages run in the order they are appended: input curves, grid interpolation, output
        // curves.
        m_Chain.Append(lut->CreateInputTrafo(VhColorTypeCMYK), true);
        m_Chain.Append(lut->CreateLutTrafo(VhHyperSquareSimplexLinear), true);
        m_Chain.Append(lut->CreateOutputTrafo(VhColorTypeLab), true);
    }
    int32_t GetSrcDim() const override { return 4; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeCMYK; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        VhVector norm(4, VhNormColorType(4));
        // Inks outside 0 to 100 are held at the border, so a point at 104 percent evaluates like
        // one at 100.
        for (int32_t c = 0; c < 4; ++c)
            norm[c] = std::clamp(in[c] / 100.0, 0.0, 1.0);
        const VhVector out = m_Chain.Apply(norm);
        // Undoes the normalised Lab encoding: an output of (0.5, 0.5, 0.5) becomes L 50, a 0, b 0.
        return VhVector(3, VhColorTypeLab, 100 * out[0], 256 * out[1] - 128, 256 * out[2] - 128);
    }

private:
    VhICCProfile m_Profile;
    VhTrafoList m_Chain;
};

// Counts the evaluations of the sampled model the search runs on.
class Counting : public VhTrafo
{
public:
    explicit Counting(VhTrafo* inner) : m_Inner(inner) {}
    int32_t GetSrcDim() const override { return m_Inner->GetSrcDim(); }
    int32_t GetDstDim(int32_t n) const override { return m_Inner->GetDstDim(n); }
    VhColorType GetSrcType() const override { return m_Inner->GetSrcType(); }
    VhColorType GetDstType(VhColorType t) const override { return m_Inner->GetDstType(t); }
    VhVector Apply(const VhVector& in) override
    {
        ++evaluations;
        return m_Inner->Apply(in);
    }
    // Runs on without a reset; a caller that wants the cost of one call takes the difference of
    // two readings.
    int64_t evaluations = 0;

private:
    VhObjectPtr<VhTrafo> m_Inner;
};

struct Inverse
{
    Inverse()
    {
        forward = VhObjectPtr<VhTrafoList>(new VhTrafoList, true);
        forward->Append(new A2B1Model, true);
        // The separation adds black to CMY, which leaves the search three unknowns for the three
        // Lab values.
        separation = VhObjectPtr<VhColorSeparationBase>(
            new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);
        list = VhObjectPtr<VhTrafo>(
            VhCreateInverseTrafo(forward.Get(), -1, separation.Get(), nullptr), true);
        auto* members = static_cast<VhTrafoList*>(list->CastTo("VhTrafoList"));
        // Relies on the builder returning a list with the search at index 1; a change in that
        // layout breaks both casts here.
        search = static_cast<VhInvColorTrafo*>(members->GetAt(1)->CastTo("VhInvColorTrafo"));
    }
    // Puts a counter between the search and its sampled model.
    Counting* Count()
    {
        // The current model must be fetched before SetRefTrafo replaces it; from then on the
        // search reaches it through the counter. Callers only read the returned pointer, while the
        // Inverse is alive, and don't release it.
        auto* counting = new Counting(search->GetRefTrafo());
        search->SetRefTrafo(counting, true);
        return counting;
    }

    VhObjectPtr<VhTrafoList> forward;
    VhObjectPtr<VhColorSeparationBase> separation;
    VhObjectPtr<VhTrafo> list;
    // Points into list and owns nothing.
    VhInvColorTrafo* search = nullptr;
};

// Takes the counts by value because it sorts them. An empty set writes no counters, which also
// avoids a division by zero.
void Percentiles(benchmark::State& state, const char* prefix, std::vector<int64_t> counts)
{
    if (counts.empty()) return;
    std::sort(counts.begin(), counts.end());
    double sum = 0;
    for (int64_t c : counts)
        sum += double(c);
    const std::string p(prefix);
    state.counters[p + "_nodes"] = double(counts.size());
    state.counters[p + "_mean"] = sum / double(counts.size());
    // Integer division keeps the index inside the array: 100 counts give index 95, a single count
    // gives index 0.
    state.counters[p + "_p95"] = double(counts[counts.size() * 95 / 100]);
    state.counters[p + "_max"] = double(counts.back());
}

void BM_SeparationInverseErrorEvaluation(benchmark::State& state)
{
    Inverse inverse;
    // Error receives no target colour as an argument, so one Lab colour is searched first.
    inverse.list->Apply(VhVector(3, VhColorTypeLab, 50.0, 10.0, -20.0));
    VhVector residual, cmy(3, VhColorTypeCMY, 30.0, 40.0, 50.0);
    for (auto _ : state)
    {
        // A fresh copy gives every iteration the same starting point, even if Error changes its
        // argument.
        VhVector point = cmy;
        benchmark::DoNotOptimize(inverse.search->Error(residual, point));
    }
}
BENCHMARK(BM_SeparationInverseErrorEvaluation);

void BM_CreateInverseLabGrid33(benchmark::State& state)
{
    VhMatrix grid;
    VhMakeGridChart(grid, VhColorTypeLab, 33);
    for (auto _ : state)
    {
        Inverse inverse;
        Counting* counting = inverse.Count();
        std::vector<int64_t> in, out;
        for (int32_t i = 0; i < grid.GetCols(); ++i)
        {
            const int64_t before = counting->evaluations;
            benchmark::DoNotOptimize(inverse.list->Apply(grid.GetColumn(i)));
            // The error has to be read before the next Apply, as it sorts this node into reached
            // or missed colours.
            const int64_t used = counting->evaluations - before;
            (inverse.search->GetError() <= inverse.search->GetErrorLimit() ? in : out)
                .push_back(used);
        }
        Percentiles(state, "in", in);
        Percentiles(state, "out", out);
    }
}
BENCHMARK(BM_CreateInverseLabGrid33)->Iterations(1)->Unit(benchmark::kSecond);

void BM_LinkInverseQuality33(benchmark::State& state)
{
    for (auto _ : state)
    {
        Inverse inverse;
        Counting* counting = inverse.Count();
        VhObjectPtr<VhLinkGenericTrafo> link(
            VhLinkInverseTrafo(inverse.list.Get(), inverse.search, 33, nullptr), true);
        benchmark::DoNotOptimize(link.Get());
        // Averages over 33^3 = 35937 nodes, so 718740 evaluations would show as 20. Evaluations
        // made before Count aren't included.
        state.counters["evaluations_per_node_33"] =
            double(counting->evaluations) / (33.0 * 33 * 33);
    }
}
BENCHMARK(BM_LinkInverseQuality33)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace

/*
 * Chooses and builds the numerical inverse of a forward device model, and samples a chain holding
 * such an inverse into a link's grid table. The link is solved from coarse to fine: a small table
 * supplies start values, the inverse searches its nodes again, and refining the table gives the
 * start values of the next grid. Levels beyond the wanted quality are refined without a search.
 * Workers search pieces of a level in parallel, one chain and inverse per worker, and the table is
 * read and written between those runs. The inverses' settings change during the sampling and are
 * put back at the end.
 */
#include "VhInverseBuilders.h"

#include "VhBuildColorModel.h"
#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFastInkTrafo.h"
#include "VhInvColorTrafo.h"
#include "VhLink.h"
#include "VhLinkGenericTrafo.h"
#include "VhObjectPtr.h"
#include "VhParametricInvColorTrafo.h"
#include "VhPlainInverse.h"
#include "VhProgress.h"
#include "VhSplitApply.h"
#include "VhSplitRun.h"
#include "VhTestChartGenerators.h"
#include "VhTrafoList.h"
#include "VhTrafoLutTrafo.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace
{
// Nodes searched in one piece of a divided grid: fixed, so that the pieces do not depend on the
// number of processors.
constexpr int32_t kSearchPieceNodes = 16;
// Nodes per piece of the start table's sampling through the middle.
constexpr int32_t kSampledPieceNodes = 8;

// Puts the inverse's steps, error limit and start value back, also when the sampling fails.
class SavedSearchSettings
{
public:
    // Takes the step settings rather than the steps in force, so that a 0 goes back as 0 and the
    // default still applies afterwards. The inverse is held by reference and must outlive this
    // object.
    explicit SavedSearchSettings(VhInvColorTrafo& inverse)
        : m_Inverse(inverse), m_MinStep(inverse.GetMinStepSetting()),
          m_StartStep(inverse.GetStartStepSetting()), m_ErrorLimit(inverse.GetErrorLimit()),
          m_StartValue(inverse.GetExplicitStartValue())
    {
    }
    ~SavedSearchSettings()
    {
        m_Inverse.SetMinStep(m_MinStep);
        m_Inverse.SetStartStep(m_StartStep);
        m_Inverse.SetErrorLimit(m_ErrorLimit);
        m_Inverse.SetStartValue(m_StartValue);
    }
    SavedSearchSettings(const SavedSearchSettings&) = delete;
    SavedSearchSettings& operator=(const SavedSearchSettings&) = delete;

private:
    VhInvColorTrafo& m_Inverse;
    double m_MinStep;
    double m_StartStep;
    double m_ErrorLimit;
    VhVector m_StartValue;
};

// Nodes solved at the levels from g0 to s: the top of a fourth channel is not solved again on
// refined grids.
int64_t CountSolvedNodes(int32_t m, int32_t g0, int32_t s, const VhVector& low,
                         const VhVector& high)
{
    int64_t count = 0;
    // Follows the refinement in VhLinkInverseTrafo, which turns p nodes per channel into 2p - 1;
    // the two must change together or the progress share is wrong. With four channels, g0 = 5 and
    // s = 9, the levels hold 625 and 6561 nodes.
    for (int32_t p = g0; p <= s; p = 2 * p - 1)
    {
        int64_t nodes = 1;
        for (int32_t k = 0; k < m; ++k)
            nodes *= p;
        const int64_t slice = nodes / p;
        // A slice is the nodes that share one value of the fourth channel. If that channel runs
        // from 0 to 100 and p = 9, just its last step lies above 99, so 6561 - 729 = 5832 nodes
        // remain and the total becomes 6457.
        if (p > g0 && m >= 4)
            for (int32_t d = 0; d < p; ++d)
                if (low[3] + (high[3] - low[3]) * d / (p - 1) > 99.0) nodes -= slice;
        count += nodes;
        // One node per channel refines to 2 * 1 - 1 = 1 again, which would keep this loop running
        // for ever.
        if (p < 2) break;
    }
    return count;
}

// The error of a node value as the inverse measures its device values.
double NodeError(VhInvColorTrafo& inverse, const VhVector& value)
{
    // The error is measured against the target the inverse currently holds, so the caller must
    // first run the search for the node in question. Type 0 means that no device type is known,
    // and the value is then used as it is.
    const VhColorType type = inverse.GetDstType(0);
    VhVector device = type != 0 && value.GetType() != type ? VhConvertColor(type, value) : value;
    // ComputeError limits the device value in place; with its own buffer the caller's node value
    // stays as it was.
    device.Unshare();
    VhVector residual, colour;
    return inverse.ComputeError(residual, colour, device);
}
} // namespace

// The channel count of the model decides first, then the helpers given. Up to three channels, a
// separation counts only if it yields three channels, and generation is ignored. With four, a
// separation wins over generation. Otherwise generation is used if present, and the CIE separation
// inverse is the fallback, which takes no sample. The caller owns the reference returned.
VhTrafo* VhCreateInverseTrafo(VhTrafoList* list, int32_t metric, VhTrafo* separation,
                              VhTrafo* generation, VhInverseSample* sample)
{
    if (!list) return nullptr;
    const int32_t n = list->GetSrcDim();
    if (n <= 3)
    {
        if (separation && separation->GetDstDim(0) == 3)
            return VhBuildSeparationInverse(list, metric, separation, nullptr, sample);
        return VhBuildPlainInverse(list, metric, sample);
    }
    if (n == 4 && separation)
        return VhBuildSeparationInverse(list, metric, separation, nullptr, sample);
    if (generation) return VhBuildSeparationInverse(list, metric, separation, generation, sample);
    return VhBuildCIESeparationInverse(list, metric, separation);
}

std::vector<VhObjectPtr<VhTrafo>> VhCreateInverseTrafos(VhTrafoList* list, int32_t metric,
                                                        VhTrafo* separation, VhTrafo* generation,
                                                        int32_t count, VhInverseSample* sample)
{
    // All builds are handed the same sample, the caller's or this local one, so that they can
    // share it instead of working from separate ones.
    VhInverseSample own;
    VhInverseSample* shared = sample ? sample : &own;
    std::vector<VhObjectPtr<VhTrafo>> inverses;
    // A count of 0 or less still gives one inverse. A null list gives null entries, not an empty
    // vector.
    for (int32_t w = 0; w < std::max(count, 1); ++w)
        inverses.emplace_back(VhCreateInverseTrafo(list, metric, separation, generation, shared),
                              true);
    return inverses;
}

VhTrafo* VhBuildCIESeparationInverse(VhTrafoList* list, int32_t metric, VhTrafo* separation)
{
    if (!list) VH_THROW_MSG(VhArgErr, "no forward model to invert");
    // The fast ink model answers in the colour type the metric compares in.
    VhObjectPtr<VhTrafoList> forward(new VhTrafoList, true);
    forward->Append(list, false);
    const VhColorType outType = list->GetDstType(0);
    // A negative metric stands for Auto here, and further down leaves the inverse with the metric
    // it was made with.
    const VhColorDifference difference(metric >= 0 ? metric : VhColorDifference::Auto);
    forward->Append(new VhDefaultColorTrafo(outType, difference.GetColorType(outType)), true);
    VhObjectPtr<VhFastInkTrafo> inks(new VhFastInkTrafo, true);
    VhFastInkModels models;
    models.full = forward.Get();
    inks->BuildFromTrafos(models);

    VhObjectPtr<VhInvColorTrafoCIESeparation> inverse(new VhInvColorTrafoCIESeparation, true);
    inverse->SetRefTrafo(inks.Get(), false);
    if (metric >= 0) inverse->SetMetric(metric);
    inverse->SetCMYSeparation(separation, false);
    inverse->Prepare();
    // The local pointer gives up its reference on return; this extra one passes to the caller.
    inverse->Retain();
    return inverse.Get();
}

VhLinkGenericTrafo* VhLinkInverseTrafo(VhTrafo* chain, VhInvColorTrafo* inverse, int32_t quality,
                                       VhProgress* progress)
{
    if (!chain || !inverse) return nullptr;
    return VhLinkInverseTrafo({VhLinkInverseWorker{VhObjectPtr<VhTrafo>(chain), inverse}}, quality,
                              progress);
}

// Each worker needs a chain and an inverse of its own, because an inverse serves one thread at a
// time, and the inverse must be the one its chain runs through, or the start values set below miss
// the search. The chains must be equal: types, dimensions and error limit are read from the first.
VhLinkGenericTrafo* VhLinkInverseTrafo(const std::vector<VhLinkInverseWorker>& workers,
                                       int32_t quality, VhProgress* progress)
{
    if (workers.empty()) return nullptr;
    for (const VhLinkInverseWorker& worker : workers)
        if (!worker.chain.Get() || !worker.inverse) return nullptr;
    VhTrafo* chain = workers.front().chain.Get();
    const VhColorType inType = chain->GetSrcType();
    const VhColorType outType = chain->GetDstType(0);
    const int32_t m = chain->GetSrcDim();
    const double scale = VhColorTypeScale(outType);
    std::vector<std::unique_ptr<SavedSearchSettings>> saved;
    for (const VhLinkInverseWorker& worker : workers)
        saved.push_back(std::make_unique<SavedSearchSettings>(*worker.inverse));

    const int32_t s = VhLinkGridSize(m, quality);
    // g0 is the first grid, s the last one searched and gN the size the table must reach. With g0
    // = 5, s = 9 and gN = 17, the grids of 5 and 9 are searched and the one of 17 is only refined.
    int32_t g0 = std::min(VhLinkGridSize(m, -1), s);
    if (VhIsDeviceColorType(inType)) g0 = std::min(g0, 5);
    const int32_t gN = std::max(VhLinkGridSize(m, -2), s);
    double limit = workers.front().inverse->GetErrorLimit();
    // Below quality 0 the searches may end earlier: the smallest step is four times its default of
    // 0.001 of the scale, and an error of 0.5 is enough.
    if (s < VhLinkGridSize(m, 0))
    {
        for (const VhLinkInverseWorker& worker : workers)
        {
            worker.inverse->SetMinStep(0.004 * scale);
            worker.inverse->SetErrorLimit(0.5);
        }
        limit = 0.5;
    }

    VhTrafoList input, output;
    std::vector<VhObjectPtr<VhTrafo>> middles;
    for (const VhLinkInverseWorker& worker : workers)
    {
        VhObjectPtr<VhTrafoList> middle(new VhTrafoList, true);
        VhTrafoList ownInput, ownOutput;
        // The first worker's input and output parts go into the link; those of the others are
        // dropped, and just their middles are kept for searching.
        VhSplitTrafoForLink(worker.chain.Get(), middles.empty() ? input : ownInput, *middle,
                            middles.empty() ? output : ownOutput, gN);
        middles.push_back(VhObjectPtr<VhTrafo>(middle.Get()));
    }
    VhTrafo& middle = *middles.front();

    // Device values start their nodes from a colour model of the middle on the coarse grid: the
    // inverse behind them is too slow to evaluate every node of the start table.
    VhTrafo* nodeSource = &middle;
    VhObjectPtr<VhTrafo> fitted;
    const bool cie = VhIsCIEColorType(inType);
    if (!cie)
    {
        VhMatrix grid;
        VhMakeGridChart(grid, inType, g0);
        VhSubProgress sampling(progress, 0.0, 0.2);
        // Each node is a search of its own: pieces of a few nodes leave little to the last
        // workers.
        const VhMatrix values = VhApplyMatrixSplit(grid, middles, progress ? &sampling : nullptr,
                                                   kSampledPieceNodes);
        const int32_t method =
            m == chain->GetDstDim(m) ? 4 | VhModelFine : 3 | VhModelFine | VhModelLinearize;
        fitted = VhObjectPtr<VhTrafo>(VhBuildColorModel(grid, values, method, nullptr), true);
        nodeSource = fitted.Get();
    }
    VhSubProgress solving(progress, cie ? 0.0 : 0.2, 1.0);
    VhProgress* solveProgress = progress ? &solving : nullptr;

    const VhVector low = VhColorRangeMin(inType, 0), high = VhColorRangeMax(inType, 0);
    const int64_t total = CountSolvedNodes(m, g0, s, low, high);
    VhObjectPtr<VhTrafoLutTrafo> table(new VhTrafoLutTrafo(2), true);
    table->SetRange(low, high);
    table->SetTrafo(nodeSource, VhRefArray<int32_t>(m, g0), VhTrafoLutTrafo::ModeTable);
    if (inType == VhColorTypeRGB)
    {
        // Without an explicit start value the inverse picks its own for the two end nodes, which
        // are then taken from the middle itself instead of the fitted model.
        for (const VhLinkInverseWorker& worker : workers)
            worker.inverse->SetStartValue(VhVector());
        const int32_t last = table->GetNodeCount() - 1;
        for (int32_t node : {0, last})
            table->SetNodeValue(node, middle.Apply(table->GetNodePosition(node)));
    }

    int64_t counted = 0;
    auto reported = std::chrono::steady_clock::now();
    std::vector<int32_t> nodes;
    std::vector<VhVector> positions, values;
    for (int32_t p = g0;;)
    {
        nodes.clear();
        positions.clear();
        values.clear();
        // Positions and values are copied out before the workers start, so that the pieces need no
        // access to the table. Past s nothing is collected, and the level is just refined.
        for (int32_t node = 0; p <= s && node < table->GetNodeCount(); ++node)
        {
            const VhVector x = table->GetNodePosition(node);
            VhVector f = table->GetNodeValue(node);
            f.Unshare();
            VhLimitColor(f, 0.0);
            // These nodes keep the value the refinement gave them. CountSolvedNodes leaves out the
            // same ones.
            if (p > g0 && m >= 4 && x[3] > 99.0) continue;
            nodes.push_back(node);
            positions.push_back(x);
            values.push_back(f);
        }
        // Every node's search starts from its own value alone, so the nodes of a grid go to the
        // workers in pieces of a fixed size.
        const int32_t count = int32_t(nodes.size());
        // Rounds up: 20 nodes make two pieces, of 16 and 4.
        const int32_t pieces = (count + kSearchPieceNodes - 1) / kSearchPieceNodes;
        VhRunPieces(
            pieces, int32_t(std::min<size_t>(workers.size(), size_t(std::max(pieces, 1)))),
            [&](int32_t piece, int32_t worker)
            {
                VhInvColorTrafo& inverse = *workers[size_t(worker)].inverse;
                VhTrafo& own = *middles[size_t(worker)];
                const int32_t end = std::min(count, (piece + 1) * kSearchPieceNodes);
                for (int32_t i = piece * kSearchPieceNodes; i < end; ++i)
                {
                    const VhVector& x = positions[size_t(i)];
                    VhVector& f = values[size_t(i)];
                    inverse.SetStartStep(scale / p);
                    inverse.SetStartValue(f);
                    // This search also sets the target that both NodeError calls below measure
                    // against, so it has to come first and use the same inverse.
                    const VhVector e = own.Apply(x);
                    const double before = NodeError(inverse, f);
                    const double after = NodeError(inverse, e);
                    if (before > limit && after < before)
                    {
                        const double change = e.MaxAbsDifference(f) / scale;
                        if (change > 0.0)
                        {
                            // The weight is the error gained per change of the device value, so a
                            // far jump for a small gain moves the node only a little. With errors
                            // of 1 before and 0.6 after, and a change of 0.2 of the scale, w = 0.1
                            // * 0.4 / 0.2 = 0.2, and the node goes a fifth of the way.
                            double w = 0.1 * (before - after) / change;
                            // Doubles the weight where the fourth channel is 0 and leaves it alone
                            // at 100: the 0.2 above becomes 0.4 at 0 and 0.3 at 50.
                            if (m > 3) w *= 2.0 - 0.01 * x[3];
                            w = std::clamp(w, 0.0, 1.0);
                            for (int32_t c = 0; c < f.GetSize(); ++c)
                                f[c] = w * e.GetValue(c) + (1.0 - w) * f[c];
                        }
                    }
                }
            },
            [&](int32_t finished)
            {
                const auto now = std::chrono::steady_clock::now();
                if (!solveProgress || now - reported < std::chrono::milliseconds(200)) return;
                // The last piece may be short, so finished pieces times 16 can exceed the level's
                // nodes: two pieces of 20 nodes would count as 32.
                const int64_t done =
                    counted + std::min<int64_t>(count, int64_t(finished) * kSearchPieceNodes);
                solveProgress->SetProgress(double(done) / double(total));
                reported = now;
            });
        counted += count;
        // Written back once the whole level is done, and before Refine, which derives the next
        // level's start values from these.
        for (int32_t i = 0; i < count; ++i)
            table->SetNodeValue(nodes[size_t(i)], values[size_t(i)]);
        // A quality between the refined sizes never equals one of them: the levels end at or
        // beyond the final size.
        if (p >= gN) break;
        table->Refine(1.0, 0);
        p = 2 * p - 1;
    }

    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    link->SetColorTypes(inType, outType);
    link->SetQuality(gN);
    // The table keeps the cell it interpolates in: every worker samples a copy of its own.
    std::vector<VhObjectPtr<VhTrafo>> tables{VhObjectPtr<VhTrafo>(table.Get())};
    for (size_t w = 1; w < workers.size(); ++w)
        tables.push_back(VhObjectPtr<VhTrafo>(new VhTrafoLutTrafo(*table), true));
    link->BuildLinkSplit(input.GetCount() ? &input : nullptr, tables,
                         output.GetCount() ? &output : nullptr, nullptr);
    if (progress) progress->SetProgress(1.0);
    // Hands the caller a reference that outlasts the local pointer.
    link->Retain();
    return link.Get();
}

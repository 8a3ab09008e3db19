#include "VhChainTools.h"

#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGamutMapping.h"
#include "VhInvColorTrafo.h"
#include "VhInverseBuilders.h"
#include "VhLUTSmoothing.h"
#include "VhLinkGenericTrafo.h"
#include "VhMathTools.h"
#include "VhObjectPtr.h"
#include "VhSplitRun.h"
#include "VhThread.h"
#include "VhTrafo.h"
#include "VhTrafoList.h"
#include "VhTrafoTools.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
// Bounds of the first bisection level: this fraction of each channel's range per unit of colour
// difference between the path's ends; every level halves them.
constexpr double kToleranceShare = 0.005;

VhVector Mean(const VhVector& a, const VhVector& b)
{
    return VhScaleVector(0.5, VhAddVectors(a, b));
}

// Puts the inverse's limit function and start value back on every path out of the bisection.
class InverseState
{
public:
    explicit InverseState(VhInvColorTrafo* inverse) : m_Inverse(inverse)
    {
        if (!inverse) return;
        m_Limit = VhObjectPtr<VhTrafo>(inverse->GetLimitFunction());
        m_Start = inverse->GetExplicitStartValue();
    }
    InverseState(const InverseState&) = delete;
    InverseState& operator=(const InverseState&) = delete;
    ~InverseState()
    {
        if (!m_Inverse) return;
        m_Inverse->SetLimitFunction(m_Limit.Get(), false);
        m_Inverse->SetStartValue(m_Start);
    }

private:
    VhInvColorTrafo* m_Inverse;
    VhObjectPtr<VhTrafo> m_Limit;
    VhVector m_Start;
};

// The chains on a path of 2^j + 1 colours, ends first, then the midpoints of ever shorter
// intervals, each bounded by what its evaluated neighbours predict. A level's midpoints depend
// only on the levels before, so they go to the workers, worker w through chains[w] with bounds of
// its own.
VhMatrix Bisect(const std::vector<VhObjectPtr<VhTrafo>>& chains, const VhMatrix& path)
{
    const int32_t n = path.GetCols();
    struct Worker
    {
        VhTrafo* chain = nullptr;
        VhInvColorTrafo* inverse = nullptr;
        VhObjectPtr<VhLimitVectorFunc> limit;
        std::unique_ptr<InverseState> restore;
    };
    std::vector<Worker> workers(chains.size());
    for (size_t w = 0; w < chains.size(); ++w)
    {
        Worker& worker = workers[w];
        worker.chain = chains[w].Get();
        VhTrafo* found = VhFindTrafoOfClass(worker.chain, "VhInvColorTrafo");
        worker.inverse =
            found ? static_cast<VhInvColorTrafo*>(found->CastTo("VhInvColorTrafo")) : nullptr;
        worker.limit = VhObjectPtr<VhLimitVectorFunc>(new VhLimitVectorFunc, true);
        worker.restore = std::make_unique<InverseState>(worker.inverse);
    }

    VhMatrix results, devices;
    // Without an inverse the chain's result is the device value and the bounds act on it.
    const auto evaluate = [&](int32_t q, Worker& worker)
    {
        VhVector result = worker.chain->Apply(path.GetColumn(q));
        VhVector device;
        if (worker.inverse)
            worker.inverse->GetResult(device);
        else
            device = result = worker.limit->Apply(result);
        if (results.GetCols() == 0)
        {
            results = VhMatrix(result.GetSize(), n, result.GetType());
            devices = VhMatrix(device.GetSize(), n, device.GetType());
        }
        results.SetColumn(q, result);
        devices.SetColumn(q, device);
    };
    evaluate(0, workers.front());
    evaluate(n - 1, workers.front());
    // The midpoints start from given values, but an inverse keeps the start step of its last
    // search from a start of its own: every other worker goes through the ends too, so that its
    // inverse searches as the first worker's does.
    const int32_t others = int32_t(workers.size()) - 1;
    VhRunPieces(
        others, std::min(others, VhProcessorCount()),
        [&](int32_t piece, int32_t)
        {
            VhTrafo& chain = *workers[size_t(piece) + 1].chain;
            chain.Apply(path.GetColumn(0));
            chain.Apply(path.GetColumn(n - 1));
        },
        VhPiecesFinished());
    for (Worker& worker : workers)
        if (worker.inverse) worker.inverse->SetLimitFunction(worker.limit.Get(), false);

    const VhColorType deviceType = devices.GetType();
    const double span = VhColorDifference().Difference(path.GetColumn(0), path.GetColumn(n - 1));
    VhVector tolerance(devices.GetRows(), deviceType);
    for (int32_t i = 0; i < tolerance.GetSize(); ++i)
        tolerance[i] = (VhColorChannelMax(deviceType, i) - VhColorChannelMin(deviceType, i)) *
                       kToleranceShare * span;
    // The midpoint q between the evaluated columns q - h and q + h.
    const auto searchMidpoint = [&](int32_t q, int32_t h, Worker& worker)
    {
        const VhVector left = devices.GetColumn(q - h);
        const VhVector right = devices.GetColumn(q + h);
        const VhVector outerLeft = q < 3 * h ? left : Mean(left, devices.GetColumn(q - 3 * h));
        const VhVector outerRight =
            q + 3 * h >= n ? right : Mean(right, devices.GetColumn(q + 3 * h));
        VhVector lower, upper;
        VhNarrowChannelBounds(lower, upper, outerLeft, left, right, outerRight, tolerance);
        // Values of no colour type have no range to keep to.
        if (VhColorTypeClass(deviceType) != 0)
        {
            VhLimitColor(lower, 0.0);
            VhLimitColor(upper, 0.0);
        }
        worker.limit->SetLimits(lower, upper);
        if (worker.inverse) worker.inverse->SetStartValue(Mean(left, right));
        evaluate(q, worker);
    };
    for (int32_t h = (n - 1) / 2; h >= 1; h /= 2)
    {
        tolerance = VhScaleVector(0.5, tolerance);
        const int32_t midpoints = (n - 1) / (2 * h);
        // The first midpoint's error along the path, as one thread going along it would meet it.
        VhRunPiecesFirstErrorInOrder(midpoints,
                                     std::min<int32_t>(midpoints, int32_t(workers.size())),
                                     [&](int32_t piece, int32_t w)
                                     { searchMidpoint(h + 2 * h * piece, h, workers[size_t(w)]); });
    }
    return results;
}

// The position of the last inverse colour transform among the members, -1 without one.
int32_t LastInverse(const VhTrafoList& members)
{
    int32_t last = members.GetCount() - 1;
    while (last >= 0 && !members.GetAt(last)->CastTo("VhInvColorTrafo"))
        --last;
    return last;
}

// The members up to the last inverse as a list of their own; no chain without an inverse.
VhLinkInverseWorker FrontOf(const VhTrafoList& members)
{
    const int32_t last = LastInverse(members);
    if (last < 0) return {};
    VhObjectPtr<VhTrafoList> front(new VhTrafoList, true);
    for (int32_t i = 0; i <= last; ++i)
        front->Append(members.GetAt(i), false);
    return {VhObjectPtr<VhTrafo>(front.Get()),
            static_cast<VhInvColorTrafo*>(members.GetAt(last)->CastTo("VhInvColorTrafo"))};
}
} // namespace

VhMatrix VhApplyAlongPath(VhTrafo* chain, const VhMatrix& path)
{
    return VhApplyAlongPath({VhObjectPtr<VhTrafo>(chain)}, path);
}

VhMatrix VhApplyAlongPath(const std::vector<VhObjectPtr<VhTrafo>>& chains, const VhMatrix& path)
{
    if (chains.empty()) VH_THROW_MSG(VhArgErr, "no chain to apply along the path");
    for (const VhObjectPtr<VhTrafo>& chain : chains)
        if (!chain.Get()) VH_THROW_MSG(VhArgErr, "no chain to apply along the path");
    const int32_t n = path.GetCols();
    if (n <= 2) return chains.front()->ApplyMatrix(path);
    int64_t size = 3;
    while (size < n)
        size = 2 * size - 1;
    if (size > INT32_MAX)
        VH_THROW_MSG(VhArgErr, VhString::Format("a path of %d colours is too long", n).CStr());
    const VhMatrix resampled = VhResampleMatrixRows(path, int32_t(size));
    return VhResampleMatrixRows(Bisect(chains, resampled), n);
}

void VhLinkChainThroughInverse(VhTrafoList* chain, int32_t quality, int32_t kind,
                               VhProgress* progress)
{
    VhLinkChainThroughInverse({VhObjectPtr<VhTrafoList>(chain)}, quality, kind, progress);
}

void VhLinkChainThroughInverse(const std::vector<VhObjectPtr<VhTrafoList>>& chains, int32_t quality,
                               int32_t kind, VhProgress* progress)
{
    // Checked first, so that a bad kind never leaves the chain half rebuilt.
    if (kind < 0 || kind > 2)
        VH_THROW_MSG(VhArgErr, VhString::Format("link kind %d is not 0, 1 or 2", kind).CStr());
    if (chains.empty() || !chains.front().Get()) return;
    std::vector<VhObjectPtr<VhTrafoList>> opened;
    for (const VhObjectPtr<VhTrafoList>& chain : chains)
    {
        VhObjectPtr<VhTrafoList> members(new VhTrafoList, true);
        if (chain.Get()) members->AppendList(chain.Get(), true);
        opened.push_back(members);
    }
    const VhTrafoList& members = *opened.front();
    const int32_t last = LastInverse(members);
    if (last < 0) return;

    // The link is built from lists of its own and the chain changed only once it exists.
    std::vector<VhLinkInverseWorker> workers;
    std::vector<VhObjectPtr<VhTrafo>> fronts;
    for (const VhObjectPtr<VhTrafoList>& own : opened)
    {
        workers.push_back(FrontOf(*own));
        fronts.push_back(workers.back().chain);
    }
    VhObjectPtr<VhLinkGenericTrafo> link;
    if (kind == 2)
        link =
            VhObjectPtr<VhLinkGenericTrafo>(VhLinkInverseTrafo(workers, quality, progress), true);
    else
    {
        link = VhObjectPtr<VhLinkGenericTrafo>(new VhLinkGenericTrafo, true);
        link->LinkTrafoSplit(fronts, quality, progress);
        if (kind == 1) VhSmoothLUT(link.Get(), 0, 0.0);
    }
    if (!link.Get()) VH_THROW_MSG(VhPtrInvalid, "the chain gave no link");

    // The members before the inverse still run, but the link sees the chain's input.
    const VhColorType type = fronts.front()->GetSrcType();
    VhObjectPtr<VhUseRefVectorTrafo> input(new VhUseRefVectorTrafo, true);
    VhObjectPtr<VhTrafoList> rebuilt(new VhTrafoList, true);
    rebuilt->Append(new VhDefaultColorTrafo(type, type), true);
    rebuilt->Append(new VhSetRefVectorTrafo(input.Get(), false), true);
    for (int32_t i = 0; i < last; ++i)
        rebuilt->Append(members.GetAt(i), false);
    rebuilt->Append(input.Get(), false);
    rebuilt->Append(link.Get(), false);
    for (int32_t i = last + 1; i < members.GetCount(); ++i)
        rebuilt->Append(members.GetAt(i), false);
    VhTrafoList* chain = chains.front().Get();
    chain->RemoveAll();
    chain->AppendList(rebuilt.Get(), false);
}

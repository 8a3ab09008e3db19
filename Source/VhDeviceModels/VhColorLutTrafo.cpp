#include "VhColorLutTrafo.h"

#include "VhColorSetAnalysis.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGeneralInterpolation.h"
#include "VhInterpolationPointSet.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhSplitApply.h"
#include "VhSplitRun.h"
#include "VhStatistics.h"
#include "VhThread.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

namespace
{
// Class bits are read at grid points and device values, which are exact.
constexpr double ClassTolerance = 1e-8;

// At least count columns of the class: the scan ends at the count-th, since every pass of a fit
// asks again of the same tens of thousands of colours.
bool HasColorsOfClass(const VhMatrix& colors, uint32_t mask, int32_t count)
{
    if (count <= 0) return true;
    // A fit asks this of every sample at every grid size: in pieces over the workers, each with
    // one vector refilled per column, and no piece looks further once enough are found.
    constexpr int32_t pieceColumns = 1024;
    const int32_t rows = colors.GetRows();
    const int32_t cols = colors.GetCols();
    const int32_t pieces = (cols + pieceColumns - 1) / pieceColumns;
    std::atomic<int32_t> found{0};
    VhRunPieces(
        pieces, std::min(VhProcessorCount(), pieces),
        [&](int32_t piece, int32_t)
        {
            VhVector color(rows, colors.GetType());
            const int32_t end = std::min(cols, (piece + 1) * pieceColumns);
            for (int32_t j = piece * pieceColumns; j < end && found.load() < count; ++j)
            {
                for (int32_t r = 0; r < rows; ++r)
                    color[r] = colors(r, j);
                if (VhClassifyColor(color, ClassTolerance) & mask) found.fetch_add(1);
            }
        },
        VhPiecesFinished());
    return found.load() >= count;
}

// Error score of a table: mean and largest miss blended, so that neither alone decides. Each
// piece measures the misses of its own columns through its worker's copy of the table (a table
// keeps the cell it interpolates in), so that no matrix of every answer is made and joined on the
// calling thread, which cost it more than the statistics; the pieces are those of
// VhApplyMatrixSplit and the arithmetic that of VhColumnDistances, so the score is theirs.
double ErrorScore(VhColorLutTrafo& table, const VhMatrix& device, const VhMatrix& measured)
{
    const int32_t columns = device.GetCols();
    const int32_t rows = measured.GetRows();
    if (measured.GetCols() != columns)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d device values but %d measured colours",
                                                     columns, measured.GetCols())
                                        .CStr());
    VhVector misses(columns);
    double* out = columns > 0 ? &misses[0] : nullptr;
    const auto chains = VhWorkerChains(
        columns, [&] { return VhObjectPtr<VhTrafo>(new VhTrafoLutTrafo(table), true); });
    VhRunColumnPieces(
        columns, int32_t(chains.size()),
        [&](int32_t first, int32_t count, int32_t worker)
        {
            const VhMatrix answers =
                chains[size_t(worker)]->ApplyMatrix(VhPieceColumns(device, first, count), nullptr);
            if (answers.GetCols() != count || answers.GetRows() != rows)
                VH_THROW_MSG(VhDimMismatch, "a table answers with another shape of colours");
            for (int32_t c = 0; c < count; ++c)
            {
                double sum = 0.0;
                for (int32_t r = 0; r < rows; ++r)
                {
                    const double d = measured(r, first + c) - answers(r, c);
                    sum += d * d;
                }
                out[first + c] = std::sqrt(sum);
            }
        },
        VhPiecesFinished());
    return VhRunningStatistics(misses).GetBlendedMagnitude();
}

// The table emptied onto the grid with the source's channels and colour types, as a sampled table.
void SetUpLike(VhColorLutTrafo& table, VhColorLutTrafo& source,
               const VhRefArray<int32_t>& gridSizes)
{
    const int32_t n = source.GetSrcDim();
    const VhColorType srcType = source.GetSrcType();
    table.Setup(n, source.GetDstDim(n), srcType, source.GetDstType(srcType), gridSizes,
                VhTrafoLutTrafo::ModeTable);
}

// A new table of the source's kind holding its node values on the given grid. Each piece of
// VhSplitApplyColumns nodes reads its positions and writes its answers straight into the new
// table (distinct nodes, in a table of its own), so no matrix of every node is made, emptied and
// joined on the calling thread; the pieces are those of VhApplyMatrixSplit, so are the values.
VhObjectPtr<VhColorLutTrafo> SampledTable(VhColorLutTrafo& source,
                                          const VhRefArray<int32_t>& gridSizes)
{
    VhObjectPtr<VhColorLutTrafo> table(new VhColorLutTrafo(source.GetKind()), true);
    SetUpLike(*table, source, gridSizes);
    const int32_t nodes = table->GetNodeCount();
    const int32_t n = source.GetSrcDim();
    const auto chains = VhWorkerChains(
        nodes, [&] { return VhObjectPtr<VhTrafo>(new VhTrafoLutTrafo(source), true); });
    VhRunColumnPieces(
        nodes, int32_t(chains.size()),
        [&](int32_t first, int32_t count, int32_t worker)
        {
            VhMatrix positions(n, count, source.GetSrcType());
            for (int32_t c = 0; c < count; ++c)
                positions.SetColumn(c, table->GetNodePosition(first + c));
            const VhMatrix values = chains[size_t(worker)]->ApplyMatrix(positions, nullptr);
            if (values.GetCols() != count)
                VH_THROW_MSG(VhDimMismatch, "a table answers with another number of colours");
            for (int32_t c = 0; c < count; ++c)
                table->SetNodeValue(first + c, values.GetColumn(c));
        },
        VhPiecesFinished());
    return table;
}

// The table set up again on from's grid, holding from's node values as they are: a refinement
// copies between tables of one grid, where reading each node back through the interpolation
// costs as much as a new grid. A sampled table's values are shared until either side writes.
void TakeNodes(VhColorLutTrafo& table, VhColorLutTrafo& from)
{
    if (from.GetTableMode() == VhTrafoLutTrafo::ModeTable)
    {
        table.ShareNodes(from);
        return;
    }
    SetUpLike(table, from, from.GetGridSizes());
    const int32_t nodes = table.GetNodeCount();
    for (int32_t i = 0; i < nodes; ++i)
        table.SetNodeValue(i, from.GetNodeValue(i));
}
} // namespace

VhColorLutTrafo::VhColorLutTrafo(int32_t kind) : VhTrafoLutTrafo(kind) {}

VhColorLutTrafo::VhColorLutTrafo(const VhColorLutTrafo& other)
    : VhTrafoLutTrafo(other), m_ValueMin(other.m_ValueMin), m_ValueMax(other.m_ValueMax),
      m_SampleMask(other.m_SampleMask), m_TargetMask(other.m_TargetMask),
      m_FixedNodeMask(other.m_FixedNodeMask)
{
}

std::unique_ptr<VhLutTrafo> VhColorLutTrafo::CopyForLearning()
{
    // A subclass may learn otherwise than its copy would.
    if (GetTableMode() != ModeTable || typeid(*this) != typeid(VhColorLutTrafo)) return nullptr;
    return std::unique_ptr<VhLutTrafo>(new VhColorLutTrafo(*this));
}

int32_t VhColorLutTrafo::Setup(int32_t srcDim, int32_t dstDim, VhColorType srcType,
                               VhColorType dstType, const VhRefArray<int32_t>& gridSizes,
                               int32_t mode)
{
    SetRange(VhColorRangeMin(srcType, VhColorEncodingNominal),
             VhColorRangeMax(srcType, VhColorEncodingNominal));
    return VhTrafoLutTrafo::Setup(srcDim, dstDim, srcType, dstType, gridSizes, mode);
}

int32_t VhColorLutTrafo::Learn(const VhMatrix& srcPoints, const VhMatrix& dstPoints, int32_t flags)
{
    if (srcPoints.GetCols() <= 0) return 0;
    const VhColorType type = dstPoints.GetType();
    VhVector low = VhColorRangeMin(type, VhColorEncodingNominal);
    VhVector high = VhColorRangeMax(type, VhColorEncodingNominal);
    if ((flags & (VhColorLutKeepInRange | VhColorLutLimitColors)) &&
        low.GetSize() != dstPoints.GetRows())
        VH_THROW_MSG(VhWrongDataType,
                     VhString::Format("no channel range of %d values for measured type %s",
                                      dstPoints.GetRows(), VhColorTypeName(type).CStr())
                         .CStr());
    if (flags & VhColorLutLimitColors)
    {
        const double margin = flags & VhColorLutKeepInRange ? 0.025 : 0.05;
        for (int32_t i = 0; i < low.GetSize(); ++i)
        {
            const double width = high[i] - low[i];
            low[i] -= margin * width;
            high[i] += margin * width;
        }
    }
    m_ValueMin = low;
    m_ValueMax = high;

    // Corrections are spread over the corners of a multilinear cell whatever kind evaluates.
    const int32_t kind = m_Kind;
    m_Kind = VhHyperSquareMultilinear;
    const bool staged = m_SampleMask == 0 && m_TargetMask == 0 && m_FixedNodeMask == 0;
    int32_t count = 0;
    try
    {
        count = staged ? LearnInStages(srcPoints, dstPoints, flags | VhLearnWeightedMean)
                       : VhTrafoLutTrafo::Learn(srcPoints, dstPoints, flags | VhLearnWeightedMean);
    }
    catch (...)
    {
        m_Kind = kind;
        if (staged) SetMasks(0, 0, 0);
        throw;
    }
    m_Kind = kind;
    return count;
}

int32_t VhColorLutTrafo::LearnInStages(const VhMatrix& srcPoints, const VhMatrix& dstPoints,
                                       int32_t flags)
{
    struct Stage
    {
        uint32_t sample;
        uint32_t target;
        uint32_t fixed;
    };
    constexpr uint32_t corner = VhPatchAllAtEnds;
    constexpr uint32_t surface = VhPatchSomeAtEnds;
    constexpr uint32_t neutral = VhPatchNeutral;
    std::vector<Stage> stages;
    if (VhIsDeviceColorType(srcPoints.GetType()))
        stages = {{corner, 0, 0}, {surface, 0, corner}, {0, 0, corner | surface}};
    else if (HasColorsOfClass(srcPoints, neutral, 11))
        stages = {{surface, 0, 0}, {neutral, 0, surface}, {0, 0, surface | neutral}};
    else
        stages = {{surface, 0, 0}, {0, 0, surface}};
    int32_t count = 0;
    for (const Stage& stage : stages)
    {
        SetMasks(stage.sample, stage.target, stage.fixed);
        count = VhTrafoLutTrafo::Learn(srcPoints, dstPoints, flags);
    }
    SetMasks(0, 0, 0);
    return count;
}

void VhColorLutTrafo::SetMasks(uint32_t sampleMask, uint32_t targetMask, uint32_t fixedNodeMask)
{
    m_SampleMask = sampleMask;
    m_TargetMask = targetMask;
    m_FixedNodeMask = fixedNodeMask;
}

void VhColorLutTrafo::LearnSample(const VhVector& in, const VhVector& target)
{
    if (m_SampleMask != 0 || m_TargetMask != 0)
    {
        const bool chosen =
            (m_SampleMask != 0 && (VhClassifyColor(in, ClassTolerance) & m_SampleMask) != 0) ||
            (m_TargetMask != 0 && (VhClassifyColor(target, ClassTolerance) & m_TargetMask) != 0);
        if (!chosen) return;
    }
    VhTrafoLutTrafo::LearnSample(in, target);
}

VhVector VhColorLutTrafo::GetDifference(const VhVector& current, const VhVector& target)
{
    if (!(m_LearnFlags & VhColorLutLimitColors))
        return VhTrafoLutTrafo::GetDifference(current, target);
    VhVector predicted(current);
    VhVector wanted(target);
    VhLimitColor(predicted, 0.0);
    VhLimitColor(wanted, 0.0);
    return VhTrafoLutTrafo::GetDifference(predicted, wanted);
}

void VhColorLutTrafo::AddToCorner(int32_t corner, double weight, const VhVector& delta)
{
    if (m_FixedNodeMask != 0 &&
        (VhClassifyColor(GetSrcPoint(corner), ClassTolerance) & m_FixedNodeMask) != 0)
        return;
    if (!(m_LearnFlags & (VhColorLutKeepInRange | VhColorLutLimitColors)))
    {
        VhTrafoLutTrafo::AddToCorner(corner, weight, delta);
        return;
    }
    const VhVector current = GetDstPoint(corner);
    const int32_t n = delta.GetSize();
    if (current.GetSize() != n || m_ValueMin.GetSize() != n)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("correction of %d values for a node of %d", n,
                                                     current.GetSize())
                                        .CStr());
    // Only the part of the correction that stays in range reaches the node.
    VhVector kept(delta);
    for (int32_t i = 0; i < n; ++i)
        kept[i] = std::clamp(current[i] + delta[i], m_ValueMin[i], m_ValueMax[i]) - current[i];
    VhTrafoLutTrafo::AddToCorner(corner, weight, kept);
}

int32_t VhNextColorLutGridSize(int32_t size, int32_t finalSize, bool cieSource)
{
    int32_t next = cieSource ? std::max(size * 9 / 8, size + 1) : std::max(size * 5 / 4, size + 1);
    if (cieSource && next % 2 == 0) ++next;
    return std::min(next, finalSize);
}

VhColorLutTrafo* VhMakeColorLutTrafo(const VhMatrix& device, const VhMatrix& measured,
                                     int32_t startGrid, int32_t finalGrid, int32_t fitFlags,
                                     VhProgress* progress)
{
    if (measured.GetCols() != device.GetCols())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d device values but %d measured colours",
                                                     device.GetCols(), measured.GetCols())
                                        .CStr());
    if (device.GetCols() <= 0) VH_THROW_MSG(VhArgErr, "no samples to build a lookup table from");
    // The grid spans the nominal range of the device type; without one it would not fit the data.
    if (VhColorRangeMin(device.GetType(), VhColorEncodingNominal).GetSize() != device.GetRows())
        VH_THROW_MSG(VhWrongDataType,
                     VhString::Format("no channel range of %d values for device type %s",
                                      device.GetRows(), VhColorTypeName(device.GetType()).CStr())
                         .CStr());
    const bool cie = VhIsCIEColorType(device.GetType());
    const int32_t channels = device.GetRows();
    const int32_t start =
        cie && startGrid < 2 ? std::clamp(finalGrid, 2, 3) : std::max(startGrid, 2);

    // CIE sources interpolate multilinearly, devices by simplices with black linear.
    VhObjectPtr<VhColorLutTrafo> table(
        new VhColorLutTrafo(cie ? VhHyperSquareMultilinear : VhHyperSquareSimplexLinear), true);
    // A point set keeps the points it found for the last colour: one per worker.
    table->SampleOverWorkers(
        [&]
        {
            VhInterpolationPointSet* samples = new VhInterpolationPointSet(
                new VhGeneralInterpolation(0.1, 100), new VhFindNextRangePoints(0.1), true);
            VhObjectPtr<VhTrafo> held(samples, true);
            samples->SetAllPoints(device, measured);
            return held;
        },
        VhRefArray<int32_t>(channels, start));
    for (int32_t size = table->GetGridSize(0); size < finalGrid; size = table->GetGridSize(0))
    {
        const int32_t next = VhNextColorLutGridSize(size, finalGrid, cie);
        VhSubProgress level(progress, double(size) / finalGrid, double(next) / finalGrid);
        table = SampledTable(*table, VhRefArray<int32_t>(channels, next));
        VhRefineColorLut(table.Get(), device, measured, 1, fitFlags, &level);
    }
    if (progress) progress->SetProgress(1.0);
    VhColorLutTrafo* result = table.Get();
    result->Retain();
    return result;
}

void VhRefineColorLut(VhColorLutTrafo* table, const VhMatrix& device, const VhMatrix& measured,
                      int32_t passes, int32_t fitFlags, VhProgress* progress)
{
    if (!table || device.GetCols() <= 0) return;
    double score = ErrorScore(*table, device, measured);
    VhObjectPtr<VhColorLutTrafo> work(new VhColorLutTrafo(table->GetKind()), true);
    TakeNodes(*work, *table);
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        if (progress) progress->SetProgress(double(pass) / passes);
        work->Learn(device, measured, fitFlags);
        const double fitted = ErrorScore(*work, device, measured);
        if (fitted > score) break;
        TakeNodes(*table, *work);
        score = fitted;
    }
    if (progress) progress->SetProgress(1.0);
}

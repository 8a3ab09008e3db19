#include "VhLutTrafo.h"

#include "VhError.h"
#include "VhSplitRun.h"
#include "VhStatistics.h"
#include "VhThread.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <unordered_map>

namespace
{
// Accumulators hold at most this many doubles.
constexpr int64_t kMaxAccumulatorValues = INT32_MAX;
// Samples in one piece of a divided learning pass: fixed, so that the pieces do not depend on the
// number of processors.
constexpr int32_t kLearnPieceSamples = 16;

// Beyond this many bytes in all, a divided pass's emptied lists are freed.
constexpr size_t kMaxSpareCorrectionBytes = size_t(8) << 20;

void CheckAccumulatorSize(int64_t nodes, int64_t rows)
{
    if (rows > 0 && nodes > kMaxAccumulatorValues / rows)
        VH_THROW_MSG(VhMemFullErr,
                     VhString::Format("learning accumulators of %lld nodes x %lld values",
                                      static_cast<long long>(nodes), static_cast<long long>(rows))
                         .CStr());
}
} // namespace

thread_local std::vector<VhLutTrafo::SpareRecord> VhLutTrafo::t_SpareRecords;
thread_local size_t VhLutTrafo::t_SpareCorrectionBytes = 0;
thread_local std::vector<size_t> VhLutTrafo::t_SpareMarks;

size_t VhLutTrafo::Corrections::Bytes() const
{
    return nodes.capacity() * sizeof(int32_t) +
           (weights.capacity() + deltas.capacity()) * sizeof(double);
}

VhLutTrafo::VhLutTrafo(int32_t kind) : VhHyperSquareTrafo(kind) {}

VhLutTrafo::VhLutTrafo(const VhLutTrafo& other)
    : VhHyperSquareTrafo(other), m_RangeMin(other.m_RangeMin), m_RangeMax(other.m_RangeMax),
      m_CellBase(other.m_CellBase), m_CellChannels(other.m_CellChannels),
      m_GridSizes(other.m_GridSizes), m_NodeCount(other.m_NodeCount)
{
}

VhVector VhLutTrafo::GetSrcPoint(int32_t corner)
{
    return GetNodePosition(GetCornerNode(corner));
}

VhVector VhLutTrafo::GetDstPoint(int32_t corner)
{
    return GetNodeValue(GetCornerNode(corner));
}

void VhLutTrafo::SetDstPoint(int32_t corner, const VhVector& value)
{
    SetNodeValue(GetCornerNode(corner), value);
}

VhVector VhLutTrafo::GetWeights(const VhVector& in)
{
    const int32_t n = in.GetSize();
    VhVector fractions(n);
    const bool ranged = m_RangeMin.GetSize() == n && m_RangeMax.GetSize() == n;
    int32_t base = 0;
    for (int32_t k = 0; k < n; ++k)
    {
        double d = in.GetValue(k);
        if (ranged)
        {
            const double width = m_RangeMax[k] - m_RangeMin[k];
            if (width == 0.0)
                VH_THROW_MSG(VhDivZero,
                             VhString::Format("input range of channel %d is empty", k).CStr());
            d = (d - m_RangeMin[k]) / width;
        }
        const int32_t g = GetGridSize(k);
        if (!(d >= 0.0)) d = 0.0;
        if (d > 1.0) d = 1.0;
        const double p = d * (g - 1);
        int32_t cell = static_cast<int32_t>(p);
        double fraction = p - cell;
        if (cell >= g - 1)
        {
            cell = g < 2 ? 0 : g - 2;
            fraction = g < 2 ? 0.0 : 1.0;
        }
        fractions[k] = fraction;
        base = base * g + cell;
    }
    m_CellBase = base;
    m_CellChannels = n;
    return Weights(m_Kind, fractions);
}

int32_t VhLutTrafo::GetCornerNode(int32_t corner)
{
    int32_t offset = 0;
    for (int32_t k = 0; k < m_CellChannels; ++k)
        offset = offset * GetGridSize(k) + ((corner >> (m_CellChannels - 1 - k)) & 1);
    return m_CellBase + offset;
}

void VhLutTrafo::SetRange(const VhVector& min, const VhVector& max)
{
    m_RangeMin = min;
    m_RangeMax = max;
}

VhVector VhLutTrafo::GetNodePosition(int32_t index)
{
    if (index < 0 || index >= GetNodeCount())
        VH_THROW_MSG(
            VhIndexError,
            VhString::Format("node %d outside a grid of %d", index, GetNodeCount()).CStr());
    const int32_t n = m_GridSizes.GetCount();
    const bool ranged = m_RangeMin.GetSize() == n && m_RangeMax.GetSize() == n;
    VhVector position(n, ranged ? m_RangeMin.GetType() : 0);
    for (int32_t k = n - 1; k >= 0; --k)
    {
        const int32_t g = m_GridSizes.GetAt(k);
        const int32_t i = index % g;
        index /= g;
        double p = g > 1 ? double(i) / double(g - 1) : 0.0;
        if (ranged) p = m_RangeMin[k] + p * (m_RangeMax[k] - m_RangeMin[k]);
        position[k] = p;
    }
    return position;
}

void VhLutTrafo::SetNodeValue(int32_t, const VhVector&)
{
    VH_THROW_MSG(VhUndefProc, "this table's nodes cannot be set");
}

int32_t VhLutTrafo::GetGridSize(int32_t channel) const
{
    if (channel < 0 || channel >= m_GridSizes.GetCount())
        VH_THROW_MSG(VhIndexError, VhString::Format("grid channel %d outside 0..%d", channel,
                                                    m_GridSizes.GetCount() - 1)
                                       .CStr());
    return m_GridSizes.GetAt(channel);
}

void VhLutTrafo::SetGridSizes(const VhRefArray<int32_t>& sizes)
{
    m_NodeCount = NodeCountOf(sizes);
    m_GridSizes = sizes;
}

void VhLutTrafo::SetUniformGridSize(int32_t channels, int32_t size)
{
    SetGridSizes(VhRefArray<int32_t>(channels, size));
}

int32_t VhLutTrafo::NodeCountOf(const VhRefArray<int32_t>& sizes)
{
    const int32_t n = sizes.GetCount();
    if (n <= 0) return 0;
    int64_t count = 1;
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t g = sizes.GetAt(k);
        if (g < 1)
            VH_THROW_MSG(VhArgErr,
                         VhString::Format("grid size %d on channel %d (at least 1)", g, k).CStr());
        count *= g;
        if (count > INT32_MAX) VH_THROW_MSG(VhMemFullErr, "grid of more than 2^31 nodes");
    }
    return static_cast<int32_t>(count);
}

void VhLutTrafo::ClearAccumulators()
{
    m_EntryRows = 0;
    m_EntryType = 0;
    m_EntryNodes = {};
    m_EntryWeights = {};
    m_EntrySlots = {};
    m_EntryDeltas = {};
    m_BandNodes = 0;
    m_BandSums = {};
    m_MeansAdded = false;
}

int32_t VhLutTrafo::Learn(const VhMatrix& srcPoints, const VhMatrix& dstPoints, int32_t flags)
{
    if (srcPoints.GetCols() <= 0 || !(flags & VhLearnAccumulate))
        return VhHyperSquareTrafo::Learn(srcPoints, dstPoints, flags);
    const int32_t nodes = GetNodeCount();
    const int32_t rows = dstPoints.GetRows();
    CheckAccumulatorSize(nodes, rows);
    ClearAccumulators();
    int32_t count = 0;
    try
    {
        if (!(flags & VhLearnRobustMean))
        {
            m_EntryRows = rows;
            m_EntryType = dstPoints.GetType();
            // Sums only for the nodes a pass reaches, made as it reaches them: the early stages of
            // a fit reach few, and emptying sums for every node cost more than their learning.
            m_EntrySlots.resize(size_t(nodes));
            VhFillInPieces(m_EntrySlots.data(), m_EntrySlots.size(), int32_t(-1));
            // Reserved, not touched: a band's sums grow as its nodes are reached. Four bands per
            // processor: a pass's corrections crowd into some stretches of nodes (the early
            // stages learn the corners and surfaces alone), and with one band each the others
            // waited for the busiest band's worker.
            const int32_t bands = std::max(1, std::min(4 * VhProcessorCount(), nodes));
            m_BandNodes = std::max(1, (nodes + bands - 1) / bands);
            m_BandSums.resize(size_t(bands));
            for (std::vector<double>& sums : m_BandSums)
                sums.reserve(size_t(m_BandNodes) * (size_t(rows) + 1));
        }
        count = VhHyperSquareTrafo::Learn(srcPoints, dstPoints, flags);
        if (count > 0) FinishLearning();
    }
    catch (const std::bad_alloc&)
    {
        ClearAccumulators();
        VH_THROW_MSG(VhMemFullErr, "learning accumulators cannot be allocated");
    }
    catch (...)
    {
        ClearAccumulators();
        throw;
    }
    ClearAccumulators();
    return count;
}

void VhLutTrafo::AddToCorner(int32_t corner, double weight, const VhVector& delta)
{
    if (!(m_LearnFlags & VhLearnAccumulate))
    {
        VhHyperSquareTrafo::AddToCorner(corner, weight, delta);
        return;
    }
    Accumulate(GetCornerNode(corner), weight, delta.GetData(), delta.GetSize(), delta.GetType());
}

void VhLutTrafo::Accumulate(int32_t node, double weight, const double* delta, int32_t rows,
                            VhColorType type)
{
    if (m_LearnFlags & VhLearnRobustMean)
    {
        if (m_Recording ? m_Recorded.front().nodes.empty() : m_EntryNodes.empty())
        {
            m_EntryRows = rows;
            m_EntryType = type;
        }
        if (rows != m_EntryRows) VH_THROW_MSG(VhDimMismatch, "corrections of different sizes");
    }
    else
    {
        CheckMeanCorrection(node, rows);
    }
    if (m_Recording)
    {
        Corrections& list = m_Recorded[m_Recorded.size() == 1 ? 0 : size_t(node / m_BandNodes)];
        CheckAccumulatorSize(int64_t(list.nodes.size()) + 1, rows);
        list.nodes.push_back(node);
        list.weights.push_back(weight);
        list.deltas.insert(list.deltas.end(), delta, delta + rows);
        return;
    }
    if (m_LearnFlags & VhLearnRobustMean)
    {
        CheckAccumulatorSize(int64_t(m_EntryNodes.size()) + 1, rows);
        m_EntryNodes.push_back(node);
        m_EntryWeights.push_back(weight);
        m_EntryDeltas.insert(m_EntryDeltas.end(), delta, delta + rows);
        return;
    }
    AddToSums(node, weight, delta);
}

void VhLutTrafo::CheckMeanCorrection(int32_t node, int32_t rows) const
{
    const int32_t nodes = m_Recording ? GetNodeCount() : int32_t(m_EntrySlots.size());
    if (node < 0 || node >= nodes || rows != m_EntryRows)
        VH_THROW_MSG(VhIndexError, VhString::Format("correction of node %d", node).CStr());
}

void VhLutTrafo::AddToSums(int32_t node, double weight, const double* delta)
{
    const size_t rows = size_t(m_EntryRows);
    std::vector<double>& sums = m_BandSums[size_t(node / m_BandNodes)];
    int32_t& slot = m_EntrySlots[size_t(node)];
    if (slot < 0)
    {
        slot = int32_t(sums.size() / (rows + 1));
        sums.resize(sums.size() + rows + 1, 0.0);
    }
    double* column = sums.data() + size_t(slot) * (rows + 1);
    const bool weighted = m_LearnFlags & VhLearnWeightedMean;
    for (size_t r = 0; r < rows; ++r)
        column[r] += weighted ? weight * delta[r] : delta[r];
    column[rows] += weighted ? weight : 1.0;
}

const double* VhLutTrafo::NodeSumsOf(size_t node) const
{
    const int32_t slot = m_EntrySlots[node];
    if (slot < 0) return nullptr;
    return m_BandSums[node / size_t(m_BandNodes)].data() + size_t(slot) * (size_t(m_EntryRows) + 1);
}

void VhLutTrafo::AddMeans(double* values, const double* from, size_t first, size_t end) const
{
    // Each node's value plus its mean, as FinishLearning's vectors form them.
    const size_t rows = size_t(m_EntryRows);
    if (from && first < end)
        std::copy(from + first * rows, from + end * rows, values + first * rows);
    for (size_t node = first; node < end; ++node)
    {
        const double* sums = NodeSumsOf(node);
        const double w = sums ? sums[rows] : 0.0;
        if (!(w > 0.0)) continue;
        double* value = values + node * rows;
        for (size_t r = 0; r < rows; ++r)
            value[r] = value[r] + (w == 1.0 ? sums[r] : sums[r] / w);
    }
}

void VhLutTrafo::RestoringValues(double* values, const double* from,
                                 const std::function<void()>& add) const
{
    try
    {
        add();
    }
    catch (...)
    {
        if (values && from)
            std::copy(from, from + m_EntrySlots.size() * size_t(m_EntryRows), values);
        throw;
    }
}

std::unique_ptr<VhLutTrafo> VhLutTrafo::CopyForLearning()
{
    return nullptr;
}

double* VhLutTrafo::NodeValuesToAddTo(int32_t, const double*& from, std::shared_ptr<const void>&)
{
    from = nullptr;
    return nullptr;
}

void VhLutTrafo::LearnSamples(const VhMatrix& srcPoints, const VhMatrix& dstPoints, int32_t first,
                              int32_t end)
{
    const int32_t pieces = (end - first + kLearnPieceSamples - 1) / kLearnPieceSamples;
    // A pass that changes the table with every sample stays in order, as does a learner's piece;
    // the processors are counted only after (a system call, and every piece comes here).
    const bool divisible = (m_LearnFlags & VhLearnAccumulate) && !m_Recording && pieces > 1;
    const int32_t workers = divisible ? std::min(VhProcessorCount(), pieces) : 1;
    const bool divided = workers > 1;
    std::vector<std::unique_ptr<VhLutTrafo>> learners;
    for (int32_t w = 0; divided && w < workers; ++w)
    {
        std::unique_ptr<VhLutTrafo> learner = CopyForLearning();
        if (!learner || learner->GetNodeCount() != GetNodeCount())
        {
            learners.clear();
            break;
        }
        learner->m_Recording = true;
        learner->m_EntryRows = m_EntryRows;
        learner->m_EntryType = m_EntryType;
        learner->m_BandNodes = m_BandNodes;
        if (!t_SpareRecords.empty())
        {
            learner->m_Recorded = std::move(t_SpareRecords.back().lists);
            t_SpareCorrectionBytes -= t_SpareRecords.back().bytes;
            t_SpareRecords.pop_back();
        }
        learner->m_Recorded.resize(std::max<size_t>(1, m_BandSums.size()));
        learners.push_back(std::move(learner));
    }
    if (learners.empty())
        VhHyperSquareTrafo::LearnSamples(srcPoints, dstPoints, first, end);
    else
        LearnInPieces(srcPoints, dstPoints, first, end, learners);
}

void VhLutTrafo::LearnInPieces(const VhMatrix& srcPoints, const VhMatrix& dstPoints, int32_t first,
                               int32_t end, std::vector<std::unique_ptr<VhLutTrafo>>& learners)
{
    // A piece's corrections stay in its learner's lists, after those of the learner's earlier
    // pieces: handing each piece lists of its own cost an allocation per correction as they grew
    // and a free on this thread for each.
    struct Piece
    {
        int32_t worker = 0;
        std::exception_ptr error;
    };
    const int32_t pieces = (end - first + kLearnPieceSamples - 1) / kLearnPieceSamples;
    const size_t bands = learners.front()->m_Recorded.size();
    std::vector<Piece> done(static_cast<size_t>(pieces));
    // Where each piece's corrections begin and end in each band's list of its learner; a piece
    // sets its own before any is read, and one that never ran is never read.
    std::vector<size_t> marks = std::move(t_SpareMarks);
    marks.resize(size_t(pieces) * bands * 2);
    const auto mark = [&](size_t piece, size_t band)
    { return marks.data() + (piece * bands + band) * 2; };
    // Pieces after the first that failed are never summed, so they need not run.
    std::atomic<int32_t> firstFailed{pieces};
    VhRunPieces(
        pieces, int32_t(learners.size()),
        [&](int32_t piece, int32_t worker)
        {
            if (piece > firstFailed.load()) return;
            VhLutTrafo& learner = *learners[size_t(worker)];
            done[size_t(piece)].worker = worker;
            for (size_t b = 0; b < bands; ++b)
                mark(size_t(piece), b)[0] = learner.m_Recorded[b].nodes.size();
            const int32_t from = first + piece * kLearnPieceSamples;
            try
            {
                learner.LearnSamples(srcPoints, dstPoints, from,
                                     std::min(end, from + kLearnPieceSamples));
            }
            catch (...)
            {
                done[size_t(piece)].error = std::current_exception();
                int32_t seen = firstFailed.load();
                while (piece < seen && !firstFailed.compare_exchange_weak(seen, piece))
                {
                }
            }
            for (size_t b = 0; b < bands; ++b)
                mark(size_t(piece), b)[1] = learner.m_Recorded[b].nodes.size();
        },
        VhPiecesFinished());
    // Summed in sample order, so every node's sum is formed as in one pass on this table; the
    // first error in that order is the one a single pass would have thrown.
    if (m_LearnFlags & VhLearnRobustMean)
    {
        for (size_t p = 0; p < done.size(); ++p)
        {
            const VhLutTrafo& learner = *learners[size_t(done[p].worker)];
            const Corrections& own = learner.m_Recorded.front();
            const size_t rows = size_t(learner.m_EntryRows);
            for (size_t e = mark(p, 0)[0]; e < mark(p, 0)[1]; ++e)
                Accumulate(own.nodes[e], own.weights[e], own.deltas.data() + e * rows,
                           learner.m_EntryRows, learner.m_EntryType);
            if (done[p].error) std::rethrow_exception(done[p].error);
        }
        t_SpareMarks = std::move(marks);
        return;
    }
    const size_t rows = size_t(m_EntryRows);
    // The means: each learner checked its corrections against this table's nodes and rows as it
    // listed them, so the pieces up to the first that failed are summed, as a single pass would
    // have summed them before it threw; each band of nodes is summed on a worker of its own,
    // reading its lists piece after piece.
    size_t summed = done.size();
    for (size_t p = 0; p < done.size(); ++p)
    {
        if (done[p].error)
        {
            summed = p + 1;
            break;
        }
    }
    const bool failed = summed > 0 && done[summed - 1].error;
    // The lists outlive the learners, which share this table's node values: once they are gone
    // the values are this table's alone, and a pass that failed nowhere has each band's worker
    // add its nodes' means as well. Summing cannot fail (the band sums are reserved in full), so
    // no band's means are added while another's sums are lost.
    std::vector<std::vector<Corrections>> lists;
    lists.reserve(learners.size());
    for (const std::unique_ptr<VhLutTrafo>& learner : learners)
        lists.push_back(std::move(learner->m_Recorded));
    learners.clear();
    const double* from = nullptr;
    std::shared_ptr<const void> keep;
    double* values = failed ? nullptr : NodeValuesToAddTo(m_EntryRows, from, keep);
    // Each band's worker empties the band's lists it has just read and notes their size.
    std::vector<size_t> listBytes(bands * lists.size());
    RestoringValues(
        values, from,
        [&]
        {
            VhRunPieces(
                int32_t(bands), std::min(int32_t(bands), VhProcessorCount()),
                [&](int32_t band, int32_t)
                {
                    for (size_t p = 0; p < summed; ++p)
                    {
                        const Corrections& own = lists[size_t(done[p].worker)][size_t(band)];
                        const size_t* span = mark(p, size_t(band));
                        for (size_t e = span[0]; e < span[1]; ++e)
                            AddToSums(own.nodes[e], own.weights[e], own.deltas.data() + e * rows);
                    }
                    const size_t low = size_t(band) * size_t(m_BandNodes);
                    if (values)
                        AddMeans(values, from, low,
                                 std::min(low + size_t(m_BandNodes), m_EntrySlots.size()));
                    for (size_t w = 0; w < lists.size(); ++w)
                    {
                        Corrections& own = lists[w][size_t(band)];
                        listBytes[size_t(band) * lists.size() + w] = own.Bytes();
                        own.nodes.clear();
                        own.weights.clear();
                        own.deltas.clear();
                    }
                },
                VhPiecesFinished());
        });
    m_MeansAdded = values != nullptr;
    for (size_t w = 0; w < lists.size(); ++w)
    {
        size_t bytes = 0;
        for (size_t b = 0; b < bands; ++b)
            bytes += listBytes[b * lists.size() + w];
        if (t_SpareCorrectionBytes + bytes > kMaxSpareCorrectionBytes) continue;
        t_SpareCorrectionBytes += bytes;
        t_SpareRecords.push_back({std::move(lists[w]), bytes});
    }
    t_SpareMarks = std::move(marks);
    if (failed) std::rethrow_exception(done[summed - 1].error);
}

void VhLutTrafo::FinishLearning()
{
    const size_t rows = size_t(m_EntryRows);
    if (m_LearnFlags & VhLearnRobustMean)
    {
        // Corrections grouped by node, nodes in the order of their first correction.
        std::unordered_map<int32_t, std::vector<size_t>> groups;
        std::vector<int32_t> order;
        for (size_t e = 0; e < m_EntryNodes.size(); ++e)
        {
            std::vector<size_t>& group = groups[m_EntryNodes[e]];
            if (group.empty()) order.push_back(m_EntryNodes[e]);
            group.push_back(e);
        }
        for (int32_t node : order)
        {
            const std::vector<size_t>& group = groups[node];
            VhMatrix deltas(m_EntryRows, int32_t(group.size()), m_EntryType);
            for (size_t j = 0; j < group.size(); ++j)
                for (size_t r = 0; r < rows; ++r)
                    deltas(int32_t(r), int32_t(j)) = m_EntryDeltas[group[j] * rows + r];
            SetNodeValue(node, VhAddVectors(GetNodeValue(node), VhWeightedCenter(deltas)));
        }
        return;
    }
    if (!(m_LearnFlags & (VhLearnMean | VhLearnWeightedMean)) || m_MeansAdded) return;
    const double* from = nullptr;
    std::shared_ptr<const void> keep;
    if (double* values = NodeValuesToAddTo(m_EntryRows, from, keep))
    {
        RestoringValues(values, from,
                        [&]
                        {
                            VhRunSpanPieces(m_EntrySlots.size(), rows * sizeof(double),
                                            [&](size_t first, size_t count)
                                            { AddMeans(values, from, first, first + count); });
                        });
        return;
    }
    for (size_t node = 0; node < m_EntrySlots.size(); ++node)
    {
        const double* sums = NodeSumsOf(node);
        const double w = sums ? sums[rows] : 0.0;
        if (!(w > 0.0)) continue;
        VhVector mean(m_EntryRows, m_EntryType, sums);
        mean.Divide(w);
        SetNodeValue(int32_t(node), VhAddVectors(GetNodeValue(int32_t(node)), mean));
    }
}

/*
 * Builds and reads a regular-grid table whose node values lie in one shared array, which the grid
 * object reads through a raw pointer. Setup replaces array, flags and grid sizes together;
 * SetTrafo, SampleOverWorkers and Refine call it first and then fill the nodes. Copies hold the
 * same array, so a later write to a single node goes through OwnTable first, and code that swaps
 * the array calls AttachTable afterwards. Apply sums a sampled table's nodes directly; the other
 * modes leave the sum to the base class, with GetNodeValue supplying nodes.
 */
#include "VhTrafoLutTrafo.h"

#include "VhError.h"
#include "VhSplitRun.h"
#include "VhThread.h"

#include <algorithm>
#include <memory>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

namespace
{
// A table holds at most this many doubles.
constexpr int64_t kMaxTableValues = INT32_MAX;
// Nodes in one piece of a divided refinement: fixed, so that the pieces do not depend on the
// number of processors.
constexpr int32_t kRefinePieceNodes = 1024;
} // namespace

VhTrafoLutTrafo::VhTrafoLutTrafo(int32_t kind) : VhLutTrafo(kind) {}

VhTrafoLutTrafo::VhTrafoLutTrafo(const VhTrafoLutTrafo& other)
    : VhLutTrafo(other), m_SrcType(other.m_SrcType), m_DstType(other.m_DstType),
      m_SrcDim(other.m_SrcDim), m_DstDim(other.m_DstDim), m_TableMode(other.m_TableMode),
      m_SourceTrafo(other.m_SourceTrafo), m_Table(other.m_Table), m_Computed(other.m_Computed),
      m_Grid(other.m_Grid)
{
    // The grid's pointer is set from this object's own m_Table, so it stays right when either side
    // later moves to another array.
    AttachTable();
}

VhTrafoLutTrafo::~VhTrafoLutTrafo() = default;

void VhTrafoLutTrafo::AttachTable()
{
    // The data() of an empty vector may be any pointer, so a missing table and an empty one (mode
    // 2) both give the grid null.
    m_Grid.SetData(!m_Table || m_Table->empty() ? nullptr : m_Table->data());
}

std::unique_ptr<VhLutTrafo> VhTrafoLutTrafo::CopyForLearning()
{
    // A subclass may learn otherwise than its copy would.
    if (m_TableMode != ModeTable || typeid(*this) != typeid(VhTrafoLutTrafo)) return nullptr;
    return std::make_unique<VhTrafoLutTrafo>(*this);
}

// When from comes back non-null, the returned array has been sized but not given the old values:
// the caller reads them through from and must write every element itself. With from null, the
// returned array already holds the values.
double* VhTrafoLutTrafo::NodeValuesToAddTo(int32_t rows, const double*& from,
                                           std::shared_ptr<const void>& keep)
{
    from = nullptr;
    if (m_TableMode != ModeTable || rows != m_DstDim || !m_Table || m_Table->empty())
        return nullptr;
    // One live copy of this table makes the count 2, so a separate array is needed; at 1 the
    // values can be changed in place.
    if (m_Table.use_count() > 1)
    {
        // Taken before m_Table is replaced: the other holders may let go of the old array while
        // from is still being read, and keep is then what holds it.
        keep = m_Table;
        from = m_Table->data();
        m_Table = std::make_shared<TableValues>(m_Table->size());
        AttachTable();
    }
    return m_Table->data();
}

// Workers read copies of one table at once; only a copy that writes pays for its own values.
void VhTrafoLutTrafo::OwnTable()
{
    if (m_Table && m_Table.use_count() > 1)
    {
        auto own = std::make_shared<TableValues>();
        own->resize(m_Table->size());
        VhCopyInPieces(own->data(), m_Table->data(), m_Table->size());
        // Swapped in only after the values are copied, so a failed allocation leaves the table and
        // the grid on the old array.
        m_Table = std::move(own);
        AttachTable();
    }
}

int32_t VhTrafoLutTrafo::Setup(int32_t srcDim, int32_t dstDim, VhColorType srcType,
                               VhColorType dstType, const VhRefArray<int32_t>& gridSizes,
                               int32_t mode)
{
    if (mode != ModeOnDemand && mode != ModeTable && mode != ModeEvaluate)
        VH_THROW_MSG(VhArgErr, VhString::Format("table mode %d is not 0, 1 or 2", mode).CStr());
    if (srcDim < 1 || dstDim < 1 || gridSizes.GetCount() != srcDim)
        VH_THROW_MSG(VhArgErr, VhString::Format("table of %d inputs (%d grid sizes) and %d outputs",
                                                srcDim, gridSizes.GetCount(), dstDim)
                                   .CStr());
    const int64_t nodes = NodeCountOf(gridSizes);
    // The product is formed in 64 bits. 33 points on each of 4 axes give 1,185,921 nodes, so 3
    // outputs need 3,557,763 values, and the limit is passed from 1,811 outputs on.
    if (nodes * dstDim > kMaxTableValues)
        VH_THROW_MSG(VhMemFullErr, VhString::Format("table of %lld nodes x %d values",
                                                    static_cast<long long>(nodes), dstDim)
                                       .CStr());
    TableValues table;
    std::vector<uint8_t> computed;
    try
    {
        // Both arrays are built in locals, so running out of memory here leaves the object as it
        // was. Mode 2 keeps the table empty, and only mode 0 needs flags.
        if (mode != ModeEvaluate) table.resize(size_t(nodes) * size_t(dstDim));
        if (mode == ModeOnDemand) computed.assign(size_t(nodes), 0);
    }
    catch (const std::bad_alloc&)
    {
        VH_THROW_MSG(VhMemFullErr, "lookup table cannot be allocated");
    }
    VhFillInPieces(table.data(), table.size(), 0.0);
    // This may release the last reference to the transform, so a caller that still needs it must
    // hold its own and store it again after Setup.
    m_SourceTrafo = VhObjectPtr<VhTrafo>();
    m_SrcDim = srcDim;
    m_DstDim = dstDim;
    m_SrcType = srcType;
    m_DstType = dstType;
    m_TableMode = mode;
    m_Grid.Init();
    m_Grid.SetGridSizes(gridSizes);
    m_Grid.SetOutputCount(dstDim);
    m_Grid.SetPrecision(VhCLUT::PrecisionDouble);
    // The sizes go to the base class as well as to the grid: one node index is used both for
    // GetNodePosition and for storage in m_Grid, so the two must describe the same grid.
    SetGridSizes(gridSizes);
    // A new array rather than the old one overwritten, so tables that share the old one keep their
    // values.
    m_Table = std::make_shared<TableValues>(std::move(table));
    m_Computed = std::move(computed);
    AttachTable();
    return 0;
}

void VhTrafoLutTrafo::ShareNodes(const VhTrafoLutTrafo& from)
{
    if (from.m_TableMode != ModeTable)
        VH_THROW_MSG(VhArgErr, "only a sampled table's node values can be shared");
    const VhRefArray<int32_t> sizes = from.GetGridSizes();
    // The count of sizes is compared here, which keeps the loop below within both lists.
    bool same = m_TableMode == ModeTable && m_SrcDim == from.m_SrcDim &&
                m_DstDim == from.m_DstDim && m_SrcType == from.m_SrcType &&
                m_DstType == from.m_DstType && GetGridSizes().GetCount() == sizes.GetCount();
    for (int32_t k = 0; same && k < sizes.GetCount(); ++k)
        same = GetGridSizes().GetAt(k) == sizes.GetAt(k);
    // Set up without values of its own (as a table that evaluates), since it takes from's.
    if (!same)
        Setup(from.m_SrcDim, from.m_DstDim, from.m_SrcType, from.m_DstType, sizes, ModeEvaluate);
    // After a Setup in mode 2 the mode has to be put right, or reads would look for a transform
    // instead of the shared values.
    m_TableMode = ModeTable;
    m_Table = from.m_Table;
    AttachTable();
}

void VhTrafoLutTrafo::SetTrafo(VhTrafo* trafo, const VhRefArray<int32_t>& gridSizes, int32_t mode)
{
    if (!trafo) VH_THROW_MSG(VhArgErr, "no transform to sample");
    // Held before Setup so that a caller's only reference survives it.
    VhObjectPtr<VhTrafo> held(trafo);
    const int32_t n = trafo->GetSrcDim();
    const VhColorType srcType = trafo->GetSrcType();
    Setup(n, trafo->GetDstDim(n), srcType, trafo->GetDstType(srcType), gridSizes, mode);
    // Stored after Setup, which clears the member.
    m_SourceTrafo = held;
    if (mode != ModeTable) return;
    // The array is fresh from Setup and no copy holds it yet, so the nodes are written without
    // OwnTable.
    const int32_t nodes = GetNodeCount();
    for (int32_t i = 0; i < nodes; ++i)
        m_Grid.SetNode(i, EvaluateNode(i));
    // Reads in mode 1 no longer need the source; a direct EvaluateNode call throws from here on.
    m_SourceTrafo = VhObjectPtr<VhTrafo>();
}

void VhTrafoLutTrafo::SampleOverWorkers(const std::function<VhObjectPtr<VhTrafo>()>& make,
                                        const VhRefArray<int32_t>& gridSizes)
{
    VhObjectPtr<VhTrafo> first = make();
    if (!first.Get()) VH_THROW_MSG(VhArgErr, "no transform to sample");
    const int32_t n = first->GetSrcDim();
    const VhColorType srcType = first->GetSrcType();
    Setup(n, first->GetDstDim(n), srcType, first->GetDstType(srcType), gridSizes, ModeTable);
    const int32_t nodes = GetNodeCount();
    // Positions are worked out before the workers start, so the pieces only read this matrix and
    // call no method of the table.
    VhMatrix positions(n, nodes, srcType);
    for (int32_t i = 0; i < nodes; ++i)
        positions.SetColumn(i, GetNodePosition(i));
    // A node per piece: a fit starts from a table of a few nodes, each a search of its own, which
    // pieces of many columns would leave to one worker. Each worker makes its transform as it
    // comes: made one after another here, they took longer than a start table's searches.
    std::vector<VhObjectPtr<VhTrafo>> chains(
        size_t(std::max(1, std::min(VhProcessorCount(), nodes))));
    // Worker 0 continues with the transform that gave the dimensions, so make() is not called
    // again for it.
    chains.front() = first;
    // One slot per node: pieces write separate elements without a lock, and the grid is filled on
    // the calling thread once all are finished.
    std::vector<VhVector> values(static_cast<size_t>(nodes));
    VhRunPieces(
        nodes, int32_t(chains.size()),
        [&](int32_t node, int32_t worker)
        {
            VhObjectPtr<VhTrafo>& own = chains[size_t(worker)];
            if (!own.Get()) own = make();
            if (!own.Get()) VH_THROW_MSG(VhArgErr, "no transform to sample");
            values[size_t(node)] = own->Apply(positions.GetColumn(node));
        },
        VhPiecesFinished());
    for (int32_t i = 0; i < nodes; ++i)
        m_Grid.SetNode(i, values[size_t(i)]);
}

// Every model evaluation of a profile build ends here: the nodes are read where they lie instead
// of as vectors, in the order and with the arithmetic of the general weighted sum.
VhVector VhTrafoLutTrafo::Apply(const VhVector& in)
{
    // Mode 0 may not have computed the nodes yet and mode 2 stores none, so both must fetch them
    // through GetNodeValue.
    if (m_TableMode != ModeTable) return VhLutTrafo::Apply(in);
    // Has to come before GetCornerNode: it settles the cell whose corners are then asked for. That
    // cell is kept in the object, so two threads must not call Apply on one table.
    const VhVector weights = GetWeights(in);
    const size_t stride = size_t(m_DstDim);
    const auto node = [&](int32_t corner)
    {
        const int32_t index = GetCornerNode(corner);
        // The read below is plain pointer arithmetic, so this is its only range check. Node 5 of a
        // table with 3 outputs starts at value 15.
        CheckNode(index);
        return m_Table->data() + size_t(index) * stride;
    };
    VhVector out(m_DstDim, m_DstType);
    // The first corner sets the sums and the others add to them: weights 0.25 and 0.75 on node
    // values 10 and 20 give 2.5, then 17.5.
    const double first = weights.GetValue(0);
    const double* values = node(0);
    for (int32_t c = 0; c < m_DstDim; ++c)
        out[c] = first * values[c];
    for (int32_t i = 1; i < weights.GetSize(); ++i)
    {
        const double weight = weights[i];
        if (weight == 0.0) continue;
        values = node(i);
        for (int32_t c = 0; c < m_DstDim; ++c)
            out[c] += weight * values[c];
    }
    return out;
}

VhVector VhTrafoLutTrafo::EvaluateNode(int32_t index)
{
    if (!m_SourceTrafo.Get()) VH_THROW_MSG(VhPtrInvalid, "no transform to evaluate a node with");
    return m_SourceTrafo->Apply(GetNodePosition(index));
}

void VhTrafoLutTrafo::CheckNode(int32_t index) const
{
    if (index < 0 || index >= m_Grid.GetNodeCount())
        VH_THROW_MSG(
            VhIndexError,
            VhString::Format("node %d outside a table of %d", index, m_Grid.GetNodeCount()).CStr());
}

// Does not check the index: GetNodeValue does so beforehand, and Refine only asks for neighbours
// it has found to be on the grid.
VhVector VhTrafoLutTrafo::ReadNode(int32_t index) const
{
    VhVector value(m_DstDim, m_DstType);
    m_Grid.GetNode(index, value);
    return value;
}

VhVector VhTrafoLutTrafo::GetNodeValue(int32_t index)
{
    switch (m_TableMode)
    {
    case ModeOnDemand:
        CheckNode(index);
        if (!m_Computed[size_t(index)])
        {
            // Copies share the array but each has its own flags, so storing in place would change
            // values another table may be reading.
            OwnTable();
            m_Grid.SetNode(index, EvaluateNode(index));
            // Marked only once the value is stored: if the transform throws, the node stays
            // unmarked and the next read tries again.
            m_Computed[size_t(index)] = 1;
        }
        return ReadNode(index);
    case ModeTable:
        CheckNode(index);
        return ReadNode(index);
    default:
        return EvaluateNode(index);
    }
}

void VhTrafoLutTrafo::SetNodeValue(int32_t index, const VhVector& value)
{
    if (m_TableMode == ModeEvaluate)
        VH_THROW_MSG(VhArgErr, "a table that evaluates its transform keeps no node values");
    CheckNode(index);
    OwnTable();
    m_Grid.SetNode(index, value);
    // Without the flag, the next read would replace the given value by the transform's.
    if (m_TableMode == ModeOnDemand) m_Computed[size_t(index)] = 1;
}

void VhTrafoLutTrafo::Refine(double tension, int32_t borderMode)
{
    const int32_t n = m_SrcDim;
    VhRefArray<int32_t> sizes(n);
    // An old node i lands at 2i: 5 points become 9, with the new ones at the odd indices.
    for (int32_t k = 0; k < n; ++k)
        sizes[k] = 2 * GetGridSize(k) - 1;
    // Holds the old array, and the source transform if there is one, while Setup gives this object
    // a new table.
    VhTrafoLutTrafo old(*this);
    // Sized (and checked) before the old table goes.
    Setup(n, m_DstDim, m_SrcType, m_DstType, sizes, ModeTable);

    const int32_t nodes = GetNodeCount();
    std::vector<int32_t> stride(static_cast<size_t>(n));
    // The last axis runs fastest: sizes 5, 5 and 9 give strides 45, 9 and 1.
    for (int32_t k = n - 1, s = 1; k >= 0; --k)
    {
        stride[size_t(k)] = s;
        s *= sizes.GetAt(k);
    }
    // Splits a node index into its position on each axis: with sizes 5 and 9, node 23 gives digits
    // 2 and 5.
    auto decompose = [&](int32_t node, int32_t* digits)
    {
        int32_t odd = 0;
        for (int32_t k = n - 1; k >= 0; --k)
        {
            digits[k] = node % sizes.GetAt(k);
            node /= sizes.GetAt(k);
            odd += digits[k] & 1;
        }
        return odd;
    };
    auto refineNode = [&](int32_t node, const int32_t* digits, VhTrafoLutTrafo& coarse)
    {
        // Starts from the old table's interpolation, to which the correction of the odd axes is
        // added.
        VhVector t = coarse.Apply(GetNodePosition(node));
        VhVector o(m_DstDim);
        int32_t k = 0;
        for (int32_t j = 0; j < n; ++j)
        {
            const int32_t p = digits[j];
            if (!(p & 1)) continue;
            // Tells whether the nodes three steps away exist. On an axis of 9, position 1 has only
            // the right one, 3 and 5 have both, and 7 only the left one.
            const bool left = p >= 3;
            const bool right = p + 3 < sizes.GetAt(j);
            if (borderMode == 0 ? !(left || right) : borderMode != 1 || !(left && right)) continue;
            ++k;
            const int32_t s = stride[size_t(j)];
            // Neighbours one and three steps away are even on this axis and equal on the others,
            // so they have one odd digit less and were finished in the pass before.
            const VhVector a = ReadNode(node - s), b = ReadNode(node + s);
            // Both sides together add tension / 16 x (a + b - outer left - outer right). For
            // samples 0, 1, 4, 9 and tension 1 that is -4 / 16, which moves the midpoint from 2.5
            // to 2.25, the exact square of 1.5.
            if (left)
            {
                VhVector c = VhScaleVector(2.0, a);
                c.Subtract(ReadNode(node - 3 * s)).Subtract(b);
                o.Add(c.Scale(tension / 16.0));
            }
            if (right)
            {
                VhVector c = VhScaleVector(2.0, b);
                c.Subtract(a).Subtract(ReadNode(node + 3 * s));
                o.Add(c.Scale(tension / 16.0));
            }
        }
        // Averages over the corrected axes; with none of them there is nothing to add, and Divide
        // would throw on 0.
        if (k > 0) t.Add(o.Divide(k));
        return t;
    };

    // The nodes of one pass read only nodes of the passes before, so each pass runs in pieces
    // over the workers; the coarse table keeps the cell it interpolates in, so every worker
    // reads a copy of its own. A node's pass is its count of odd digits, counted up node by
    // node: dividing out every node's digits cost more than a pass's arithmetic.
    std::vector<int8_t> passes(static_cast<size_t>(nodes));
    {
        std::vector<int32_t> digits(static_cast<size_t>(n));
        int32_t odd = 0;
        for (int32_t node = 0; node < nodes; ++node)
        {
            passes[size_t(node)] = int8_t(odd);
            for (int32_t k = n - 1; k >= 0; --k)
            {
                int32_t& digit = digits[size_t(k)];
                // A digit's share is taken out before it changes and put back after. With sizes 3
                // and 3, digits (0, 2) carry to (1, 0): the last returns to 0, which is even, and
                // the first makes the count 1.
                odd -= digit & 1;
                if (++digit < sizes.GetAt(k))
                {
                    odd += digit & 1;
                    break;
                }
                digit = 0;
            }
        }
    }
    // Rounded up: 1024 nodes make 1 piece and 2000 make 2.
    const int32_t pieces = (nodes + kRefinePieceNodes - 1) / kRefinePieceNodes;
    const int32_t workers = std::max(1, std::min(VhProcessorCount(), pieces));
    std::vector<std::unique_ptr<VhTrafoLutTrafo>> copies;
    for (int32_t w = 1; w < workers; ++w)
        copies.push_back(std::make_unique<VhTrafoLutTrafo>(old));
    for (int32_t pass = 0; pass <= n; ++pass)
        VhRunPieces(
            pieces, workers,
            [&](int32_t piece, int32_t worker)
            {
                VhTrafoLutTrafo& coarse = worker == 0 ? old : *copies[size_t(worker - 1)];
                std::vector<int32_t> digits(static_cast<size_t>(n));
                const int32_t end = std::min(nodes, (piece + 1) * kRefinePieceNodes);
                for (int32_t node = piece * kRefinePieceNodes; node < end; ++node)
                {
                    // Each pass walks all pieces but writes only its own nodes, so a node is
                    // written once.
                    if (passes[size_t(node)] != pass) continue;
                    decompose(node, digits.data());
                    m_Grid.SetNode(node, pass > 0 ? refineNode(node, digits.data(), coarse)
                                                  : coarse.Apply(GetNodePosition(node)));
                }
            },
            VhPiecesFinished());
}

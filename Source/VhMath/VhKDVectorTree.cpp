#include "VhKDVectorTree.h"

#include "VhError.h"
#include "VhSplitRun.h"
#include "VhThread.h"

#include <algorithm>
#include <cmath>
#include <limits>

void VhKDVectorTree::OnFound(int32_t) {}

void VhKDVectorTree::CheckQuery(const VhVector& query) const
{
    if (!m_Index->records.empty() && query.GetSize() < Dims())
        VH_THROW_MSG(VhIndexError, VhString::Format("query of %d coordinates for points of %d",
                                                    query.GetSize(), Dims())
                                       .CStr());
}

void VhKDVectorTree::SetChild(int32_t node, int32_t side, int32_t child, double childSplit)
{
    double* children = m_Index->records.data() + static_cast<size_t>(node) * Stride() + Dims();
    std::memcpy(reinterpret_cast<char*>(children) + side * sizeof child, &child, sizeof child);
    children[1 + side] = childSplit;
}

void VhKDVectorTree::LayOutDepthFirst()
{
    const int32_t cols = m_Index->points.GetCols();
    const int32_t stride = Stride();
    std::vector<int32_t> order;
    std::vector<int32_t> position(static_cast<size_t>(cols));
    order.reserve(static_cast<size_t>(cols));
    std::vector<int32_t> pending{0};
    while (!pending.empty())
    {
        const int32_t node = pending.back();
        pending.pop_back();
        position[static_cast<size_t>(node)] = static_cast<int32_t>(order.size());
        order.push_back(node);
        for (int32_t side : {Right, Left})
            if (Child(node, side) >= 0) pending.push_back(Child(node, side));
    }
    m_Index->columns = order;
    std::vector<double> records(m_Index->records.size());
    for (int32_t p = 0; p < cols; ++p)
    {
        const double* from = Record(order[static_cast<size_t>(p)]);
        std::copy(from, from + stride, records.data() + static_cast<size_t>(p) * stride);
    }
    m_Index->records.swap(records);
    m_Index->parents.assign(static_cast<size_t>(cols), -1);
    m_Index->depths.assign(static_cast<size_t>(cols), 0);
    // Depth first: a parent's depth is known before its children's.
    for (int32_t p = 0; p < cols; ++p)
        for (int32_t side : {Left, Right})
        {
            const int32_t child = Child(p, side);
            if (child < 0) continue;
            const int32_t at = position[static_cast<size_t>(child)];
            SetChild(p, side, at, ChildSplit(Record(p) + Dims(), side));
            m_Index->parents[static_cast<size_t>(at)] = p;
            m_Index->depths[static_cast<size_t>(at)] = m_Index->depths[static_cast<size_t>(p)] + 1;
        }
}

void VhKDVectorTree::BuildNearestIndex()
{
    const int32_t n = Dims();
    const int32_t cols = m_Index->points.GetCols();
    // Point by point, in column order: the insertion tree rewrites its records meanwhile.
    std::vector<double> points(static_cast<size_t>(cols) * n);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t c = 0; c < cols; ++c)
            points[static_cast<size_t>(c) * n + i] = m_Index->points(i, c);
    const auto point = [&points, n](int32_t column)
    { return points.data() + static_cast<size_t>(column) * n; };
    const auto coordinate = [&point](int32_t column, int32_t axis) { return point(column)[axis]; };
    // Columns first; they become insertion-tree nodes once that tree is laid out.
    std::vector<int32_t> nodes;
    nodes.reserve(static_cast<size_t>(cols));
    for (int32_t column = 0; column < cols; ++column)
    {
        const double* p = point(column);
        if (std::none_of(p, p + n, [](double v) { return std::isnan(v); })) nodes.push_back(column);
    }
    // Equal points side by side, the first column of each run first.
    const auto before = [&point, n](int32_t a, int32_t b)
    {
        const double* p = point(a);
        const double* r = point(b);
        for (int32_t i = 0; i < n; ++i)
            if (p[i] != r[i]) return p[i] < r[i];
        return a < b;
    };
    std::sort(nodes.begin(), nodes.end(), before);
    const auto same = [&point, n](int32_t a, int32_t b)
    { return std::equal(point(a), point(a) + n, point(b)); };
    nodes.erase(std::unique(nodes.begin(), nodes.end(), same), nodes.end());

    const int64_t m = static_cast<int64_t>(nodes.size());
    int32_t levels = 0;
    while ((m + (int64_t{1} << levels) - 1) >> levels > NearLeafSize)
        ++levels;
    m_Index->nearLevels = levels;
    const size_t inner = (size_t{1} << levels) - 1;
    m_Index->nearSplits.resize(inner);
    m_Index->nearAxes.resize(inner);
    // Each inner node's box: the root's holds every point, a child's is its parent's cut at the
    // split. Halving the widest side shrinks the leaves' boxes fastest.
    std::vector<double> lows(inner * n, std::numeric_limits<double>::max());
    std::vector<double> highs(inner * n, std::numeric_limits<double>::lowest());
    if (levels > 0)
        for (int32_t node : nodes)
            for (int32_t i = 0; i < n; ++i)
            {
                lows[i] = std::min(lows[i], coordinate(node, i));
                highs[i] = std::max(highs[i], coordinate(node, i));
            }
    const auto splitBox = [&](int32_t level, int64_t j)
    {
        const size_t h = (size_t{1} << level) - 1 + static_cast<size_t>(j);
        const double* low = lows.data() + h * n;
        const double* high = highs.data() + h * n;
        int32_t axis = 0;
        for (int32_t i = 1; i < n; ++i)
            if (high[i] - low[i] > high[axis] - low[axis]) axis = i;
        const auto lo = nodes.begin() + ((j * m) >> level);
        const auto hi = nodes.begin() + (((j + 1) * m) >> level);
        const auto mid = nodes.begin() + (((2 * j + 1) * m) >> (level + 1));
        std::nth_element(lo, mid, hi,
                         [&coordinate, axis](int32_t a, int32_t b)
                         { return coordinate(a, axis) < coordinate(b, axis); });
        const double split = coordinate(*mid, axis);
        m_Index->nearAxes[h] = axis;
        m_Index->nearSplits[h] = split;
        if (level + 1 == levels) return;
        for (size_t child : {2 * h + 1, 2 * h + 2})
        {
            std::copy_n(low, n, lows.data() + child * n);
            std::copy_n(high, n, highs.data() + child * n);
        }
        highs[(2 * h + 1) * n + axis] = split;
        lows[(2 * h + 2) * n + axis] = split;
    };
    // Below the top levels the subtrees share neither points nor boxes, so they split on as many
    // workers as there are; each keeps the order of its own levels.
    const int32_t top = std::min(levels, NearSubtreeLevels);
    for (int32_t level = 0; level < top; ++level)
        for (int64_t j = 0; j < int64_t{1} << level; ++j)
            splitBox(level, j);
    const int32_t subtrees = 1 << top;
    VhRunPieces(
        levels > top ? subtrees : 0, std::min(subtrees, VhProcessorCount()),
        [&](int32_t subtree, int32_t)
        {
            for (int32_t level = top; level < levels; ++level)
            {
                const int64_t width = int64_t{1} << (level - top);
                for (int64_t j = subtree * width; j < (subtree + 1) * width; ++j)
                    splitBox(level, j);
            }
        },
        VhPiecesFinished());
    m_Index->nearNodes = nodes;
    m_Index->nearPoints.resize(nodes.size() * static_cast<size_t>(n));
    for (size_t i = 0; i < nodes.size(); ++i)
        std::copy(point(nodes[i]), point(nodes[i]) + n, m_Index->nearPoints.data() + i * n);
    m_NearStack.resize(static_cast<size_t>(levels));
    m_NearFrameOffsets.resize(static_cast<size_t>(levels) * n);
}

bool VhKDVectorTree::MetBefore(int32_t u, int32_t v) const
{
    // Climb to the lowest common ancestor, remembering the child each side came through.
    int32_t uChild = -1;
    int32_t vChild = -1;
    const auto up = [this](int32_t& node, int32_t& child)
    {
        child = node;
        node = m_Index->parents[static_cast<size_t>(node)];
    };
    while (m_Index->depths[static_cast<size_t>(u)] > m_Index->depths[static_cast<size_t>(v)])
        up(u, uChild);
    while (m_Index->depths[static_cast<size_t>(v)] > m_Index->depths[static_cast<size_t>(u)])
        up(v, vChild);
    while (u != v)
    {
        up(u, uChild);
        up(v, vChild);
    }
    if (uChild < 0) return true;
    if (vChild < 0) return false;
    const int32_t axis = m_Index->depths[static_cast<size_t>(u)] % Dims();
    const bool nearIsLeft = Coordinate(u, axis) > m_Query.GetValue(axis);
    return (uChild == Child(u, Left)) == nearIsLeft;
}

// The tree that inserting the points one after the other makes, built subtree by subtree: the
// points after a node that descend below it, in their order, split at the node into those going
// left and those going right, and the first of each side is that side's child. Each level is one
// pass over plain arrays instead of a walk from the root per point. Returns the deepest level.
int32_t VhKDVectorTree::InsertInOrder()
{
    const int32_t n = Dims();
    const int32_t cols = m_Index->points.GetCols();
    const double* rows = m_Index->points.GetData();
    std::vector<int32_t> order(static_cast<size_t>(cols));
    std::vector<int32_t> right(static_cast<size_t>(cols));
    for (int32_t c = 0; c < cols; ++c)
        order[static_cast<size_t>(c)] = c;
    struct Subtree
    {
        int32_t node, level, axis;
        // The points below the node, after it in order[first .. end).
        int32_t first, end;
    };
    std::vector<Subtree> pending{{0, 0, 0, 1, cols}};
    int32_t depth = 0;
    while (!pending.empty())
    {
        const Subtree t = pending.back();
        pending.pop_back();
        if (t.first >= t.end) continue;
        const double* coordinates = rows + static_cast<size_t>(t.axis) * cols;
        const double split = coordinates[t.node];
        int32_t left = t.first;
        int32_t rights = 0;
        // Equal coordinates go right.
        for (int32_t i = t.first; i < t.end; ++i)
        {
            const int32_t c = order[static_cast<size_t>(i)];
            if (split > coordinates[c])
                order[static_cast<size_t>(left++)] = c;
            else
                right[static_cast<size_t>(rights++)] = c;
        }
        std::copy_n(right.begin(), rights, order.begin() + left);
        const int32_t axis = t.axis + 1 == n ? 0 : t.axis + 1;
        const int32_t level = t.level + 1;
        const auto child = [&](int32_t side, int32_t first, int32_t end)
        {
            if (first >= end) return;
            const int32_t c = order[static_cast<size_t>(first)];
            SetChild(t.node, side, c, rows[static_cast<size_t>(axis) * cols + c]);
            depth = std::max(depth, level);
            pending.push_back({c, level, axis, first + 1, end});
        };
        child(Left, t.first, left);
        child(Right, left, t.end);
    }
    return depth;
}

int32_t VhKDVectorTree::Build(const VhMatrix& points)
{
    // A fresh index: copies of this tree keep searching the one they share.
    m_Index = std::make_shared<Index>();
    m_Index->points = points;
    const int32_t n = Dims();
    const int32_t cols = m_Index->points.GetCols();
    if (cols > 0 && n <= 0) VH_THROW_MSG(VhArgErr, "k-d tree over points without coordinates");
    if (cols == 0) return 0;
    m_Index->records.resize(static_cast<size_t>(cols) * Stride());
    for (int32_t c = 0; c < cols; ++c)
    {
        for (int32_t i = 0; i < n; ++i)
            m_Index->records[static_cast<size_t>(c) * Stride() + i] = m_Index->points(i, c);
        SetChild(c, Left, -1, 0.0);
        SetChild(c, Right, -1, 0.0);
    }
    // The two structures share only the points, so the balanced index is built beside the
    // insertion tree, which has to take its points one after the other.
    int32_t depth = 0;
    VhRunPieces(
        2, std::min(2, VhProcessorCount()),
        [&](int32_t piece, int32_t)
        {
            if (piece == 1)
            {
                BuildNearestIndex();
                return;
            }
            depth = InsertInOrder();
            LayOutDepthFirst();
        },
        VhPiecesFinished());
    // The index's columns become the laid-out tree's nodes.
    std::vector<int32_t> nodeOf(static_cast<size_t>(cols));
    for (int32_t node = 0; node < cols; ++node)
        nodeOf[static_cast<size_t>(Column(node))] = node;
    for (int32_t& node : m_Index->nearNodes)
        node = nodeOf[static_cast<size_t>(node)];
    // One frame per node of the deepest path and a spare slot the walk writes before it decides
    // whether to keep it.
    m_Stack.resize(static_cast<size_t>(depth) + 2);
    m_FrameOffsets.resize(m_Stack.size() * n);
    return cols;
}

template <class Visit, class GoFar> void VhKDVectorTree::WalkNearFirst(Visit visit, GoFar goFar)
{
    if (m_Index->records.empty()) return;
    const int32_t n = Dims();
    const double* q = m_Query.GetData();
    const double* records = m_Index->records.data();
    // The plane offsets of the present subtree; a stacked far side carries its own.
    double* offsets = &m_PlaneOffset[0];
    Frame* const bottom = m_Stack.data();
    double* const frameOffsets = m_FrameOffsets.data();
    Frame* top = bottom;
    int32_t visited = 0;
    int32_t node = 0;
    int32_t axis = 0;
    double split = records[0];
    const int32_t stride = n + RecordExtra;
    for (;;)
    {
        while (node >= 0)
        {
            ++visited;
            visit(node);
            const double* children = records + static_cast<size_t>(node) * stride + n;
            const double offset = q[axis] - split;
            // Equal coordinates went right when the tree was built.
            const int32_t nearSide = offset < 0.0 ? Left : Right;
            const int32_t farChild = Child(children, Right - nearSide);
            // The far side's offsets and their sum of squares: no point of it is nearer.
            double* farOffsets = frameOffsets + (top - bottom) * n;
            double bound = 0.0;
            for (int32_t i = 0; i < n; ++i)
            {
                const double o = i == axis ? offset : offsets[i];
                farOffsets[i] = o;
                bound += o * o;
            }
            *top = Frame{farChild, axis, bound};
            top += farChild >= 0;
            node = Child(children, nearSide);
            split = ChildSplit(children, nearSide);
            axis = axis + 1 == n ? 0 : axis + 1;
        }
        while (node < 0 && top != bottom)
        {
            const Frame f = *--top;
            const double* farOffsets = frameOffsets + (top - bottom) * n;
            if (!goFar(f.axis, farOffsets[f.axis], f.bound)) continue;
            for (int32_t i = 0; i < n; ++i)
                offsets[i] = farOffsets[i];
            node = f.node;
            axis = f.axis + 1 == n ? 0 : f.axis + 1;
            split = records[static_cast<size_t>(node) * stride + axis];
        }
        if (node < 0) break;
    }
    m_Visited = visited;
}

template <int32_t D> void VhKDVectorTree::WalkNearestIndex()
{
    const int32_t n = D > 0 ? D : Dims();
    const int64_t m = static_cast<int64_t>(m_Index->nearNodes.size());
    if (m == 0) return;
    const double* q = m_Query.GetData();
    const double* points = m_Index->nearPoints.data();
    const double* splits = m_Index->nearSplits.data();
    const int32_t* axes = m_Index->nearAxes.data();
    const int32_t levels = m_Index->nearLevels;
    // The plane offsets of the present subtree; a stacked far side carries its own.
    double* offsets = &m_PlaneOffset[0];
    NearFrame* const bottom = m_NearStack.data();
    double* const frameOffsets = m_NearFrameOffsets.data();
    NearFrame* top = bottom;
    double best = std::numeric_limits<double>::max();
    int32_t found = -1;
    int32_t weighed = 0;
    int32_t node = 0;
    int32_t level = 0;
    for (;;)
    {
        for (; level < levels; ++level)
        {
            const int32_t axis = axes[node];
            const double offset = q[axis] - splits[node];
            // The left child holds the points up to the split, the right one those from it.
            const int32_t nearChild = 2 * node + (offset < 0.0 ? 1 : 2);
            double* farOffsets = frameOffsets + (top - bottom) * n;
            double bound = 0.0;
            for (int32_t i = 0; i < n; ++i)
            {
                const double o = i == axis ? offset : offsets[i];
                farOffsets[i] = o;
                bound += o * o;
            }
            // A far side as near as the best may hold an equally near point met earlier by the
            // insertion tree's walk.
            *top = NearFrame{4 * node + 3 - nearChild, level + 1, bound};
            top += bound <= best;
            node = nearChild;
        }
        const int64_t leaf = node - ((int64_t{1} << levels) - 1);
        const int32_t first = static_cast<int32_t>((leaf * m) >> levels);
        const int32_t end = static_cast<int32_t>(((leaf + 1) * m) >> levels);
        weighed += end - first;
        for (int32_t i = first; i < end; ++i)
        {
            const double* p = points + static_cast<size_t>(i) * n;
            double d = 0.0;
            for (int32_t k = 0; k < n; ++k)
            {
                const double v = p[k] - q[k];
                d += v * v;
            }
            if (d <= best) [[unlikely]]
            {
                if (d < best ||
                    (found >= 0 && MetBefore(m_Index->nearNodes[static_cast<size_t>(i)],
                                             m_Index->nearNodes[static_cast<size_t>(found)])))
                {
                    best = d;
                    found = i;
                }
            }
        }
        // best only shrinks: a far side out of reach when it is stacked stays out of reach.
        for (;;)
        {
            if (top == bottom)
            {
                m_Visited = weighed;
                m_BestSquaredDistance = best;
                m_Found = found < 0 ? -1 : Column(m_Index->nearNodes[static_cast<size_t>(found)]);
                return;
            }
            const NearFrame f = *--top;
            if (f.bound > best) continue;
            const double* farOffsets = frameOffsets + (top - bottom) * n;
            for (int32_t i = 0; i < n; ++i)
                offsets[i] = farOffsets[i];
            node = f.node;
            level = f.level;
            break;
        }
    }
}

void VhKDVectorTree::FindNearest(const VhVector& query)
{
    m_BestSquaredDistance = std::numeric_limits<double>::max();
    m_Visited = 0;
    m_Found = -1;
    CheckQuery(query);
    m_Query = query;
    m_PlaneOffset = VhVector(Dims());
    // Colours have three or four coordinates; a fixed count unrolls the loops.
    if (Dims() == 3)
        WalkNearestIndex<3>();
    else if (Dims() == 4)
        WalkNearestIndex<4>();
    else
        WalkNearestIndex<0>();
    if (m_Found >= 0) OnFound(m_Found);
}

void VhKDVectorTree::RangeSearch(const VhVector& low, const VhVector& high)
{
    m_BestSquaredDistance = 0.0;
    m_Visited = 0;
    m_Found = 0;
    m_Low = low;
    m_High = high;
    const int32_t n = Dims();
    struct Frame
    {
        int32_t node;
        int32_t axis;
        bool leftDone;
    };
    std::vector<Frame> stack;
    if (!m_Index->records.empty()) stack.push_back(Frame{0, 0, false});
    while (!stack.empty())
    {
        Frame& f = stack.back();
        const int32_t a = f.axis;
        const int32_t next = a + 1 == n ? 0 : a + 1;
        if (!f.leftDone)
        {
            ++m_Visited;
            f.leftDone = true;
            const int32_t left = Child(f.node, Left);
            if (Coordinate(f.node, a) >= m_Low.GetValue(a) && left >= 0)
            {
                stack.push_back(Frame{left, next, false});
                continue;
            }
        }
        bool inside = true;
        for (int32_t i = 0; i < n && inside; ++i)
        {
            const double v = Coordinate(f.node, i);
            inside = m_Low.GetValue(i) <= v && v <= m_High.GetValue(i);
        }
        if (inside)
        {
            ++m_Found;
            OnFound(Column(f.node));
        }
        // The right spine continues in the same frame.
        const int32_t right = Child(f.node, Right);
        if (Coordinate(f.node, a) <= m_High.GetValue(a) && right >= 0)
            f = Frame{right, next, false};
        else
            stack.pop_back();
    }
}

void VhKDVectorTree::FindNearestPerOrthant(const VhVector& query)
{
    const int32_t n = Dims();
    if (n > MaxOrthantDims)
        VH_THROW_MSG(VhArgErr, VhString::Format("%d coordinates give too many orthants", n).CStr());
    const int32_t orthants = 1 << n;
    m_BestSquaredDistance = 0.0;
    m_Visited = 0;
    m_Found = 0;
    CheckQuery(query);
    m_Query = query;
    m_PlaneOffset = VhVector(n);
    m_OrthantDistances = VhVector(orthants);
    m_OrthantDistances.Fill(-1.0);
    m_OrthantIndexes.SetCount(orthants);
    for (int32_t k = 0; k < orthants; ++k)
        m_OrthantIndexes[k] = -1;
    int32_t* best = orthants > 0 ? &m_OrthantIndexes[0] : nullptr;

    WalkNearFirst(
        [this, n, best](int32_t node)
        {
            const int32_t col = Column(node);
            int32_t k = 0;
            double d = 0.0;
            for (int32_t i = 0; i < n; ++i)
            {
                const double v = Coordinate(node, i) - m_Query.GetValue(i);
                if (v < 0.0) k |= 1 << i;
                d += v * v;
            }
            if (best[k] < 0 || d < m_OrthantDistances[k])
            {
                m_OrthantDistances[k] = d;
                best[k] = col;
            }
        },
        [this, orthants, best](int32_t a, double planeOffset, double s)
        {
            const bool every = planeOffset == 0.0;
            const bool nearIsLeft = planeOffset < 0.0;
            // The far child of a left-near node is the right one: orthants with bit a clear.
            const int32_t farBit = nearIsLeft ? 0 : 1 << a;
            for (int32_t k = 0; k < orthants; ++k)
            {
                if (!every && (k & (1 << a)) != farBit) continue;
                if (best[k] < 0 || m_OrthantDistances[k] > s) return true;
            }
            return false;
        });

    for (int32_t k = 0; k < orthants; ++k)
    {
        const int32_t index = best[k];
        if (index < 0) continue;
        best[m_Found++] = index;
        for (int32_t j = k + 1; j < orthants; ++j)
            if (best[j] == index) best[j] = -1;
    }
    m_OrthantIndexes.SetCount(m_Found);
    for (int32_t i = 0; i < m_Found; ++i)
        OnFound(m_OrthantIndexes.GetAt(i));
}

void VhKDVectorTree::GetSearchResult(int32_t& pointCount, int32_t& visited, int32_t& found,
                                     double& distance) const
{
    pointCount = m_Index->points.GetCols();
    visited = m_Visited;
    found = m_Found;
    distance = std::sqrt(m_BestSquaredDistance);
}

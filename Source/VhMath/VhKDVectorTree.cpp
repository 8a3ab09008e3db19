#include "VhKDVectorTree.h"

#include "VhError.h"

#include <cmath>
#include <limits>

void* VhKDVectorTree::CastTo(const char* name)
{
    return VhStrEqual(name, "VhKDVectorTree") ? this : VhObject::CastTo(name);
}

const char* VhKDVectorTree::ClassName() const
{
    return "VhKDVectorTree";
}

void VhKDVectorTree::OnFound(int32_t) {}

void VhKDVectorTree::CheckQuery(const VhVector& query) const
{
    if (!m_Nodes.empty() && query.GetSize() < Dims())
        VH_THROW_MSG(VhIndexError, VhString::Format("query of %d coordinates for points of %d",
                                                    query.GetSize(), Dims())
                                       .CStr());
}

int32_t VhKDVectorTree::Build(const VhMatrix& points)
{
    m_Nodes.clear();
    m_Coords.clear();
    m_Points = points;
    const int32_t n = Dims();
    const int32_t cols = m_Points.GetCols();
    if (cols > 0 && n <= 0) VH_THROW_MSG(VhArgErr, "k-d tree over points without coordinates");
    m_Nodes.reserve(cols);
    m_Coords.resize(static_cast<size_t>(cols) * (n > 0 ? n : 0));
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t i = 0; i < n; ++i)
            m_Coords[static_cast<size_t>(c) * n + i] = m_Points(i, c);
    for (int32_t c = 0; c < cols; ++c)
    {
        m_Nodes.push_back(Node{c});
        if (c == 0) continue;
        int32_t at = 0;
        int32_t axis = 0;
        for (;;)
        {
            // Equal coordinates go right.
            int32_t& child =
                Coordinate(at, axis) > Coordinate(c, axis) ? m_Nodes[at].left : m_Nodes[at].right;
            if (child < 0)
            {
                child = c;
                break;
            }
            at = child;
            axis = (axis + 1) % n;
        }
    }
    return cols;
}

double VhKDVectorTree::SquaredDistanceToQuery(int32_t node) const
{
    const int32_t col = m_Nodes[node].index;
    const double* q = m_Query.GetData();
    double d = 0.0;
    for (int32_t i = 0; i < Dims(); ++i)
    {
        const double v = Coordinate(col, i) - q[i];
        d += v * v;
    }
    return d;
}

double VhKDVectorTree::PlaneOffsetSquares() const
{
    const double* o = m_PlaneOffset.GetData();
    double s = 0.0;
    for (int32_t i = 0; i < Dims(); ++i)
        s += o[i] * o[i];
    return s;
}

template <class Visit, class GoFar> void VhKDVectorTree::WalkNearFirst(Visit visit, GoFar goFar)
{
    const int32_t n = Dims();
    std::vector<Frame>& stack = m_Stack;
    stack.clear();
    if (!m_Nodes.empty()) stack.push_back(Frame{0, 0, 0, 0.0});
    const double* q = m_Query.GetData();
    while (!stack.empty())
    {
        Frame& f = stack.back();
        const int32_t a = f.axis;
        const int32_t next = a + 1 == n ? 0 : a + 1;
        const Node node = m_Nodes[f.node];
        const double split = Coordinate(f.node, a);
        const bool nearIsLeft = split > q[a];
        const int32_t nearChild = nearIsLeft ? node.left : node.right;
        const int32_t farChild = nearIsLeft ? node.right : node.left;
        if (f.stage == 0)
        {
            ++m_Visited;
            visit(f.node);
            f.stage = 1;
            if (nearChild >= 0) stack.push_back(Frame{nearChild, next, 0, 0.0});
        }
        else if (f.stage == 1)
        {
            f.savedOffset = m_PlaneOffset[a];
            m_PlaneOffset[a] = q[a] - split;
            f.stage = 2;
            if (farChild >= 0 && goFar(a, split, nearIsLeft))
                stack.push_back(Frame{farChild, next, 0, 0.0});
        }
        else
        {
            m_PlaneOffset[a] = f.savedOffset;
            stack.pop_back();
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
    WalkNearFirst(
        [this](int32_t node)
        {
            const double d = SquaredDistanceToQuery(node);
            if (d < m_BestSquaredDistance)
            {
                m_BestSquaredDistance = d;
                m_Found = m_Nodes[node].index;
            }
        },
        [this](int32_t, double, bool) { return PlaneOffsetSquares() < m_BestSquaredDistance; });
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
    if (!m_Nodes.empty()) stack.push_back(Frame{0, 0, false});
    while (!stack.empty())
    {
        Frame& f = stack.back();
        const int32_t a = f.axis;
        const int32_t next = a + 1 == n ? 0 : a + 1;
        if (!f.leftDone)
        {
            ++m_Visited;
            f.leftDone = true;
            const int32_t left = m_Nodes[f.node].left;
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
            OnFound(m_Nodes[f.node].index);
        }
        // The right spine continues in the same frame.
        const int32_t right = m_Nodes[f.node].right;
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
            const int32_t col = m_Nodes[node].index;
            int32_t k = 0;
            double d = 0.0;
            for (int32_t i = 0; i < n; ++i)
            {
                const double v = Coordinate(col, i) - m_Query.GetValue(i);
                if (v < 0.0) k |= 1 << i;
                d += v * v;
            }
            if (best[k] < 0 || d < m_OrthantDistances[k])
            {
                m_OrthantDistances[k] = d;
                best[k] = col;
            }
        },
        [this, orthants, best](int32_t a, double split, bool nearIsLeft)
        {
            const double s = PlaneOffsetSquares();
            const bool every = split == m_Query.GetValue(a);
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
    pointCount = m_Points.GetCols();
    visited = m_Visited;
    found = m_Found;
    distance = std::sqrt(m_BestSquaredDistance);
}

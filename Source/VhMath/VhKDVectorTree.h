#pragma once

#include "VhMatrix.h"
#include "VhObject.h"
#include "VhRefArray.h"
#include "VhVector.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Indexes the columns of a matrix (one point per column) for nearest, box and per-orthant
// searches. The tree is not balanced: its shape follows the column order, so every walk runs on
// an explicit stack and a list-shaped tree cannot exhaust the thread's stack.
class VhKDVectorTree : public VhObject
{
public:
    // Orthant searches hold 2^n results: more coordinates than this are refused.
    static constexpr int32_t MaxOrthantDims = 24;

    VH_CAST_CLASS(VhKDVectorTree, VhObject)

    // Returns the number of points indexed; the matrix is shared.
    virtual int32_t Build(const VhMatrix& points);
    virtual VhMatrix GetPoints() const { return m_Index->points; }
    // Both bounds are inclusive.
    virtual void RangeSearch(const VhVector& low, const VhVector& high);
    // Of equally near points the one met first by a walk of the tree built in column order wins
    // (near side first, the side of equal coordinates being the right one), whatever structure
    // the search itself runs on. An empty tree finds nothing (found -1).
    virtual void FindNearest(const VhVector& query);
    // The distinct results in orthant order.
    virtual void FindNearestPerOrthant(const VhVector& query);
    // Called for every result; subclasses collect them.
    virtual void OnFound(int32_t index);

    // Distance is the square root of the best squared distance. After FindNearest, visited counts
    // the points whose distance was weighed; after the other searches, the nodes visited.
    void GetSearchResult(int32_t& pointCount, int32_t& visited, int32_t& found,
                         double& distance) const;
    VhRefArray<int32_t> GetOrthantIndexes() const { return m_OrthantIndexes; }

private:
    // The tree is built in column order and then stored depth first, a node's left subtree
    // right after it, so that a walk going down often stays in the cache lines it has. Children
    // are indexed by side so that a walk picks one without a branch.
    static constexpr int32_t Left = 0;
    static constexpr int32_t Right = 1;

    int32_t Dims() const { return m_Index->points.GetRows(); }
    // A node's record: its coordinates, its two children in the bytes of one double, and each
    // child's coordinate on the child's split axis, so that a walk knows which way it turns at a
    // child before the child's record has arrived.
    static constexpr int32_t RecordExtra = 3;
    int32_t Stride() const { return Dims() + RecordExtra; }
    const double* Record(int32_t node) const
    {
        return m_Index->records.data() + static_cast<size_t>(node) * Stride();
    }
    double Coordinate(int32_t node, int32_t axis) const { return Record(node)[axis]; }
    // children points at the record's entry after the coordinates.
    static int32_t Child(const double* children, int32_t side)
    {
        int32_t child;
        std::memcpy(&child, reinterpret_cast<const char*>(children) + side * sizeof child,
                    sizeof child);
        return child;
    }
    static double ChildSplit(const double* children, int32_t side) { return children[1 + side]; }
    int32_t Child(int32_t node, int32_t side) const { return Child(Record(node) + Dims(), side); }
    void SetChild(int32_t node, int32_t side, int32_t child, double childSplit);
    int32_t Column(int32_t node) const { return m_Index->columns[static_cast<size_t>(node)]; }
    // Links the nodes as inserting the points in their order would; the deepest level.
    int32_t InsertInOrder();
    // Reorders the records depth first, left before right; the root stays node 0.
    void LayOutDepthFirst();
    // Builds the nearest search's index over the distinct points from the matrix alone, so that
    // it can run beside the insertion tree's build; its nodes are columns until Build maps them.
    void BuildNearestIndex();
    void CheckQuery(const VhVector& query) const;
    // Whether the insertion tree's walk toward the query meets node u before node v.
    bool MetBefore(int32_t u, int32_t v) const;
    // The per-orthant search walks the insertion tree; the callbacks weigh a node and decide, with
    // the split axis, the query's offset from the split plane and the plane offsets' sum of
    // squares, whether a far side is worth a visit once its near side is done.
    template <class Visit, class GoFar> void WalkNearFirst(Visit visit, GoFar goFar);
    // D is the number of coordinates when known at compile time, else 0.
    template <int32_t D> void WalkNearestIndex();

    // What Build makes and the searches only read. Copies of a tree share it, each with a search
    // state of its own, so that a worker's copy costs no copy of the points; Build makes a new
    // one, so a shared index never changes.
    struct Index
    {
        VhMatrix points;
        // The nodes point by point: the matrix keeps a point's coordinates a row apart, and a
        // walk that jumps between nodes would fetch one cache line per coordinate and one for
        // the children.
        std::vector<double> records;
        // The column of each node.
        std::vector<int32_t> columns;
        // Each node's parent (-1 for the root) and depth in the insertion tree: they order two
        // equally near points as the insertion tree's walk meets them.
        std::vector<int32_t> parents;
        std::vector<int32_t> depths;
        // The nearest search's balanced index (see NearLeafSize): its levels, each inner node's
        // split and axis, the distinct points leaf by leaf, point-major, and the insertion-tree
        // node of each.
        int32_t nearLevels = 0;
        std::vector<double> nearSplits;
        std::vector<int32_t> nearAxes;
        std::vector<double> nearPoints;
        std::vector<int32_t> nearNodes;
    };
    std::shared_ptr<Index> m_Index = std::make_shared<Index>();

    int32_t m_Visited = 0;
    int32_t m_Found = 0;
    VhVector m_Low;
    VhVector m_High;
    double m_BestSquaredDistance = 0.0;
    VhVector m_Query;
    VhVector m_PlaneOffset;
    VhVector m_OrthantDistances;
    VhRefArray<int32_t> m_OrthantIndexes;
    // The walk's stack, sized by Build for the deepest path so that a search neither allocates
    // nor checks capacity. The walk goes down the near children in one loop and stacks the far
    // children, each with its plane offsets (n to a frame, in m_FrameOffsets) and their sum of
    // squares. A path holds at most one frame per node, and the walk writes one more before it
    // knows whether there is a far child.
    struct Frame
    {
        int32_t node;
        // The split axis: depth mod the dimension.
        int32_t axis;
        double bound;
    };
    std::vector<Frame> m_Stack;
    std::vector<double> m_FrameOffsets;

    // The nearest search runs on a balanced index, so that its cost does not follow the column
    // order: the distinct points (NaN-free: they are never nearest), halved at the median along the
    // widest side of their box down to leaves of at most NearLeafSize points. Inner nodes are
    // numbered as in a heap (children of i at 2i+1 and 2i+2); leaf j of level L holds the points
    // j*m/2^L up to (j+1)*m/2^L of the m distinct ones, so no node stores its children or its
    // range. Duplicates stand behind their first column, which the insertion tree always meets
    // first.
    static constexpr int32_t NearLeafSize = 8;
    // Levels of the index split on the calling thread before its subtrees go to the workers.
    static constexpr int32_t NearSubtreeLevels = 3;
    // One frame per level, as for the insertion tree's walk.
    struct NearFrame
    {
        int32_t node;
        int32_t level;
        double bound;
    };
    std::vector<NearFrame> m_NearStack;
    std::vector<double> m_NearFrameOffsets;
};

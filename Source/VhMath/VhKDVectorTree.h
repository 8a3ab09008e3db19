#pragma once

#include "VhMatrix.h"
#include "VhObject.h"
#include "VhRefArray.h"
#include "VhVector.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Indexes the columns of a matrix (one point per column) for nearest, box and per-orthant
// searches. The tree is not balanced: its shape follows the column order, so every walk runs on
// an explicit stack and a list-shaped tree cannot exhaust the thread's stack.
class VhKDVectorTree : public VhObject
{
public:
    // Orthant searches hold 2^n results: more coordinates than this are refused.
    static constexpr int32_t MaxOrthantDims = 24;

    void* CastTo(const char* name) override;
    const char* ClassName() const override;

    // Returns the number of points indexed; the matrix is shared.
    virtual int32_t Build(const VhMatrix& points);
    virtual VhMatrix GetPoints() const { return m_Points; }
    // Both bounds are inclusive.
    virtual void RangeSearch(const VhVector& low, const VhVector& high);
    // Of equally near points the first visited wins. An empty tree finds nothing (found -1).
    virtual void FindNearest(const VhVector& query);
    // The distinct results in orthant order.
    virtual void FindNearestPerOrthant(const VhVector& query);
    // Called for every result; subclasses collect them.
    virtual void OnFound(int32_t index);

    // Distance is the square root of the best squared distance.
    void GetSearchResult(int32_t& pointCount, int32_t& visited, int32_t& found,
                         double& distance) const;
    VhRefArray<int32_t> GetOrthantIndexes() const { return m_OrthantIndexes; }

private:
    // The tree is built in column order and then stored depth first, a node's left subtree
    // right after it, so that a walk going down often stays in the cache lines it has. Children
    // are indexed by side so that a walk picks one without a branch.
    static constexpr int32_t Left = 0;
    static constexpr int32_t Right = 1;

    int32_t Dims() const { return m_Points.GetRows(); }
    // A node's record: its coordinates, its two children in the bytes of one double, and each
    // child's coordinate on the child's split axis, so that a walk knows which way it turns at a
    // child before the child's record has arrived.
    static constexpr int32_t RecordExtra = 3;
    int32_t Stride() const { return Dims() + RecordExtra; }
    const double* Record(int32_t node) const
    {
        return m_Records.data() + static_cast<size_t>(node) * Stride();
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
    int32_t Column(int32_t node) const { return m_Columns[static_cast<size_t>(node)]; }
    // Reorders the records depth first, left before right; the root stays node 0.
    void LayOutDepthFirst();
    void CheckQuery(const VhVector& query) const;
    // The nearest search and the per-orthant search share one walk; the callbacks differ. goFar
    // is asked with the split axis, the query's offset from the split plane and the plane offsets'
    // sum of squares with it, when the near side is done; mayGoFar is asked with that sum on the
    // way down, and a far side it turns down must be one goFar would turn down later.
    // D is the number of coordinates when known at compile time, else 0.
    template <int32_t D, class Visit, class MayGoFar, class GoFar>
    void WalkNearFirst(Visit visit, MayGoFar mayGoFar, GoFar goFar);
    template <int32_t D> void WalkToNearest();

    VhMatrix m_Points;
    // The nodes point by point: the matrix keeps a point's coordinates a row apart, and a walk
    // that jumps between nodes would fetch one cache line per coordinate and one for the
    // children.
    std::vector<double> m_Records;
    // The column of each node.
    std::vector<int32_t> m_Columns;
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
    // nor checks capacity. The walk goes down the near children in one loop and stacks only the
    // far children still worth weighing, each with its plane offsets (n to a frame, in
    // m_FrameOffsets) and their sum of squares. A path holds at most one frame per node, and the
    // walk writes one more before it decides whether to keep it.
    struct Frame
    {
        int32_t node;
        // The split axis: depth mod the dimension.
        int32_t axis;
        double bound;
    };
    std::vector<Frame> m_Stack;
    std::vector<double> m_FrameOffsets;
};

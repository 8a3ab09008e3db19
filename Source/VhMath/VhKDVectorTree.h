#pragma once

#include "VhMatrix.h"
#include "VhObject.h"
#include "VhRefArray.h"
#include "VhVector.h"

#include <cstdint>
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
    struct Node
    {
        int32_t index;
        int32_t left = -1;
        int32_t right = -1;
    };

    int32_t Dims() const { return m_Points.GetRows(); }
    double Coordinate(int32_t node, int32_t axis) const
    {
        return m_Coords[static_cast<size_t>(node) * Dims() + axis];
    }
    double SquaredDistanceToQuery(int32_t node) const;
    double PlaneOffsetSquares() const;
    void CheckQuery(const VhVector& query) const;
    // The nearest search and the per-orthant search share one walk; visit and goFar differ.
    template <class Visit, class GoFar> void WalkNearFirst(Visit visit, GoFar goFar);

    VhMatrix m_Points;
    std::vector<Node> m_Nodes;
    // The points point by point: the matrix keeps a point's coordinates a row apart, and a walk
    // that jumps between points would fetch one cache line per coordinate.
    std::vector<double> m_Coords;
    int32_t m_Visited = 0;
    int32_t m_Found = 0;
    VhVector m_Low;
    VhVector m_High;
    double m_BestSquaredDistance = 0.0;
    VhVector m_Query;
    VhVector m_PlaneOffset;
    VhVector m_OrthantDistances;
    VhRefArray<int32_t> m_OrthantIndexes;
    // The walk's stack, kept between searches so that a search does not allocate.
    struct Frame
    {
        int32_t node;
        // The split axis: depth mod the dimension.
        int32_t axis;
        int32_t stage;
        double savedOffset;
    };
    std::vector<Frame> m_Stack;
};

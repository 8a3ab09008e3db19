#pragma once

#include "VhMatrix.h"
#include "VhObject.h"
#include "VhRefArray.h"
#include "VhVector.h"

#include <cstdint>
#include <vector>

// Selects, for one query point, the nodes of a scattered point set that a local interpolation
// should use. Node positions and values are the columns of two shared matrices.
class VhFindInterpolationPoints : public VhObject
{
public:
    virtual void SetSrcPoints(const VhMatrix& points) { m_SrcPoints = points; }
    virtual void SetDstPoints(const VhMatrix& points) { m_DstPoints = points; }
    // Fills the found indices (column numbers).
    virtual void Find(const VhVector& point) = 0;
    virtual VhRefArray<int32_t> GetFoundIndices() const { return m_FoundIndices; }
    virtual VhMatrix GetFoundSrcPoints() const { return Gather(m_SrcPoints); }
    virtual VhMatrix GetFoundDstPoints() const { return Gather(m_DstPoints); }

protected:
    explicit VhFindInterpolationPoints(double tolerance = 0.0) : m_Tolerance(tolerance) {}

    VhMatrix Gather(const VhMatrix& points) const;

    VhMatrix m_SrcPoints;
    VhMatrix m_DstPoints;
    VhRefArray<int32_t> m_FoundIndices;
    double m_Tolerance;
};

// Up to maxCount nodes nearest the point, in selection order; a positive minDistance or
// maxDistance leaves out nodes nearer or farther than it.
class VhFindNearestPoints : public VhFindInterpolationPoints
{
public:
    VhFindNearestPoints(int32_t maxCount, double minDistance, double maxDistance);

    void Find(const VhVector& point) override;
    virtual double Distance(const VhVector& a, const VhVector& b) const;

private:
    int32_t m_MaxCount;
    double m_MinDistance;
    double m_MaxDistance;
};

// With element 3 the black of a CMYK value in percent, the other channels count less the darker
// both values are.
class VhFindNearestPointsWeightBlack : public VhFindNearestPoints
{
public:
    using VhFindNearestPoints::VhFindNearestPoints;

    double Distance(const VhVector& a, const VhVector& b) const override;
};

// A point on a face of the box only gets the nodes on that face; an interior point gets all.
class VhFindBorderPoints : public VhFindInterpolationPoints
{
public:
    VhFindBorderPoints(const VhVector& boxMin, const VhVector& boxMax);

    void Find(const VhVector& point) override;

private:
    VhVector m_BoxMin;
    VhVector m_BoxMax;
};

// The nearest node (city-block distance) in every orthant around the point; a node within the
// tolerance of the point on a coordinate competes for the orthants on both sides.
class VhFindNextSectorPoints : public VhFindInterpolationPoints
{
public:
    explicit VhFindNextSectorPoints(double tolerance);

    void Find(const VhVector& point) override { FindAmong(point, nullptr); }
    // Only the candidate columns, or all columns for null.
    virtual void FindAmong(const VhVector& point, const VhRefArray<int32_t>* candidates);

private:
    std::vector<int32_t> m_SectorNode;
    std::vector<double> m_SectorDistance;
};

// The nodes that no nearer selected node shadows, at most 100.
class VhFindNextRangePoints : public VhFindInterpolationPoints
{
public:
    static constexpr int32_t MaxFound = 100;

    explicit VhFindNextRangePoints(double tolerance);

    void Find(const VhVector& point) override;
};

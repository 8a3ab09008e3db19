#include "VhFindInterpolationPoints.h"

#include "VhError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Orthant masks are ints; more coordinates than this would not fit in memory anyway.
constexpr int32_t kMaxSectorDims = 24;

double ColumnOffset(const VhMatrix& m, int32_t col, const VhVector& p, VhVector& v)
{
    double q = 0.0;
    for (int32_t r = 0; r < v.GetSize(); ++r)
    {
        v[r] = m.Get(r, col) - p.GetValue(r);
        q += v[r] * v[r];
    }
    return q;
}
} // namespace

VhMatrix VhFindInterpolationPoints::Gather(const VhMatrix& points) const
{
    VhMatrix found(points.GetRows(), m_FoundIndices.GetCount(), points.GetType());
    for (int32_t j = 0; j < m_FoundIndices.GetCount(); ++j)
        found.SetColumn(j, points.GetColumn(m_FoundIndices.GetAt(j)));
    return found;
}

VhFindNearestPoints::VhFindNearestPoints(int32_t maxCount, double minDistance, double maxDistance)
    : m_MaxCount(maxCount), m_MinDistance(minDistance), m_MaxDistance(maxDistance)
{
}

double VhFindNearestPoints::Distance(const VhVector& a, const VhVector& b) const
{
    return a.Distance(b);
}

void VhFindNearestPoints::Find(const VhVector& point)
{
    const int32_t nodes = m_SrcPoints.GetCols();
    const int32_t k = std::max(0, std::min(m_MaxCount, nodes));
    std::vector<int32_t> index;
    std::vector<double> distance;
    index.reserve(k);
    distance.reserve(k);
    double worst = 0.0;
    for (int32_t i = 0; i < nodes && k > 0; ++i)
    {
        const double d = Distance(point, m_SrcPoints.GetColumn(i));
        if (m_MinDistance > 0.0 && d < m_MinDistance) continue;
        if (m_MaxDistance > 0.0 && d > m_MaxDistance) continue;
        if (static_cast<int32_t>(index.size()) < k)
        {
            index.push_back(i);
            distance.push_back(d);
            if (d >= worst) worst = d;
            continue;
        }
        if (d >= worst) continue;
        // The first selected node of the largest distance makes room.
        const auto slot = std::find(distance.begin(), distance.end(), worst) - distance.begin();
        index[slot] = i;
        distance[slot] = d;
        worst = *std::max_element(distance.begin(), distance.end());
    }
    m_FoundIndices.SetCount(static_cast<int32_t>(index.size()));
    for (size_t j = 0; j < index.size(); ++j)
        m_FoundIndices[static_cast<int32_t>(j)] = index[j];
}

double VhFindNearestPointsWeightBlack::Distance(const VhVector& a, const VhVector& b) const
{
    if (a.GetSize() <= 3 || b.GetSize() <= 3) return a.Distance(b);
    const double f = 1.0 - 0.008 * std::min(a.GetValue(3), b.GetValue(3));
    VhVector wa = a;
    VhVector wb = b;
    for (int32_t i = 0; i < wa.GetSize(); ++i)
        if (i != 3) wa[i] *= f;
    for (int32_t i = 0; i < wb.GetSize(); ++i)
        if (i != 3) wb[i] *= f;
    return wa.Distance(wb);
}

VhFindBorderPoints::VhFindBorderPoints(const VhVector& boxMin, const VhVector& boxMax)
    : m_BoxMin(boxMin), m_BoxMax(boxMax)
{
}

void VhFindBorderPoints::Find(const VhVector& point)
{
    constexpr double eps = 1e-6;
    m_FoundIndices.SetCount(0);
    const int32_t dims = m_SrcPoints.GetRows();
    for (int32_t c = 0; c < m_SrcPoints.GetCols(); ++c)
    {
        bool offFace = false;
        for (int32_t i = 0; i < dims && !offFace; ++i)
        {
            const double p = point.GetValue(i);
            const double n = m_SrcPoints.Get(i, c);
            const double low = m_BoxMin.GetValue(i) + eps;
            const double high = m_BoxMax.GetValue(i) - eps;
            offFace = (p < low && n > low) || (p > high && n < high);
        }
        if (!offFace) m_FoundIndices.Append(c);
    }
}

VhFindNextSectorPoints::VhFindNextSectorPoints(double tolerance)
    : VhFindInterpolationPoints(tolerance)
{
}

void VhFindNextSectorPoints::FindAmong(const VhVector& point, const VhRefArray<int32_t>* candidates)
{
    const int32_t dims = m_SrcPoints.GetRows();
    if (dims > kMaxSectorDims)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("%d coordinates give too many orthants", dims).CStr());
    const size_t orthants = size_t{1} << dims;
    if (m_SectorNode.size() != orthants)
    {
        m_SectorNode.assign(orthants, -1);
        m_SectorDistance.assign(orthants, 0.0);
    }
    std::fill(m_SectorNode.begin(), m_SectorNode.end(), -1);
    std::fill(m_SectorDistance.begin(), m_SectorDistance.end(), std::numeric_limits<double>::max());

    const double t = m_Tolerance;
    const int32_t points = m_SrcPoints.GetCols();
    const int32_t count = candidates ? candidates->GetCount() : points;
    // The scan is the model's inner loop: the point and the columns are read straight.
    double target[kMaxSectorDims];
    if (count > 0)
        for (int32_t k = 0; k < dims; ++k)
            target[k] = point.GetValue(k);
    const double* data = m_SrcPoints.GetData();
    for (int32_t n = 0; n < count; ++n)
    {
        const int32_t node = candidates ? candidates->GetAt(n) : n;
        if (node < 0 || node >= points)
            VH_THROW_MSG(VhIndexError,
                         VhString::Format("point %d outside a set of %d", node, points).CStr());
        double cityBlock = 0.0;
        uint32_t decided = 0;
        uint32_t negative = 0;
        for (int32_t k = 0; k < dims; ++k)
        {
            const double v = data[node + k * points] - target[k];
            cityBlock += std::fabs(v);
            if (v < -t)
            {
                decided |= 1u << k;
                negative |= 1u << k;
            }
            else if (v >= t)
                decided |= 1u << k;
        }
        if (cityBlock < t)
        {
            m_FoundIndices.SetCount(1);
            m_FoundIndices[0] = node;
            return;
        }
        for (size_t j = 0; j < orthants; ++j)
        {
            if ((j & decided) != negative) continue;
            if (cityBlock < m_SectorDistance[j])
            {
                m_SectorDistance[j] = cityBlock;
                m_SectorNode[j] = node;
            }
        }
    }
    m_FoundIndices.SetCount(0);
    for (int32_t node : m_SectorNode)
        if (node >= 0 && m_FoundIndices.IndexOf(node) < 0) m_FoundIndices.Append(node);
}

VhFindNextRangePoints::VhFindNextRangePoints(double tolerance)
    : VhFindInterpolationPoints(tolerance)
{
}

void VhFindNextRangePoints::Find(const VhVector& point)
{
    const int32_t dims = m_SrcPoints.GetRows();
    const double t = m_Tolerance;
    std::vector<int32_t> selected;
    std::vector<VhVector> offsets;
    std::vector<double> squared;
    VhVector v(dims);
    for (int32_t i = 0; i < m_SrcPoints.GetCols(); ++i)
    {
        const double q = ColumnOffset(m_SrcPoints, i, point, v);
        if (q < t)
        {
            m_FoundIndices.SetCount(1);
            m_FoundIndices[0] = i;
            return;
        }
        bool shadowed = false;
        for (size_t j = 0; j < selected.size();)
        {
            const double g = VhDotProduct(offsets[j], v);
            if (g > squared[j] + t)
            {
                shadowed = true;
                break;
            }
            if (g > q + t)
            {
                // The last selected node takes the dropped one's place and is compared next.
                selected[j] = selected.back();
                offsets[j] = offsets.back();
                squared[j] = squared.back();
                selected.pop_back();
                offsets.pop_back();
                squared.pop_back();
                continue;
            }
            ++j;
        }
        if (shadowed || static_cast<int32_t>(selected.size()) >= MaxFound) continue;
        selected.push_back(i);
        offsets.push_back(VhVector(v.GetSize(), 0, v.GetData()));
        squared.push_back(q);
    }
    m_FoundIndices.SetCount(static_cast<int32_t>(selected.size()));
    for (size_t j = 0; j < selected.size(); ++j)
        m_FoundIndices[static_cast<int32_t>(j)] = selected[j];
}

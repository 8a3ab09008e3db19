/*
 * Chooses where the nodes of a colour grid lie on each channel and maps colours to and from those
 * positions. The position vectors come from fixed tables or from the histogram of a chart's device
 * values; both setters build them in a local array and assign the members last, so a throw leaves
 * the object as it was. Map then reads every channel through its vector, forwards for the base
 * class and backwards for the derived one, while RemapCurve works the same positions into an
 * existing curve. The closing function stands apart and tests by sampling whether a transform
 * treats its channels independently.
 */
#include "VhLinearizeGridPoints.h"

#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhLink.h"
#include "VhLutTrafo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
struct GridTable
{
    int32_t size;
    std::vector<double> levels;
};

// Levels on the 0..255 scale; 17 points come from the 9-point tables.
const GridTable kCMYKTables[] = {
    {5, {0, 51, 102, 179, 255}},
    {6, {0, 26, 51, 102, 179, 255}},
    {7, {0, 26, 51, 102, 179, 217, 255}},
    {8, {0, 26, 51, 77, 102, 179, 217, 255}},
    {9, {0, 26, 51, 77, 102, 140, 179, 217, 255}},
    {10, {0, 13, 26, 51, 77, 102, 140, 179, 217, 255}},
    {11, {0, 13, 26, 51, 77, 102, 140, 179, 217, 236, 255}},
};
const GridTable kBlackTables[] = {
    {5, {0, 51, 102, 179, 255}},
    {6, {0, 51, 102, 153, 204, 255}},
    {7, {0, 26, 51, 102, 153, 204, 255}},
    {8, {0, 26, 51, 77, 102, 153, 204, 255}},
    {9, {0, 26, 51, 77, 102, 153, 204, 230, 255}},
    {10, {0, 26, 51, 77, 102, 153, 179, 204, 230, 255}},
    {11, {0, 26, 51, 77, 102, 128, 153, 179, 204, 230, 255}},
};
// 11 points come from the 6-point table here.
const GridTable kMultiTables[] = {
    {3, {0, 26, 255}},
    {4, {0, 26, 128, 255}},
    {5, {0, 26, 128, 217, 255}},
    {6, {0, 26, 77, 128, 217, 255}},
    {7, {0, 26, 77, 128, 179, 217, 255}},
    {8, {0, 26, 51, 77, 128, 179, 217, 255}},
    {9, {0, 26, 51, 77, 102, 128, 179, 217, 255}},
    {10, {0, 13, 26, 51, 77, 102, 128, 179, 217, 255}},
};

// Returns the positions as fractions, 51 becoming 0.2; an empty vector means that no table has
// this size, and SetupGridPoints then applies its fallbacks.
template <size_t N> VhVector FindTable(const GridTable (&tables)[N], int32_t size)
{
    for (const GridTable& table : tables)
    {
        if (table.size != size) continue;
        VhVector levels(int32_t(table.levels.size()));
        for (size_t i = 0; i < table.levels.size(); ++i)
            levels[int32_t(i)] = table.levels[i] / 255.0;
        return levels;
    }
    return VhVector();
}

VhVector Uniform()
{
    return VhVector(2, 0, 0.0, 1.0);
}

// Thins positions closer than half a uniform step, then fills the widest gaps (biased towards
// 60 %, the two ends first on dense grids) or drops the most crowded interior points until the
// grid has n points.
VhVector FitGridPoints(VhVector g, int32_t n)
{
    while (g.GetSize() > 2)
    {
        int32_t m = 0;
        // Finds the narrowest gap; the removal takes its left point, or point 1 when the gap
        // starts at the first point, so both ends survive. 0, 0.1, 0.12, 1 has the limit 0.5 / 3
        // and loses 0.1, then loses 0.12 under the new limit 0.25, and is replaced by the even
        // grid below.
        for (int32_t i = 1; i + 1 < g.GetSize(); ++i)
            if (g[i + 1] - g[i] < g[m + 1] - g[m]) m = i;
        if (g[m + 1] - g[m] >= 0.5 / (g.GetSize() - 1)) break;
        g.RemoveAt(std::max(m, int32_t(1)));
    }
    if (g.GetSize() < 3) g = Uniform().Resample(n);
    while (g.GetSize() < n)
    {
        const int32_t points = g.GetSize();
        int32_t t = 0;
        // The 0.01 term adds at most 0.006 and so settles near ties: with points 0, 0.5 and 1 the
        // first gap scores 0.506 and the second 0.501, so 0.25 goes in first.
        for (int32_t i = 1; i + 1 < points; ++i)
            if (g[i + 1] - g[i] + 0.01 * std::fabs(0.6 - g[i]) >
                g[t + 1] - g[t] + 0.01 * std::fabs(0.6 - g[t]))
                t = i;
        if (points > 8)
        {
            if (g[1] >= 0.09)
                t = 0;
            else if (g[points - 2] <= 0.91)
                t = points - 2;
        }
        g.InsertAt(t + 1, (g[t] + g[t + 1]) / 2.0);
    }
    while (g.GetSize() > n)
    {
        // Drops the interior point whose two neighbours lie closest together; n is at least 2
        // here, so there is one to drop.
        int32_t t = 1;
        for (int32_t i = 2; i + 1 < g.GetSize(); ++i)
            if (g[i + 1] - g[i - 1] < g[t + 1] - g[t - 1]) t = i;
        g.RemoveAt(t);
    }
    return g;
}
} // namespace

VhLinearizeGridPoints::VhLinearizeGridPoints(int32_t gridSize, VhColorType srcType,
                                             VhColorType dstType)
{
    SetupGridPoints(gridSize, srcType, dstType);
}

int32_t VhLinearizeGridPoints::GetSrcDim() const
{
    return VhColorTypeChannels(m_ColorType);
}

int32_t VhLinearizeGridPoints::GetDstDim(int32_t) const
{
    return VhColorTypeChannels(m_ColorType);
}

VhColorType VhLinearizeGridPoints::GetSrcType() const
{
    return m_ColorType;
}

VhColorType VhLinearizeGridPoints::GetDstType(VhColorType) const
{
    return m_ColorType;
}

void VhLinearizeGridPoints::InitParams()
{
    // VhIsPerChannelTrafo reads parameter 1 first, and a positive number there makes it answer
    // true without testing any nodes.
    SetParam(1, "1");
}

void VhLinearizeGridPoints::SetupGridPoints(int32_t gridSize, VhColorType srcType,
                                            VhColorType dstType)
{
    if (gridSize < 2)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("grid linearization of %d points (at least 2)", gridSize).CStr());
    // A 17-point grid has 16 cells, two for each of the 8 cells of the 9-point table.
    const int32_t tableSize = gridSize == 17 ? 9 : gridSize;
    VhVector a, k, e;
    if (srcType == VhColorTypeCMYK)
    {
        a = FindTable(kCMYKTables, tableSize);
        k = FindTable(kBlackTables, tableSize);
    }
    else if (VhColorTypeChannels(srcType) > 4)
    {
        a = FindTable(kMultiTables, gridSize == 11 ? 6 : tableSize);
    }
    // Has to run before the fallbacks: between two ink types every channel takes a's positions,
    // even where kBlackTables had filled k, and if a is empty all three still become uniform. CMYK
    // to a type that is not an ink type keeps the black table for the fourth channel.
    if (VhIsInkColorType(srcType) && VhIsInkColorType(dstType)) k = e = a;
    if (a.GetSize() == 0) a = Uniform();
    if (k.GetSize() == 0) k = a;
    if (e.GetSize() == 0) e = Uniform();
    a = a.Resample(gridSize);
    k = k.Resample(gridSize);
    e = e.Resample(gridSize);

    VhRefArray<VhVector> vectors;
    for (int32_t i = 0; i < VhColorTypeChannels(srcType); ++i)
        vectors.Append(i < 3 ? a : i == 3 ? k : e);
    m_ColorType = srcType;
    m_GridVectors = vectors;
}

void VhLinearizeGridPoints::SetFromSamples(int32_t gridSize, const VhMatrix& device, int32_t mode)
{
    if (mode == 5) VH_THROW_MSG(VhArgErr, "grid placement mode 5");
    if (gridSize == 1) VH_THROW_MSG(VhArgErr, "grid placement of 1 point (at least 2)");
    constexpr int32_t kBins = 256;
    VhMatrix histogram;
    VhChannelHistogram(histogram, device, kBins);
    const int32_t channels = histogram.GetRows();
    const int32_t averaged = mode == 1   ? std::min(channels, int32_t(3))
                             : mode == 2 ? std::min(channels, int32_t(4))
                             : mode == 3 ? channels
                                         : 0;
    if (averaged > 1)
    {
        for (int32_t j = 0; j < kBins; ++j)
        {
            // The sum is complete before any channel is overwritten; the averaged channels end up
            // with equal histograms and therefore equal grids.
            double sum = 0.0;
            for (int32_t c = 0; c < averaged; ++c) sum += histogram(c, j);
            for (int32_t c = 0; c < averaged; ++c) histogram(c, j) = sum / averaged;
        }
    }
    // Four channels and 1000 samples give sqrt(2000), about 44.7; the 64-bit product keeps large
    // charts from overflowing.
    const double threshold = std::sqrt(double(int64_t(channels) * device.GetCols() / 2));

    VhRefArray<VhVector> vectors;
    for (int32_t c = 0; c < channels; ++c)
    {
        VhVector g(1);
        // Bins 0 and 255 are left out because the ends are placed in any case, and counting them
        // would double those points.
        for (int32_t j = 1; j < kBins - 1; ++j)
            if (histogram(c, j) > threshold) g.InsertAt(g.GetSize(), j / 255.0);
        g.InsertAt(g.GetSize(), 1.0);
        vectors.Append(gridSize > 0 ? FitGridPoints(g, gridSize) : g);
    }
    m_ColorType = device.GetType();
    m_GridVectors = vectors;
}

// The result returns in the input's own type, and an input without a type is read as m_ColorType.
// With positions 0, 0.2, 0.4, 0.7 and 1, forwards takes 0.25 to 0.2 and inverse takes 0.2 back to
// 0.25.
VhVector VhLinearizeGridPoints::Map(const VhVector& in, bool inverse) const
{
    VhVector typed(in);
    if (typed.GetType() == 0) typed.SetType(m_ColorType);
    VhVector v;
    VhColorToNorm(v, typed);
    v.Unshare();
    for (int32_t i = 0; i < v.GetSize() && i < m_GridVectors.GetCount(); ++i)
    {
        const VhVector& grid = m_GridVectors.PeekAt(i);
        v[i] = inverse ? grid.InverseInterpolate(v[i]) : grid.Interpolate(v[i]);
    }
    VhVector out;
    return VhNormToColor(out, v, typed.GetType());
}

VhVector VhLinearizeGridPoints::Apply(const VhVector& in)
{
    return Map(in, false);
}

void VhLinearizeGridPoints::BracketGridPoints(const VhVector& color, VhVector& lower,
                                              VhVector& upper) const
{
    VhVector typed(color);
    if (typed.GetType() == 0) typed.SetType(m_ColorType);
    VhVector v;
    VhColorToNorm(v, typed);
    VhVector low(v);
    VhVector high(v);
    // Both start as copies of v and are written while v is still being compared, so each needs its
    // own values first.
    low.Unshare();
    high.Unshare();
    for (int32_t i = 0; i < v.GetSize() && i < m_GridVectors.GetCount(); ++i)
    {
        const VhVector& grid = m_GridVectors.PeekAt(i);
        const int32_t a = grid.GetSize();
        // Both scans stop at the first position that fails, so the vector must be in rising order.
        // With 0, 0.2, 0.4 and 1, the value 0.3 gets 0.2 and 0.4, while 0.2 gets itself on both
        // sides.
        for (int32_t j = 0; j < a && grid[j] <= v[i]; ++j)
            low[i] = grid[j];
        for (int32_t j = a - 1; j >= 1 && grid[j] >= v[i]; --j)
            high[i] = grid[j];
    }
    VhNormToColor(lower, low, typed.GetType());
    VhNormToColor(upper, high, typed.GetType());
}

void VhLinearizeGridPoints::SetFromLinearization(VhVectorLinearization& linearization) const
{
    for (int32_t i = 0; i < linearization.GetCount() && i < m_GridVectors.GetCount(); ++i)
        RemapCurve(linearization.GetCurve(i), m_GridVectors.GetAt(i));
}

void VhLinearizeGridPoints::RemapCurve(VhCurveLinearization& curve, const VhVector& grid)
{
    const int32_t a = grid.GetSize();
    if (a < 2)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("grid of %d points for a curve (at least 2)", a).CStr());
    if (curve.GetValues().GetSize() < a) curve.Resample(256);
    const int32_t k = curve.GetValues().GetSize();
    VhVector samples(k);
    for (int32_t i = 0; i < k; ++i)
    {
        const double x = double(i) / (k - 1);
        // The search ends at cell a - 2, so that s + 1 is still a valid position when x is 1.
        int32_t s = 0;
        if (a >= 3)
            while (s + 1 <= a - 2 && grid[s + 1] <= x)
                ++s;
        const double low = curve.Evaluate(grid[s]);
        const double span = curve.Evaluate(grid[s + 1]) - low;
        // A flat stretch of the curve stays on its node instead of dividing by zero.
        const double within = span != 0.0 ? (curve.Evaluate(x) - low) / span : 0.0;
        // For a straight curve and positions 0, 0.2 and 1, x = 0.6 lies halfway through cell 1 and
        // gives (1 + 0.5) / 2 = 0.75.
        samples[i] = (s + within) / (a - 1);
    }
    // Stored only after the loop, which evaluates the old curve throughout.
    curve.SetValues(samples);
}

VhDeLinearizeGridPoints::VhDeLinearizeGridPoints(int32_t gridSize, VhColorType srcType,
                                                 VhColorType dstType)
    : VhLinearizeGridPoints(gridSize, srcType, dstType)
{
}

VhVector VhDeLinearizeGridPoints::Apply(const VhVector& in)
{
    return Map(in, true);
}

bool VhIsPerChannelTrafo(VhTrafo* trafo, double tolerance, int32_t quality)
{
    if (!trafo) return true;
    const VhString param = trafo->GetParam(1);
    // A parameter that is set decides alone; atoi turns text without a leading number into 0,
    // hence false.
    if (!param.IsEmpty()) return std::atoi(param.CStr()) > 0;

    int32_t n = trafo->GetSrcDim();
    int32_t m = trafo->GetDstDim(n);
    VhColorType s = trafo->GetSrcType();
    VhColorType d = trafo->GetDstType(s);
    auto* lut = static_cast<VhLutTrafo*>(trafo->CastTo("VhLutTrafo"));
    std::vector<int32_t> sizes;
    VhVector min, max;
    if (lut)
    {
        const int32_t channels = lut->GetGridSizes().GetCount();
        if (channels <= 0 || lut->GetNodeCount() <= 0) return false;
        for (int32_t k = 0; k < channels; ++k)
            sizes.push_back(lut->GetGridSize(k));
        // What the table leaves undeclared is taken from its first node, so the comparison of
        // dimensions and types below has values to work with.
        if (n <= 0) n = channels;
        const VhVector first = lut->GetNodeValue(0);
        if (m <= 0) m = first.GetSize();
        if (s == 0) s = lut->GetNodePosition(0).GetType();
        if (d == 0) d = first.GetType();
    }
    else
    {
        if (!VhIsKnownColorType(s) || n <= 0) return false;
        sizes.assign(size_t(n), VhLinkGridSize(n, quality));
        min = VhColorRangeMin(s, VhColorEncodingNominal);
        max = VhColorRangeMax(s, VhColorEncodingNominal);
    }
    // Comes after d has been filled in: a scale of 100 gives 0.1, and an unknown type demands an
    // exact match.
    if (tolerance < 0.0) tolerance = VhIsKnownColorType(d) ? 0.001 * VhColorTypeScale(d) : 0.0;
    if (n <= 0 || n != m || s != d || int32_t(sizes.size()) != n) return false;

    // Node index of the digits, last channel fastest.
    auto nodeIndex = [&](const std::vector<int32_t>& digits)
    {
        int32_t index = 0;
        for (int32_t k = 0; k < n; ++k)
            index = index * sizes[size_t(k)] + digits[size_t(k)];
        return index;
    };
    auto output = [&](const std::vector<int32_t>& digits)
    {
        if (lut) return lut->GetNodeValue(nodeIndex(digits));
        VhVector in(n, s);
        for (int32_t k = 0; k < n; ++k)
        {
            const int32_t g = sizes[size_t(k)];
            const double t = g > 1 ? double(digits[size_t(k)]) / (g - 1) : 0.0;
            in[k] = min.GetValue(k) + t * (max.GetValue(k) - min.GetValue(k));
        }
        return trafo->Apply(in);
    };

    // Reads each channel's own output along its axis while the other channels stay at their first
    // node; the whole grid is then held against these curves.
    std::vector<std::vector<double>> curves(static_cast<size_t>(n));
    for (int32_t c = 0; c < n; ++c)
    {
        std::vector<int32_t> digits(static_cast<size_t>(n), 0);
        for (int32_t j = 0; j < sizes[size_t(c)]; ++j)
        {
            digits[size_t(c)] = j;
            curves[size_t(c)].push_back(output(digits).GetValue(c));
        }
    }
    std::vector<int32_t> digits(static_cast<size_t>(n), 0);
    for (;;)
    {
        const VhVector out = output(digits);
        // An output such as x0 * x1 fails here: its axis curve, read at x1 = 0, stays 0, but node
        // (1, 1) gives 1. The negated test rejects NaN as well.
        for (int32_t c = 0; c < n; ++c)
            if (!(std::fabs(curves[size_t(c)][size_t(digits[size_t(c)])] - out.GetValue(c)) <=
                  tolerance))
                return false;
        // Steps through the nodes like an odometer: with sizes 2 and 3, (0, 2) is followed by (1,
        // 0), and k falls below 0 once the last node has been compared.
        int32_t k = n - 1;
        while (k >= 0 && ++digits[size_t(k)] == sizes[size_t(k)])
            digits[size_t(k--)] = 0;
        if (k < 0) return true;
    }
}

/*
 * Images the surface of a transform's source box and answers boundary, distance, slice, volume and
 * outline queries from the result. Calculate sets up the transform chains, BuildTriangles turns
 * the box faces into triangles for ray casting, and SetSamples derives the extremes, the black and
 * white points and two chroma-plane outlines. Signed distances, slices and volumes send their rays
 * through FindBoundary, which casts against the triangles or, with four or fewer, bisects over the
 * samples. The hue and nearest-point queries read the outlines instead. Their cached views belong
 * to the current samples, so SetSamples renews both together.
 */
#include "VhGamut.h"

#include "VhCIETrafo.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFindInterpolationPoints.h"
#include "VhGeneralInterpolation.h"
#include "VhInkLimitSeparation.h"
#include "VhMultvEradeGeneration.h"
#include "VhSort.h"
#include "VhSplitApply.h"
#include "VhStandardColors.h"
#include "VhString.h"
#include "VhTestChartGenerators.h"
#include "VhTrafo.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace
{
constexpr int32_t HueDirections = 100;
// Measured in barycentric units, not colour units: along a triangle side 50 long it amounts to
// 5e-8.
constexpr double RayEdgeSlack = 1e-9;

VhColorType CartesianOf(VhColorType type)
{
    return VhCartesianColorType(type, VhColorTypeLab);
}

VhColorType PolarOf(VhColorType type)
{
    return VhPolarColorType(type, VhColorTypeLCh);
}

// The 100 outline directions: the integer part of 360 k / 99 degrees, so 360 repeats 0.
double DirectionHue(int32_t k)
{
    // Both operands are integers, so the fraction is cut before the conversion: k = 1 gives 3, k =
    // 2 gives 7 and k = 50 gives 181.
    return double((360 * k) / 99);
}

// A polar colour (lightness, chroma, hue) in its Cartesian form.
VhVector PolarColor(VhColorType cartesian, double lightness, double chroma, double hue)
{
    return VhConvertColor(cartesian, VhVector(3, PolarOf(cartesian), lightness, chroma, hue));
}

double Dot(const VhVector& a, const VhVector& b)
{
    double sum = 0.0;
    for (int32_t i = 0; i < a.GetSize(); ++i)
        sum += a.GetValue(i) * b.GetValue(i);
    return sum;
}

// Appends the chosen sample unless it is the last or the first one appended.
void AppendOutlineVertex(std::vector<int32_t>& chosen, int32_t index)
{
    // Neighbouring directions often pick the same sample, and the last ones may return to the
    // first: 4, 4, 9, 9, 4 becomes 4, 9. The closing edge is implied, so the first vertex must not
    // be repeated at the end.
    if (!chosen.empty() && (chosen.back() == index || chosen.front() == index)) return;
    chosen.push_back(index);
}

VhMatrix GatherColumns(const VhMatrix& m, const std::vector<int32_t>& columns)
{
    VhMatrix out(m.GetRows(), int32_t(columns.size()), m.GetType());
    for (int32_t c = 0; c < int32_t(columns.size()); ++c)
        for (int32_t r = 0; r < m.GetRows(); ++r)
            out(r, c) = m(r, columns[size_t(c)]);
    return out;
}

// Samples per piece of an outline's divided passes.
constexpr int32_t OutlinePieceColumns = 512;

// Runs direction(k) for every hue direction, in pieces over the workers when the samples are
// many; the directions read the samples only.
void ForEachDirection(int32_t samples, const std::function<void(int32_t k)>& direction)
{
    const auto directions = [&](int32_t first, int32_t end)
    {
        for (int32_t k = first; k < end; ++k)
            direction(k);
    };
    // Both callers write just slot k of a vector sized beforehand, so the pieces need no lock and
    // may finish in any order.
    if (samples < OutlinePieceColumns)
        directions(0, HueDirections);
    else
        VhRunColumnSpans(HueDirections, 10, directions);
}

// The outline through each direction's best sample, in direction order.
VhMatrix OutlineOf(const VhMatrix& m, const std::vector<int32_t>& best)
{
    std::vector<int32_t> chosen;
    for (const int32_t b : best)
        AppendOutlineVertex(chosen, b);
    return GatherColumns(m, chosen);
}

VhVector RowMedian(const VhMatrix& m, int32_t row)
{
    // Needs at least one column, which SetSamples has checked by then. An even count takes the
    // mean of the middle two: 1, 2, 4, 9 gives 3.
    std::vector<double> values(size_t(m.GetCols()));
    for (int32_t c = 0; c < m.GetCols(); ++c)
        values[size_t(c)] = m(row, c);
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    VhVector median(1);
    median[0] = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    return median;
}

// Hue (radians, 0..2 pi) and chroma of every sample, sorted by hue, closed by the first pair one
// turn later.
class HueChromaTable : public VhSortClass
{
public:
    // The type has to be Cartesian, since rows 1 and 2 are read as the two chroma axes.
    HueChromaTable(const VhMatrix& samples, VhColorType type)
    {
        VhMatrix m;
        VhConvertColorMatrix(m, type, samples);
        const int32_t n = m.GetCols();
        m_Hue = VhVector(n);
        m_Chroma = VhVector(n);
        for (int32_t i = 0; i < n; ++i)
        {
            double h = std::atan2(m(2, i), m(1, i));
            // atan2 answers from -pi to pi; the lower half moves up by one turn, so -pi/2 becomes
            // 3 pi/2 and the hues can be sorted as one rising range.
            if (h < 0.0) h += 2.0 * std::numbers::pi;
            m_Hue[i] = h;
            m_Chroma[i] = std::hypot(m(1, i), m(2, i));
        }
        // Sorting comes before the closing pair is added, because the first pair is known only
        // afterwards and Count reads the length of m_Hue.
        VhShellSort(*this);
        if (n > 0)
        {
            const double firstHue = m_Hue[0];
            const double firstChroma = m_Chroma[0];
            // The closing pair bridges the gap between the last hue and the first. With a first
            // hue of 0.1 and a last of 6.2, the pair sits at about 6.383, and a hue of 6.25 falls
            // between two entries.
            m_Hue.InsertAt(n, firstHue + 2.0 * std::numbers::pi);
            m_Chroma.InsertAt(n, firstChroma);
        }
    }

    int32_t Count() override { return m_Hue.GetSize(); }
    int32_t Compare(int32_t i, int32_t j) override
    {
        return m_Hue[i] < m_Hue[j] ? -1 : m_Hue[i] > m_Hue[j] ? 1 : 0;
    }
    void Swap(int32_t i, int32_t j) override
    {
        // Hue and chroma move as a pair; otherwise entry i of one would no longer belong to entry
        // i of the other.
        std::swap(m_Hue[i], m_Hue[j]);
        std::swap(m_Chroma[i], m_Chroma[j]);
    }

    double ChromaAt(double hue) const
    {
        // The hue, in radians, becomes a fractional position among the sorted hues, and the chroma
        // is read at that same position.
        return m_Chroma.Interpolate(m_Hue.InverseInterpolate(hue));
    }

private:
    VhVector m_Hue;
    VhVector m_Chroma;
};
} // namespace

// Takes the polygon into the Cartesian type, moves its vertices by offset away from their centroid
// in the chroma plane, and keeps them beside their hues for repeated queries. Lightness is
// untouched by the offset, and a negative offset pulls the vertices inward.
VhOutlinePolygon::VhOutlinePolygon(const VhMatrix& polygon, VhColorType cartesian, double offset)
    : m_Type(cartesian)
{
    VhMatrix v;
    VhConvertColorMatrix(v, cartesian, polygon);
    v.Unshare();
    const int32_t n = v.GetCols();
    if (offset != 0.0 && n > 0)
    {
        double centroid[3] = {0.0, 0.0, 0.0};
        for (int32_t r = 1; r < 3; ++r)
        {
            for (int32_t c = 0; c < n; ++c)
                centroid[r] += v(r, c);
            centroid[r] /= n;
        }
        for (int32_t c = 0; c < n; ++c)
        {
            const double e1 = v(1, c) - centroid[1];
            const double e2 = v(2, c) - centroid[2];
            const double length = std::hypot(e1, e2);
            // A vertex on the centroid has no outward direction and stays in place. Otherwise the
            // step has length offset: around a centroid at (0, 0), offset 20 moves (30, 40) to
            // (42, 56).
            if (length > 0.0)
            {
                v(1, c) += offset * e1 / length;
                v(2, c) += offset * e2 / length;
            }
        }
    }
    VhMatrix polar;
    // The hues are taken after the move, since pushing a vertex away from the centroid can turn
    // its hue about the neutral axis.
    VhConvertColorMatrix(polar, PolarOf(cartesian), v);
    // Three values per vertex lie side by side, so the address of element 3 c is a complete colour
    // that AtHue and Nearest read directly.
    m_Vertices.resize(size_t(3 * n));
    m_Hues.resize(size_t(n));
    for (int32_t c = 0; c < n; ++c)
    {
        for (int32_t r = 0; r < 3; ++r)
            m_Vertices[size_t(3 * c + r)] = v(r, c);
        m_Hues[size_t(c)] = polar(2, c);
    }
}

// Finds the vertices next to the hue on either side and cuts the line between them with the ray
// from the neutral axis through q. Hue is in degrees and must be that of q, because the neighbours
// are chosen by hue but the cut is computed from q.
VhVector VhOutlinePolygon::AtHue(const VhVector& q, double hue) const
{
    const int32_t n = GetCount();
    if (n == 0) VH_THROW_MSG(VhIndexError, "the outline has no vertices");
    int32_t g = 0;
    int32_t f = 0;
    // The limits lie outside the range of -180 to 180, so the first vertex on either side replaces
    // them. If one side has no vertex, its index stays 0 and vertex 0 stands in.
    double mg = -1000.0;
    double mf = 1000.0;
    for (int32_t i = 0; i < n; ++i)
    {
        double m = hue - m_Hues[size_t(i)];
        // Takes the short way round the circle: hue 10 against a vertex at 350 gives -340, which
        // becomes 20. After this, g is the nearest vertex ahead of the hue and f the nearest one
        // behind it.
        if (m < -180.0)
            m += 360.0;
        else if (m > 180.0)
            m -= 360.0;
        if (m == 0.0) return VhVector(3, m_Type, &m_Vertices[size_t(3 * i)]);
        if (m < 0.0 && m > mg)
        {
            mg = m;
            g = i;
        }
        else if (m > 0.0 && m < mf)
        {
            mf = m;
            f = i;
        }
    }
    const double* gv = &m_Vertices[size_t(3 * g)];
    const double* fv = &m_Vertices[size_t(3 * f)];
    // s g + t f = q in the chroma plane.
    const double det = gv[1] * fv[2] - fv[1] * gv[2];
    double weight;
    if (det != 0.0)
    {
        // Scaling s g + t f by 1 / (s + t) puts it on the line through g and f, so the weight of f
        // is t / (s + t) and the length of q cancels out. With g at (0, 10), f at (10, 0) and q at
        // (3, 1), s is 0.1 and t is 0.3; the weight 0.75 gives (7.5, 2.5). A neutral q makes both
        // zero and yields g.
        const double s = (q.GetValue(1) * fv[2] - fv[1] * q.GetValue(2)) / det;
        const double t = (gv[1] * q.GetValue(2) - q.GetValue(1) * gv[2]) / det;
        weight = s + t == 0.0 ? 0.0 : t / (s + t);
    }
    else
    {
        // The share of the hue step from g to f that lies before the colour's hue.
        weight = mf - mg == 0.0 ? 0.5 : -mg / (mf - mg);
    }
    // A q outside the wedge between g and f would land beyond the edge; the clamp holds it at the
    // nearer end.
    weight = std::clamp(weight, 0.0, 1.0);
    VhVector out(3, m_Type);
    for (int32_t r = 0; r < 3; ++r)
        out[r] = gv[r] + weight * (fv[r] - gv[r]);
    return out;
}

// Projects q onto the edges in the chroma plane and keeps the closest result. Lightness plays no
// part in the distance; it is interpolated along the edge found. A positive shift lets the answer
// leave the outline by that much toward q.
VhVector VhOutlinePolygon::Nearest(const VhVector& q, double shift) const
{
    const int32_t n = GetCount();
    if (n == 0) VH_THROW_MSG(VhIndexError, "the outline has no vertices");
    const double q1 = q.GetValue(1), q2 = q.GetValue(2);
    double best[3] = {0.0, 0.0, 0.0};
    double bestDistance = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const double* h = &m_Vertices[size_t(3 * i)];
        // Vertex 0 is paired with the last one, which closes the outline. With a single vertex
        // both ends coincide and the branch for zero length returns that vertex.
        const double* g = &m_Vertices[size_t(3 * (i == 0 ? n - 1 : i - 1))];
        const double d1 = g[1] - h[1], d2 = g[2] - h[2];
        const double length2 = d1 * d1 + d2 * d2;
        double candidate[3];
        if (length2 > 0.0)
        {
            // b is the position of the foot between h and g, held within the edge. With h at (0,
            // 0), g at (10, 0) and q at (4, 3), b is 0.4 and the foot is (4, 0).
            const double b = std::clamp(((q1 - h[1]) * d1 + (q2 - h[2]) * d2) / length2, 0.0, 1.0);
            for (int32_t r = 0; r < 3; ++r)
                candidate[r] = b * g[r] + (1.0 - b) * h[r];
        }
        else
            for (int32_t r = 0; r < 3; ++r)
                candidate[r] = (h[r] + g[r]) / 2.0;
        if (shift > 0.0)
        {
            const double e1 = q1 - candidate[1], e2 = q2 - candidate[2];
            const double e = std::hypot(e1, e2);
            // A foot within shift of q stays where it is, since the step would overshoot q. For q
            // at (4, 3), shift 2 moves the foot (4, 0) to (4, 2).
            if (e > shift)
            {
                candidate[1] += shift * e1 / e;
                candidate[2] += shift * e2 / e;
            }
        }
        const double distance =
            (q1 - candidate[1]) * (q1 - candidate[1]) + (q2 - candidate[2]) * (q2 - candidate[2]);
        if (i == 0 || distance < bestDistance)
        {
            bestDistance = distance;
            std::copy(candidate, candidate + 3, best);
        }
    }
    return VhVector(3, m_Type, best);
}

// Converts the polygon anew for a single colour; VhGamut::GetOutlineAtHue gives the same kind of
// answer from a kept view when it can. The result returns in the type of the colour.
VhVector VhOutlineAtHue(const VhMatrix& polygon, const VhVector& color, double offset)
{
    const VhColorType cartesian = CartesianOf(color.GetType());
    const VhOutlinePolygon view(polygon, cartesian, offset);
    const VhVector hue = VhConvertColor(PolarOf(cartesian), color);
    return VhConvertColor(color.GetType(),
                          view.AtHue(VhConvertColor(cartesian, color), hue.GetValue(2)));
}

VhVector VhNearestOnOutline(const VhMatrix& polygon, const VhVector& color, double shift)
{
    const VhColorType cartesian = CartesianOf(color.GetType());
    const VhOutlinePolygon view(polygon, cartesian, 0.0);
    return VhConvertColor(color.GetType(), view.Nearest(VhConvertColor(cartesian, color), shift));
}

// For each hue direction, takes the sample that reaches farthest along it. Such samples are
// corners of the convex hull in the chroma plane, so dents between them are bridged. The samples
// keep their own lightness in the result.
VhMatrix VhConvexOutline(const VhMatrix& samples)
{
    const VhColorType cartesian = CartesianOf(samples.GetType());
    VhMatrix m;
    VhConvertColorMatrix(m, cartesian, samples);
    std::vector<int32_t> best(HueDirections);
    ForEachDirection(m.GetCols(),
                     [&](int32_t k)
                     {
                         const VhVector d = PolarColor(cartesian, 0.0, 100.0, DirectionHue(k));
                         double bestDot = 0.0;
                         for (int32_t c = 0; c < m.GetCols(); ++c)
                         {
                             const double dot = m(1, c) * d[1] + m(2, c) * d[2];
                             // The first column seeds the search because the projections may all
                             // be negative. The strict comparison lets the earliest of equal
                             // samples win.
                             if (c == 0 || dot > bestDot)
                             {
                                 bestDot = dot;
                                 best[size_t(k)] = c;
                             }
                         }
                     });
    return OutlineOf(m, best);
}

// Follows the dents that the convex outline spans. Each sample first takes the lightness of the
// convex outline at its own hue; then each direction picks the sample nearest to a target outside
// that outline. The returned vertices therefore carry outline lightness, not the measured
// lightness of the samples.
VhMatrix VhRefinedOutline(const VhMatrix& samples, const VhMatrix& convex)
{
    const VhColorType cartesian = CartesianOf(samples.GetType());
    VhMatrix m;
    VhConvertColorMatrix(m, cartesian, samples);
    // Row 0 of m is overwritten below from several threads, so m needs storage of its own before
    // they start.
    m.Unshare();
    VhMatrix polar;
    VhConvertColorMatrix(polar, PolarOf(cartesian), samples);
    const VhOutlinePolygon plain(convex, cartesian, 0.0);
    // Each sample's lightness and each direction's nearest sample stand alone, so both run in
    // pieces over the workers.
    const int32_t cols = m.GetCols();
    VhRunColumnSpans(cols, OutlinePieceColumns,
                     [&](int32_t first, int32_t end)
                     {
                         for (int32_t c = first; c < end; ++c)
                             m(0, c) = plain.AtHue(m.GetColumn(c), polar(2, c)).GetValue(0);
                     });
    // The targets lie 20 units farther from the centroid than the convex outline, so the nearest
    // sample tends to sit on the rim even where the rim dents inward.
    const VhOutlinePolygon pushed(convex, cartesian, 20.0);
    std::vector<int32_t> best(HueDirections);
    ForEachDirection(cols,
                     [&](int32_t k)
                     {
                         const double hue = DirectionHue(k);
                         const VhVector t =
                             pushed.AtHue(PolarColor(cartesian, 0.0, 100.0, hue), hue);
                         double bestDistance = 0.0;
                         for (int32_t c = 0; c < cols; ++c)
                         {
                             double distance = 0.0;
                             for (int32_t r = 0; r < 3; ++r)
                                 distance += (m(r, c) - t[r]) * (m(r, c) - t[r]);
                             if (c == 0 || distance < bestDistance)
                             {
                                 bestDistance = distance;
                                 best[size_t(k)] = c;
                             }
                         }
                     });
    return OutlineOf(m, best);
}

void VhGamut::Calculate(VhTrafo* trafo, int32_t resolution,
                        const std::function<VhObjectPtr<VhTrafo>()>& forWorker)
{
    if (!trafo)
    {
        // An empty sample matrix marks the gamut as not calculated, and FindBoundary throws on it.
        m_Samples = VhMatrix();
        m_Triangles.RemoveAll();
        m_Faces.clear();
        return;
    }
    const VhColorType deviceType = trafo->GetSrcType();
    const bool printer = VhIsDeviceColorType(deviceType) && trafo->GetSrcDim() > 3;
    // A printer's hull is the image of the RGB cube under one fixed black generation, with the
    // extra inks of a multicolour printer filled in by the generator, which answers without
    // changing and so serves every worker.
    VhObjectPtr<VhMultvEradeGeneration> generator;
    if (printer && trafo->GetSrcDim() > 4)
        generator = VhGenerationForDevice(trafo, VhMultvEradeCircularScaled);
    // Builds the chain from the box to colours. A six-channel printer runs RGB, CMY, separation,
    // generator, device conversion, then the transform itself; a four-channel one skips the
    // generator. A device with up to three channels just gets a conversion from RGB, and any other
    // source type feeds the transform directly.
    const auto listOf = [&](VhTrafo* own)
    {
        VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
        if (VhIsDeviceColorType(deviceType) && !printer)
            list->Append(new VhDefaultColorTrafo(VhColorTypeRGB, deviceType), true);
        else if (printer)
        {
            list->Append(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeCMY), true);
            list->Append(new VhGCRSeparation(VhVector(), 2.0, 0.0, 100.0, 400.0), true);
            if (generator.Get()) list->Append(generator.Get(), false);
            list->Append(new VhDefaultColorTrafo(0, deviceType), true);
        }
        list->Append(own, false);
        return list;
    };
    std::vector<VhObjectPtr<VhTrafoList>> lists{listOf(trafo)};
    VhTrafoList& list = *lists.front();
    const VhColorType srcType = list.GetSrcType();
    // Samples and triangles have defaults of their own: resolution 0 gives 21 steps here but 5
    // points per edge in BuildTriangles.
    const int32_t steps = resolution < 2 ? 21 : resolution;
    VhMatrix box;
    VhMakeSurfaceGrid(box, VhIsCIEColorType(srcType) ? VhColorTypeLab : VhColorTypeRGB, steps);
    // Chain 0 wraps the caller's transform, so copies are requested from worker 1 on. An empty
    // forWorker requests none and leaves one chain.
    for (int32_t w = 1; forWorker && w < VhSplitApplyThreads(box.GetCols()); ++w)
    {
        VhObjectPtr<VhTrafo> copy = forWorker();
        // One missing copy gives up the whole division: the chains made so far are dropped and the
        // first one does the work alone.
        if (!copy.Get())
        {
            lists.resize(1);
            break;
        }
        lists.push_back(listOf(copy.Get()));
    }
    BuildTriangles(lists, resolution);

    const VhColorType outType = CartesianOf(list.GetDstType(srcType));
    VhVector black;
    VhVector white;
    // For a device source the end points are the images of RGB black and white. For other sources
    // both vectors stay empty, which tells SetSamples to search among the samples.
    if (VhIsDeviceColorType(srcType))
    {
        black = list.Apply(VhRGBBlack());
        white = list.Apply(VhRGBWhite());
    }
    VhMatrix grid = box;
    // The box is made in RGB or Lab, which need not be the source type of the chain. With an
    // unknown source type the box values go in unchanged.
    if (VhIsKnownColorType(srcType)) VhConvertColorMatrix(grid, srcType, box);
    std::vector<VhObjectPtr<VhTrafo>> chains;
    for (const VhObjectPtr<VhTrafoList>& own : lists)
        chains.emplace_back(own.Get());
    VhMatrix samples;
    VhConvertColorMatrix(samples, outType, VhApplyMatrixSplit(grid, chains, nullptr));
    SetSamples(samples, black, white);
}

// Works in three passes: list the box points, image them in place, then form triangles. The passes
// are tied by the layout of five points per cell, four corners in ring order and then the centre,
// so point 5 * cell + 4 is the centre of a cell. With 5 points per edge there are 96 cells, 480
// points and at most 384 triangles.
void VhGamut::BuildTriangles(const std::vector<VhObjectPtr<VhTrafoList>>& lists, int32_t resolution)
{
    const int32_t n = resolution <= 2 ? 5 : resolution;
    VhTrafoList& list = *lists.front();
    const VhColorType srcType = list.GetSrcType();
    const VhColorType boxType = VhIsCIEColorType(srcType) ? VhColorTypeLab : VhColorTypeRGB;
    const VhVector lo = VhColorRangeMin(boxType, VhColorEncodingNominal);
    const VhVector hi = VhColorRangeMax(boxType, VhColorEncodingNominal);
    const VhColorType outType = CartesianOf(list.GetDstType(srcType));
    const bool convertIn = VhIsKnownColorType(srcType);

    // Both containers are emptied together, since KeepTriangle adds one entry to each and they
    // describe the same triangles.
    m_Triangles.RemoveAll();
    m_Triangles.SetGrowthStep(10000);
    m_Faces.clear();
    m_Faces.reserve(size_t(24 * (n - 1) * (n - 1)));

    // The face number rotates the axes so that w, the fixed coordinate, lands on another channel:
    // channel 2 for faces 0 and 3, channel 1 for 1 and 4, channel 0 for 2 and 5. Faces 0 to 2 lie
    // at the minimum and 3 to 5 at the maximum.
    auto boxValue = [&](double u, double v, double w, int32_t face)
    {
        const double a[3] = {u, v, w};
        VhVector value(3, boxType);
        for (int32_t c = 0; c < 3; ++c)
            value[c] = lo[c] + a[(face + c) % 3] * (hi[c] - lo[c]);
        return value;
    };
    // Each cell's four corners and its centre, cell after cell, imaged on the workers.
    std::vector<VhVector> points;
    points.reserve(size_t(30 * (n - 1) * (n - 1)));
    for (int32_t i = 0; i < n - 1; ++i)
        for (int32_t j = 0; j < n - 1; ++j)
            for (int32_t face = 0; face < 6; ++face)
            {
                const double ua = double(i) / (n - 1), ub = double(i + 1) / (n - 1);
                const double va = double(j) / (n - 1), vb = double(j + 1) / (n - 1);
                const double w = face < 3 ? 0.0 : 1.0;
                const VhVector p = boxValue(ua, va, w, face);
                const VhVector q = boxValue(ua, vb, w, face);
                const VhVector r = boxValue(ub, vb, w, face);
                const VhVector u = boxValue(ub, va, w, face);
                // The centre is averaged in the box and imaged like the corners, so it lies on the
                // true surface; the mean of four imaged corners would cut across a curved cell.
                VhVector z(3, boxType);
                for (int32_t c = 0; c < 3; ++c)
                    z[c] = (p[c] + q[c] + r[c] + u[c]) / 4.0;
                points.insert(points.end(), {p, q, r, u, z});
            }
    const int32_t count = int32_t(points.size());
    // The worker number selects a chain, so there must be no more workers than chains. Otherwise
    // the index would run past lists.
    VhRunColumnPieces(
        count, std::min(int32_t(lists.size()), VhSplitApplyThreads(count)),
        [&](int32_t first, int32_t pieceCount, int32_t worker)
        {
            VhTrafoList& own = *lists[size_t(worker)];
            for (int32_t k = first; k < first + pieceCount; ++k)
            {
                // Box value and colour share one slot: after this pass points holds colours in
                // outType, and the box positions are gone.
                VhVector& point = points[size_t(k)];
                point = VhConvertColor(
                    outType, own.Apply(convertIn ? VhConvertColor(srcType, point) : point));
            }
        },
        VhPiecesFinished());
    // Each cell's four triangles are set up on the workers, a pseudo-inverse apiece, and kept in
    // cell order; a triangle with a side shorter than 0.1 is left out.
    const int32_t cells = count / 5;
    std::vector<VhTriangle> triangles(size_t(4) * size_t(cells));
    // Bytes rather than bool, because std::vector<bool> packs its elements into shared words and
    // workers writing neighbouring slots would race.
    std::vector<uint8_t> kept(triangles.size(), 0);
    constexpr int32_t cellsPerPiece = 16;
    VhRunColumnSpans(cells, cellsPerPiece,
                     [&](int32_t first, int32_t end)
                     {
                         for (int32_t cell = first; cell < end; ++cell)
                         {
                             const VhVector* corner = &points[size_t(5) * size_t(cell)];
                             const VhVector& centre = corner[4];
                             for (int32_t t = 0; t < 4; ++t)
                             {
                                 const VhVector& a = corner[t];
                                 const VhVector& b = corner[(t + 1) % 4];
                                 if (a.SquaredDistance(b) <= 0.01 ||
                                     b.SquaredDistance(centre) <= 0.01 ||
                                     centre.SquaredDistance(a) <= 0.01)
                                     continue;
                                 const size_t slot = size_t(4) * size_t(cell) + size_t(t);
                                 triangles[slot].Set(a, b, centre);
                                 kept[slot] = 1;
                             }
                         }
                     });
    // Appending happens on the calling thread in slot order, so the list does not depend on how
    // the workers were scheduled. CastRay keeps the first of equally distant crossings, which
    // makes that order matter.
    for (size_t slot = 0; slot < triangles.size(); ++slot)
        if (kept[slot]) KeepTriangle(triangles[slot]);
}

// Stores the triangle twice: whole in m_Triangles, and as plain numbers in m_Faces with the edges
// and normal that CastRay would otherwise compute again for every ray.
void VhGamut::KeepTriangle(const VhTriangle& triangle)
{
    m_Triangles.Append(triangle);
    const VhVector &a = triangle.origin, &b = triangle.vertex1, &c = triangle.vertex2;
    RayFace face;
    for (int32_t k = 0; k < 3; ++k)
    {
        face.origin[k] = a[k];
        face.edge1[k] = b[k] - a[k];
        face.edge2[k] = c[k] - a[k];
    }
    // The cross product of the edges keeps its full length. CastRay uses it for the determinant
    // that also divides u and v, so a normal scaled to length 1 would give wrong positions within
    // the triangle.
    face.normal[0] = face.edge1[1] * face.edge2[2] - face.edge1[2] * face.edge2[1];
    face.normal[1] = face.edge1[2] * face.edge2[0] - face.edge1[0] * face.edge2[2];
    face.normal[2] = face.edge1[0] * face.edge2[1] - face.edge1[1] * face.edge2[0];
    m_Faces.push_back(face);
}

// Replaces the samples and all that is derived from them. It leaves the triangles alone, so they
// must come from the same transform if rays are to agree with the samples. An empty black or white
// point is searched for among the samples.
void VhGamut::SetSamples(const VhMatrix& samples, const VhVector& black, const VhVector& white)
{
    // Rejected before anything is stored, since the medians and the point searches read at least
    // one column.
    if (samples.GetCols() <= 0) VH_THROW_MSG(VhIndexError, "gamut samples without a single colour");
    if (samples.GetRows() != 3)
        VH_THROW_MSG(
            VhDimMismatch,
            VhString::Format("gamut samples of %d channels, not 3", samples.GetRows()).CStr());
    m_Samples = samples;
    const VhColorType type = samples.GetType();
    m_SampleMin = VhVector(3, type);
    m_SampleMax = VhVector(3, type);
    m_SampleMedian = VhVector(3, type);
    for (int32_t r = 0; r < 3; ++r)
    {
        const VhVector row = samples.GetRow(r);
        m_SampleMin[r] = row.Min();
        m_SampleMax[r] = row.Max();
        m_SampleMedian[r] = RowMedian(samples, r)[0];
    }
    // The searches read m_Samples, so it has to be assigned before this step.
    m_BlackPoint = black.GetSize() > 0 ? black : FindBlackPoint();
    m_WhitePoint = white.GetSize() > 0 ? white : FindWhitePoint();
    m_ConvexOutline = VhConvexOutline(samples);
    // Needs the finished convex outline, from which it takes both the lightness and the targets.
    m_Outline = VhRefinedOutline(samples, m_ConvexOutline);
    const VhColorType cartesian = CartesianOf(type);
    m_ConvexView = VhOutlinePolygon(m_ConvexOutline, cartesian, 0.0);
    m_OutlineView = VhOutlinePolygon(m_Outline, cartesian, 0.0);
}

VhVector VhGamut::FindBlackPoint() const
{
    VhMatrix lch;
    VhConvertCIEColorMatrix(lch, VhColorTypeLCh, m_Samples);
    int32_t best = 0;
    // Half the chroma counts against a sample, so a neutral dark beats a slightly darker colourful
    // one: lightness 10 with chroma 2 scores 11, lightness 8 with chroma 20 scores 18.
    for (int32_t c = 1; c < lch.GetCols(); ++c)
        if (lch(0, c) + lch(1, c) / 2.0 < lch(0, best) + lch(1, best) / 2.0) best = c;
    return m_Samples.GetColumn(best);
}

VhVector VhGamut::FindWhitePoint() const
{
    VhMatrix xyz;
    VhConvertCIEColorMatrix(xyz, VhColorTypeXYZ, m_Samples);
    double top[3];
    for (int32_t r = 0; r < 3; ++r)
        top[r] = xyz.GetRow(r).Max();
    int32_t best = 0;
    double bestDistance = 0.0;
    for (int32_t c = 0; c < xyz.GetCols(); ++c)
    {
        double distance = 0.0;
        for (int32_t r = 0; r < 3; ++r)
            distance += (xyz(r, c) - top[r]) * (xyz(r, c) - top[r]);
        if (c == 0 || distance < bestDistance)
        {
            bestDistance = distance;
            best = c;
        }
    }
    return m_Samples.GetColumn(best);
}

// Returns the farthest crossing ahead of origin, not the first one: with surfaces at 20 and 60
// along the ray, the answer lies at 60. Where the ray meets no triangle, or a vector does not have
// three values, origin itself comes back.
VhVector VhGamut::CastRay(const VhVector& origin, const VhVector& direction) const
{
    VhVector result = origin;
    if (origin.GetSize() != 3 || direction.GetSize() != 3) return result;
    const double p[3] = {origin[0], origin[1], origin[2]};
    const double d[3] = {direction[0], direction[1], direction[2]};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Slightly below zero, so that an origin lying on the surface still counts as a crossing when
    // rounding puts it a little behind.
    double best = -1e-6;
    for (const RayFace& f : m_Faces)
    {
        // Cramer's rule on u edge1 + v edge2 + w d = p - origin.
        const double det = f.normal[0] * d[0] + f.normal[1] * d[1] + f.normal[2] * d[2];
        // The ray runs parallel to the triangle's plane, or the triangle has no area; either way
        // there is no single crossing to divide out.
        if (det == 0.0) continue;
        const double r[3] = {p[0] - f.origin[0], p[1] - f.origin[1], p[2] - f.origin[2]};
        const double e2xd[3] = {f.edge2[1] * d[2] - f.edge2[2] * d[1],
                                f.edge2[2] * d[0] - f.edge2[0] * d[2],
                                f.edge2[0] * d[1] - f.edge2[1] * d[0]};
        const double rxd[3] = {r[1] * d[2] - r[2] * d[1], r[2] * d[0] - r[0] * d[2],
                               r[0] * d[1] - r[1] * d[0]};
        // The unknowns u and v are the shares of the two edges at the crossing. The normal and the
        // two cross products with d supply the determinants, so no matrix has to be inverted.
        const double u = (r[0] * e2xd[0] + r[1] * e2xd[1] + r[2] * e2xd[2]) / det;
        const double v = (f.edge1[0] * rxd[0] + f.edge1[1] * rxd[1] + f.edge1[2] * rxd[2]) / det;
        // A ray aimed at a shared edge or vertex must not slip between its triangles by rounding.
        if (!(u >= -RayEdgeSlack && v >= -RayEdgeSlack && u + v <= 1.0 + RayEdgeSlack)) continue;
        const double w = (f.normal[0] * r[0] + f.normal[1] * r[1] + f.normal[2] * r[2]) / det;
        // The crossing is p - w d, so it lies -w dd ahead along the direction.
        const double ahead = -w * dd;
        if (ahead > best)
        {
            best = ahead;
            for (int32_t k = 0; k < 3; ++k)
                result[k] = p[k] - w * d[k];
        }
    }
    return result;
}

// Sends a ray from point along direction and returns the gamut boundary in the type of point. The
// direction is a difference of colours in that same type, so both arguments must share it.
VhVector VhGamut::FindBoundary(const VhVector& point, const VhVector& direction) const
{
    if (direction.GetType() != point.GetType())
        VH_THROW_MSG(VhWrongDataType,
                     VhString::Format("boundary direction of type %s for a point of type %s",
                                      VhColorTypeName(direction.GetType()).CStr(),
                                      VhColorTypeName(point.GetType()).CStr())
                         .CStr());
    if (m_Samples.GetCols() == 0)
        VH_THROW_MSG(VhIndexError, "boundary query on a gamut without samples");
    const VhColorType type = m_Samples.GetType();
    const VhVector start = VhConvertColor(type, point);
    // A difference cannot be converted by itself, so the point and the point displaced by
    // direction are converted and then subtracted. In a curved conversion the length of direction
    // can therefore influence where the ray heads.
    VhVector c = VhSubtractVectors(VhConvertColor(type, VhAddVectors(point, direction)), start);
    double length = c.Norm();
    // A zero direction would divide by zero below. It is replaced by equal parts of the three
    // channels, so the caller still gets a boundary colour.
    if (length == 0.0)
    {
        c.Fill(1.0);
        length = c.Norm();
    }
    c.Divide(length);
    const VhVector boundary =
        m_Triangles.GetCount() > 4 ? CastRay(start, c) : BisectBoundary(start, c);
    return VhConvertColor(point.GetType(), boundary);
}

// Halves the stretch between start and the bounding box of the samples ten times, asking at each
// midpoint whether the samples surround it. The answer is the last midpoint tested; over a stretch
// of 100 it lies within about 0.1 of the switch from inside to outside. A start outside the
// samples is not detected here.
VhVector VhGamut::BisectBoundary(const VhVector& start, const VhVector& direction) const
{
    VhFindNextSectorPoints finder(0.1);
    finder.SetSrcPoints(m_Samples);
    finder.SetDstPoints(m_Samples);
    VhGeneralInterpolation interpolation(0.001, 100);
    interpolation.SetTolerance(0.1);
    interpolation.SetMaxIterations(100);

    // The box corner that lies farthest along direction bounds the search, because no sample
    // projects beyond it. From lightness 50 straight up with a maximum of 95, hi is 45.
    VhVector corner = m_SampleMin;
    for (int32_t k = 0; k < corner.GetSize(); ++k)
        if (direction.GetValue(k) > 0.0) corner.GetValueRef(k) = m_SampleMax.GetValue(k);
    double lo = 0.0;
    double hi = Dot(VhSubtractVectors(corner, start), direction) / Dot(direction, direction);
    // One neighbour for each sign combination of the channels, so 8 for three of them.
    const int32_t enough = 1 << start.GetSize();
    double m = 0.0;
    for (int32_t step = 0; step < 10; ++step)
    {
        m = (lo + hi) / 2.0;
        const VhVector x = VhAddVectors(start, VhScaleVector(m, direction));
        finder.Find(x);
        const VhMatrix nodes = finder.GetFoundSrcPoints();
        bool inside = nodes.GetCols() >= enough;
        if (!inside && nodes.GetCols() > 0)
        {
            interpolation.SetPoints(nodes, nodes);
            // Called for the residual it leaves behind; the weights themselves are not used. With
            // too few neighbours the point still counts as inside if they can reproduce it to
            // within 0.2.
            interpolation.GetWeights(x);
            inside = interpolation.GetResidual() < 0.2;
        }
        (inside ? lo : hi) = m;
    }
    return VhAddVectors(start, VhScaleVector(m, direction));
}

// The distance from color to the boundary, measured along the ray from centre through color and
// negative inside. Without a centre the sample median serves, then Lab mid grey. The boundary
// handed back stays in the type of the samples, not that of color.
double VhGamut::GetSignedDistance(const VhVector& color, const VhVector& centre,
                                  VhVector* boundary) const
{
    const VhColorType type = m_Samples.GetType();
    const VhVector c = VhConvertColor(type, color);
    const VhVector middle = VhConvertColor(type, centre.GetSize() > 0           ? centre
                                                 : m_SampleMedian.GetSize() > 0 ? m_SampleMedian
                                                                                : VhLabMidGray());
    VhVector a = VhSubtractVectors(c, middle);
    // A colour within one unit of the centre gives no firm direction, so each channel is raised by
    // 1: (0.2, 0, 0) becomes (1.2, 1, 1).
    if (a.SumOfSquares() < 1.0) a.AddScalar(1.0);
    const VhVector b = FindBoundary(middle, a);
    const VhVector out = VhSubtractVectors(c, b);
    const double distance = out.Norm();
    if (boundary) *boundary = b;
    // a leads from the centre to the colour and out from the boundary to the colour, so opposed
    // vectors mean the colour comes before the boundary. With the boundary 60 from the centre, a
    // colour at 45 gives -15 and one at 70 gives 10.
    return Dot(a, out) < 0.0 ? -distance : distance;
}

VhMatrix VhGamut::GetLightnessSlice(double lightness) const
{
    const VhColorType cartesian = CartesianOf(m_Samples.GetType());
    const VhVector w = VhConvertColor(cartesian, m_WhitePoint);
    const VhVector k = VhConvertColor(cartesian, m_BlackPoint);
    // Levels at or beyond either end point have no slice. The test also guarantees that w[0] is
    // above k[0], so the division below cannot be by zero.
    if (w[0] <= lightness || k[0] >= lightness) return VhMatrix();
    // The rays start on the line from black to white, not at zero chroma. With black at lightness
    // 10 and white at 90, level 50 starts halfway along it.
    const VhVector axis =
        VhAddVectors(k, VhScaleVector((lightness - k[0]) / (w[0] - k[0]), VhSubtractVectors(w, k)));
    VhMatrix slice(3, 32, cartesian);
    for (int32_t i = 0; i < 32; ++i)
    {
        VhVector direction = PolarColor(cartesian, lightness, 100.0, 11.25 * i);
        // Without a lightness part the ray stays in the plane of the slice. The 32 steps of 11.25
        // degrees stop short of 360, so no direction occurs twice.
        direction[0] = 0.0;
        slice.SetColumn(i, VhConvertColor(cartesian, FindBoundary(axis, direction)));
    }
    return slice;
}

// Splits Lab into 20 lightness levels and 16 hue sectors, takes one boundary radius for each and
// adds up the wedges. Without another gamut its radii count as zero, so the intersection is 0 and
// the union equals this gamut's own volume.
double VhGamut::GetVolume(const VhGamut* other, double* otherVolume, double* intersection,
                          double* unionVolume) const
{
    // The squared distance from the neutral axis of the boundary in every sector.
    auto radii = [](const VhGamut& g)
    {
        std::vector<double> r2(20 * 16, 0.0);
        const VhVector w = VhConvertColor(VhColorTypeLab, g.m_WhitePoint);
        const VhVector k = VhConvertColor(VhColorTypeLab, g.m_BlackPoint);
        for (int32_t level = 0; level < 20; ++level)
        {
            const double lightness = 2.5 + 5.0 * level;
            // The levels run from 2.5 to 97.5. One outside the span from black to white keeps its
            // zero radii and adds nothing.
            if (!(k[0] < lightness && lightness < w[0])) continue;
            const VhVector axis = VhAddVectors(
                k, VhScaleVector((lightness - k[0]) / (w[0] - k[0]), VhSubtractVectors(w, k)));
            for (int32_t h = 0; h < 16; ++h)
            {
                VhVector direction = PolarColor(VhColorTypeLab, lightness, 100.0, 22.5 * h);
                direction[0] = 0.0;
                const VhVector p = g.FindBoundary(axis, direction);
                r2[size_t(16 * level + h)] = p[1] * p[1] + p[2] * p[2];
            }
        }
        return r2;
    };
    const std::vector<double> own = radii(*this);
    const std::vector<double> theirs = other ? radii(*other) : std::vector<double>(own.size(), 0.0);
    double volume = 0.0, second = 0.0, both = 0.0, either = 0.0;
    for (size_t i = 0; i < own.size(); ++i)
    {
        volume += own[i];
        second += theirs[i];
        // Both gamuts use the same sectors, so the smaller squared radius gives the shared wedge
        // and the larger one the union: 900 against 400 adds 400 and 900.
        both += std::min(own[i], theirs[i]);
        either += std::max(own[i], theirs[i]);
    }
    // Half the squared radius times the sector angle pi / 8 times the slice height 5.
    const double scale = 5.0 * std::numbers::pi / 16.0;
    if (otherVolume) *otherVolume = second * scale;
    if (intersection) *intersection = both * scale;
    if (unionVolume) *unionVolume = either * scale;
    return volume * scale;
}

// The result refers either to cached or to scratch, so the caller must keep scratch alive as long
// as it uses the view. The kept view fits just offset 0 and its own type.
const VhOutlinePolygon& VhGamut::OutlineView(const VhMatrix& polygon,
                                             const VhOutlinePolygon& cached, VhColorType type,
                                             double offset, VhOutlinePolygon& scratch)
{
    if (offset == 0.0 && cached.GetType() == type) return cached;
    scratch = VhOutlinePolygon(polygon, type, offset);
    return scratch;
}

VhVector VhGamut::GetOutlineAtHue(const VhVector& color, double offset) const
{
    const VhColorType cartesian = CartesianOf(color.GetType());
    VhOutlinePolygon scratch;
    const VhOutlinePolygon& view =
        OutlineView(m_Outline, m_OutlineView, cartesian, offset, scratch);
    const VhVector polar = VhConvertColor(PolarOf(cartesian), color);
    return VhConvertColor(color.GetType(),
                          view.AtHue(VhConvertColor(cartesian, color), polar.GetValue(2)));
}

VhVector VhGamut::GetNearestOutlinePoint(const VhVector& color, double shift) const
{
    const VhColorType cartesian = CartesianOf(color.GetType());
    VhOutlinePolygon convexScratch;
    VhOutlinePolygon outlineScratch;
    const VhOutlinePolygon& convex =
        OutlineView(m_ConvexOutline, m_ConvexView, cartesian, 0.0, convexScratch);
    const VhOutlinePolygon& outline =
        OutlineView(m_Outline, m_OutlineView, cartesian, 0.0, outlineScratch);
    const VhVector q = VhConvertColor(cartesian, color);
    // Two steps from the inside out: the colour is first brought to within shift + 10 units of the
    // convex outline, then matched to the refined one. Starting from there keeps a distant colour
    // from being drawn to the wrong side of a dent.
    return VhConvertColor(color.GetType(), outline.Nearest(convex.Nearest(q, shift + 10.0), shift));
}

VhVector VhGamut::GetMaxChromaColor(VhColorType type) const
{
    VhMatrix m;
    VhConvertColorMatrix(m, CartesianOf(type), m_Outline);
    // Checked before the search, which takes column 0 as its first candidate.
    if (m.GetCols() == 0) VH_THROW_MSG(VhIndexError, "the gamut has no outline");
    int32_t best = 0;
    for (int32_t c = 1; c < m.GetCols(); ++c)
        if (m(1, c) * m(1, c) + m(2, c) * m(2, c) >
            m(1, best) * m(1, best) + m(2, best) * m(2, best))
            best = c;
    return VhConvertColor(type, m.GetColumn(best));
}

// Compares how far the two gamuts reach at 17 hues, pi / 8 apart with both 0 and 2 pi included,
// and gives the chroma of the source and a scaling factor for each. Type must be Cartesian, as
// both hue tables require.
void VhGamut::ComputeChromaScaling(const VhGamut& source, VhColorType type, VhVector& chromas,
                                   VhVector& factors) const
{
    const HueChromaTable src(source.m_Samples, type);
    const HueChromaTable dst(m_Samples, type);
    constexpr double pi = std::numbers::pi;
    chromas = VhVector(17);
    factors = VhVector(17);
    for (int32_t i = 0; i <= 16; ++i)
    {
        const double g = i * pi / 8.0;
        const double w = src.ChromaAt(g);
        // The target is also read half a step to either side, so a narrow spike or dent at the
        // exact hue does not decide alone. Both hues are wrapped back into one turn because the
        // tables cover no more than that.
        double before = g - pi / 16.0;
        if (before < 0.0) before += 2.0 * pi;
        double after = g + pi / 16.0;
        if (after > 2.0 * pi) after -= 2.0 * pi;
        const double here = dst.ChromaAt(g);
        const double a = dst.ChromaAt(before);
        const double b = dst.ChromaAt(after);
        const double lo = std::min({here, a, b});
        const double hi = std::max({here, a, b});
        // Stays 1 where the source chroma falls within the range the target shows around this hue.
        double factor = 1.0;
        // The target is wider at all three hues, so chroma may grow, but by no more than a
        // quarter: source 39 against 43 gives 44 / 40 = 1.1, while 59 would give 1.5 and is held
        // at 1.25. The added 1 keeps a zero chroma from dividing by zero.
        if (lo > w)
            factor = std::min((lo + 1.0) / (w + 1.0), 1.25);
        else if (hi < w)
            factor = 0.8 + 0.2 * (hi + 1.0) / (w + 1.0);
        chromas[i] = w;
        factors[i] = factor;
    }
}
